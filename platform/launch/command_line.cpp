/*
 * Reads a program's arguments against a table of options and writes its help from the same table,
 * so what is accepted and what is described stay together. The parser walks the arguments once,
 * finds the table entry for each option and calls the entry's function, which stores a value in
 * the result or returns the text of a mistake. The first mistake turns the result's action into an
 * error and stops the walk. A mask in each entry says which binaries have the option, and both
 * parsing and help pass over the others.
 */
#include "platform/launch/command_line.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/text/shown_name.h"

#ifndef ZELK_VERSION
#error "ZELK_VERSION is set by the build from the project's version"
#endif

namespace platform::launch {

namespace {

// Parts joined by appending: GCC 12 at -O2 takes `"literal" + std::string`
// for a memcpy that may overlap (-Wrestrict, a false positive).
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

// An empty string means success to the code that calls the option functions; any other text is
// taken as the mistake and put into the error line.
std::string no_error() { return {}; }

// Options that take no argument and name an action: the first one asked for
// is done.
std::string ask(CommandLine& line, CommandLine::Action action) {
  // Only the default action gives way, so --help --version shows the help. The parse still goes
  // on, and a mistake later in the line replaces the action with error.
  if (line.action == CommandLine::Action::run) line.action = action;
  return no_error();
}
std::string ask_help(CommandLine& line, std::string_view) { return ask(line, CommandLine::Action::help); }
std::string ask_version(CommandLine& line, std::string_view) { return ask(line, CommandLine::Action::version); }

std::string set_directory(CommandLine& line, std::string_view dir) {
  // An empty name can come from --directory= or from an empty argument after -C.
  if (dir.empty()) return "an empty folder name";
  line.options.directory = dir;
  return no_error();
}

std::string set_script(CommandLine& line, std::string_view file) {
  if (file.empty()) return "an empty file name";
  line.options.script = file;
  return no_error();
}

// The line speeds a modem or a serial port could be set to, and well beyond:
// at least one character a second.
constexpr std::uint32_t kMinBaud = 10;
constexpr std::uint32_t kMaxBaud = 10'000'000;

std::string set_baud(CommandLine& line, std::string_view text) {
  std::uint32_t baud = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), baud);
  // from_chars takes neither a sign nor leading blanks, and stops at the first character that is
  // not a digit. The end check therefore refuses 2400x, and the error check refuses a number too
  // large for 32 bits, such as 5000000000.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || baud < kMinBaud || baud > kMaxBaud)
    return joined({"'", text, "' is not a line speed from 10 to 10000000 bits a second"});
  line.options.run.baud = baud;
  return no_error();
}

std::string ask_text(CommandLine& line, std::string_view) {
  line.options.text_only = true;
  return no_error();
}

#ifdef ZELK_WINDOW
std::string ask_window(CommandLine& line, std::string_view) {
  line.options.window = true;
  return no_error();
}

// The value must match exactly, letter case included. When the option is repeated, the last shape
// stands.
std::string set_aspect(CommandLine& line, std::string_view shape) {
  if (shape == "4:3") {
    line.options.four_by_three = true;
  } else if (shape == "square") {
    line.options.four_by_three = false;
  } else {
    return "'square' or '4:3' is needed";
  }
  return no_error();
}
#endif

// The order here is the order in the help. A null argument name marks an option that takes none, a
// '\0' short name one that has only its long form, and a null help text is replaced by the
// binary's own directory_use.
const std::array kOptions = {
    OptionSpec{'C', "directory", "DIR", nullptr, kBothBinaries, set_directory},
    OptionSpec{'\0', "script", "FILE",
               "run on a headless machine with a virtual clock, no terminal,\n"
               "following the script FILE (- for standard input); see Scripts",
               kBothBinaries, set_script},
    OptionSpec{'\0', "baud", "N",
               "show a piece as a modem line of N bits a second would bring it (N/10 characters a second; 2400 to "
               "115200 are the usual), so that animated pieces play as they were drawn; without it, as fast as the "
               "machine goes",
               kViewer, set_baud},
    OptionSpec{'\0', "text", nullptr,
               "in a terminal that shows pictures (kitty's graphics protocol: kitty, WezTerm, Ghostty, Konsole; "
               "sixel: xterm -ti vt340, foot, mlterm, Windows Terminal), show the screen as text cells as in any other "
               "terminal, rather than as the VGA's own picture",
               kBothBinaries, ask_text},
    OptionSpec{'h', "help", nullptr, "show this help and exit", kBothBinaries, ask_help},
    OptionSpec{'\0', "version", nullptr, "show the version and exit", kBothBinaries, ask_version},
#ifdef ZELK_WINDOW
    OptionSpec{'\0', "window", nullptr,
               "show the program in a window on the desktop rather than in the\nterminal (Alt-Enter: full screen)",
               kBothBinaries, ask_window},
    OptionSpec{'\0', "aspect", "SHAPE",
               "the window's picture: 'square' pixels (the default) or '4:3',\nthe shape a VGA monitor gave it",
               kBothBinaries, set_aspect},
#endif
};

bool takes(const BinaryInfo& binary, const OptionSpec& o) { return (o.binaries & binary.binary) != 0; }

// The parse of one command line: the arguments in turn, stopping at the first
// mistake.
class Parser {
 public:
  // The binary's description and the table are referred to, not copied, so both must outlive the
  // parser. The counters and the result are not reset by parse, so a Parser serves for one command
  // line.
  Parser(const BinaryInfo& binary, int argc, const char* const* argv, std::span<const OptionSpec> table)
      : binary_(binary), argc_(argc), argv_(argv), table_(table) {}

  CommandLine parse() {
    bool options_end = false;  // after "--", every argument is an operand
    // The index moves on before the argument is handled, because an option that needs a value
    // takes it from next_ and moves the index again. That value is then not seen here as an
    // argument of its own.
    for (next_ = 1; next_ < argc_ && !failed();) {
      std::string_view arg = argv_[next_++];
      // A lone - is an operand. The test for exactly -- must come before the one for the --
      // prefix, or the end marker would be read as a long option with an empty name.
      if (options_end || arg == "-" || !arg.starts_with("-")) {
        operand(arg);
      } else if (arg == "--") {
        options_end = true;
      } else if (arg.starts_with("--")) {
        long_option(arg.substr(2));
      } else {
        short_options(arg.substr(1));
      }
    }
    return line_;
  }

 private:
  bool failed() const { return line_.action == CommandLine::Action::error; }

  // A name that is not an option: the binary's one operand, if it takes one.
  void operand(std::string_view arg) {
    // The count goes up as it is tested, so the first operand passes and the second is refused.
    // Operands and options may come in any order.
    if (binary_.apply_operand == nullptr || operands_++ > 0) return fail(joined({"unexpected argument '", arg, "'"}));
    std::string wrong = binary_.apply_operand(line_, arg);
    if (!wrong.empty()) fail(joined({binary_.operand, " '", arg, "': ", wrong}));
  }

  // The mistake in one line, whatever the arguments it quotes hold: they are
  // shown as every name from outside is.
  void fail(const std::string& what) {
    line_.action = CommandLine::Action::error;
    std::string shown = text::shown_name(what);
    line_.error = joined({binary_.name, ": ", shown, " (see '", binary_.name, " --help')"});
  }

  // `--name`, `--name=value` or `--name value`; an unambiguous start of a
  // name stands for it, as getopt_long allows.
  void long_option(std::string_view text) {
    // Only the first = divides name from value, so the value may hold more of them. Without one,
    // find returns npos and substr takes the whole text as the name.
    std::size_t eq = text.find('=');
    std::string_view name = text.substr(0, eq);
    const OptionSpec* found = nullptr;
    std::vector<std::string> candidates;
    for (const OptionSpec& o : table_) {
      if (!takes(binary_, o)) continue;
      std::string_view long_name = o.long_name;
      // An exact name wins over longer names that begin with it, wherever they stand in the table;
      // clearing the candidates drops those met earlier.
      if (long_name == name) {
        found = &o;
        candidates.clear();
        break;
      }
      // An empty name, as in --=x, would be a start of every name, so it is kept from matching and
      // is reported as unrecognized.
      if (!name.empty() && long_name.starts_with(name)) {
        found = &o;
        candidates.push_back(joined({"'--", long_name, "'"}));
      }
    }
    std::string shown = joined({"--", name});
    if (found == nullptr) return fail(joined({"unrecognized option '", shown, "'"}));
    // With several candidates, found merely holds the last one, so this check has to come before
    // found is used.
    if (candidates.size() > 1) {
      std::string list;
      for (const std::string& c : candidates) list += (list.empty() ? "" : " ") + c;
      return fail(joined({"option '", shown, "' is ambiguous; possibilities: ", list}));
    }
    // From here on messages give the full name: a bad value after --bau is reported for --baud.
    shown = joined({"--", found->long_name});
    if (found->argument == nullptr) {
      if (eq != std::string_view::npos) return fail(joined({"option '", shown, "' doesn't allow an argument"}));
      return apply(*found, shown, {});
    }
    // An = with nothing after it still counts as an argument, an empty one, and the option's
    // function decides whether to take it.
    if (eq != std::string_view::npos) return apply(*found, shown, text.substr(eq + 1));
    if (next_ >= argc_) return fail(joined({"option '", shown, "' requires an argument"}));
    // The next argument is taken whatever it looks like: --script --help names a file called
    // --help.
    apply(*found, shown, argv_[next_++]);
  }

  // `-h`, grouped `-hC DIR`, and an argument joined (`-CDIR`) or next.
  void short_options(std::string_view group) {
    // An option in the group may fail, and the rest of the group is then left alone so that the
    // first mistake is the one reported.
    for (std::size_t i = 0; i < group.size() && !failed(); ++i) {
      const OptionSpec* found = nullptr;
      // Entries without a short name hold '\0', which cannot match: the group comes from a
      // NUL-terminated argument and contains no such character.
      for (const OptionSpec& o : table_)
        if (o.short_name == group[i] && takes(binary_, o)) found = &o;
      std::string shown = std::string("-") + group[i];
      if (found == nullptr) return fail(joined({"invalid option '", shown, "'"}));
      if (found->argument == nullptr) {
        apply(*found, shown, {});
        continue;
      }
      // An option with an argument ends the group, since the characters left are its value: -Ch
      // means the directory h, while in -hC the C comes last and takes the next argument.
      if (i + 1 < group.size()) return apply(*found, shown, group.substr(i + 1));
      if (next_ >= argc_) return fail(joined({"option '", shown, "' requires an argument"}));
      return apply(*found, shown, argv_[next_++]);
    }
  }

  // The value is stored at once, so options take effect in the order given, and those before a
  // mistake remain set in the returned line.
  void apply(const OptionSpec& o, const std::string& shown, std::string_view argument) {
    std::string wrong = o.apply(line_, argument);
    if (!wrong.empty()) fail(joined({"option '", shown, "': ", wrong}));
  }

  const BinaryInfo& binary_;
  int argc_;
  const char* const* argv_;
  std::span<const OptionSpec> table_;
  int next_ = 1;
  int operands_ = 0;
  CommandLine line_;
};

// What a script may say: the same for both binaries.
constexpr const char* kScriptHelp =
    "\nScripts:\n"
    "  A script has one command a line; blank lines and lines starting with # are\n"
    "  skipped. The clock starts at 9:05:07 on 5 January 1995 and moves only as\n"
    "  the script says. File names are taken from the folder the command was\n"
    "  started in (before -C).\n"
    "  wait SECONDS         let that much time pass (a decimal number: 2, 0.5)\n"
    "  key NAME...          press keys: Enter Esc Space Tab Backspace Up Down Left\n"
    "                       Right Home End PgUp PgDn Ins Del F1..F12, a character\n"
    "                       for itself, with Shift- Ctrl- Alt- before (Alt-F1)\n"
    "  type TEXT            type the rest of the line\n"
    "  snap NAME.png        write the screen as it is now: the VGA's picture\n"
    "  snap NAME.txt        (720x400), or its 25 lines as UTF-8 (both: two snaps)\n"
    "  record FILE SECONDS  let that much time pass and write every changed frame\n"
    "                       (70 a second) to FILE.gif\n"
    "  If the program ends first, the keys and waits left are skipped and the\n"
    "  snaps show its last screen; if the script ends first, the program is\n"
    "  stopped and the exit status is 0. A mistake in the script is told with its\n"
    "  line and nothing runs: exit status 2.\n";

// Where an option's help starts, and the column its lines stay within.
constexpr std::size_t kHelpColumn = 24;
constexpr std::size_t kHelpWidth = 79;

// `text` after `lead`, its words filled into lines that end by kHelpWidth,
// each after the first indented to kHelpColumn; a line end in `text` counts
// as a space.
std::string filled(std::string lead, std::string_view text) {
  // Finished lines collect in out while line is the one being filled. line_start is the length of
  // its lead or indent, so a line still at that length has no word yet.
  std::string out;
  std::string line = std::move(lead);
  std::size_t line_start = line.size();  // where the words of this line begin
  auto end_line = [&] {
    out += line;
    out += '\n';
    line.assign(kHelpColumn, ' ');
    line_start = line.size();
  };
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == ' ' || text[pos] == '\n') {
      ++pos;
      continue;
    }
    std::size_t end = text.find_first_of(" \n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    // The first word on a line goes in without a space before it and without a width check, so a
    // word too long for the column overruns the line rather than being split or causing an endless
    // run of empty lines.
    bool first = line.size() == line_start;
    // The 1 is the space before the word. A line of 74 characters still takes a word of 4, which
    // makes 79, but a word of 5 would make 80 and starts a new line.
    if (!first && line.size() + 1 + word.size() > kHelpWidth) {
      end_line();
      first = true;
    }
    if (!first) line += ' ';
    line += word;
    pos = end;
  }
  // The last line is written if it holds a word. The second condition keeps the lead when the text
  // has no words at all, so an option's names still appear.
  if (line.size() > line_start || out.empty()) end_line();
  return out;
}

// "  -C, --directory=DIR" or "      --version": the names column of --help.
std::string names_column(const OptionSpec& o) {
  // Six spaces are as wide as the two spaces, dash, letter, comma and space of a short name, so
  // the long names line up.
  std::string out = o.short_name != '\0' ? std::string("  -") + o.short_name + ", " : std::string(6, ' ');
  out += "--";
  out += o.long_name;
  if (o.argument != nullptr) {
    out += '=';
    out += o.argument;
  }
  return out;
}

}  // namespace

// The span refers to a constant array that lives as long as the program, so callers may keep it.
std::span<const OptionSpec> option_table() { return kOptions; }

CommandLine parse_command_line(const BinaryInfo& binary, int argc, const char* const* argv,
                               std::span<const OptionSpec> table) {
  return Parser(binary, argc, argv, table).parse();
}

// The binary supplies its name, description, keys and exit statuses, and the option lines come
// from the table. The section on scripts is the same for both binaries.
std::string help_text(const BinaryInfo& binary, std::span<const OptionSpec> table) {
  std::string out = "Usage: ";
  out += binary.name;
  out += " [OPTION]...";
  if (binary.operand != nullptr) out += joined({" [", binary.operand, "]"});
  out += '\n';
  out += binary.description;
  out += "\nOptions:\n";
  for (const OptionSpec& o : table) {
    if (!takes(binary, o)) continue;
    std::string names = names_column(o);
    // Pads the names to the help column, with at least two spaces after them. The 21 characters of
    // -C, --directory=DIR with its indent get 3 spaces; names of 23 or more get 2, and their help
    // starts further right on that first line.
    names.append(names.size() + 2 <= kHelpColumn ? kHelpColumn - names.size() : 2, ' ');
    out += filled(names, o.help != nullptr ? o.help : binary.directory_use);
  }
  out += "\nKeys:\n";
  out += binary.keys;
  out += kScriptHelp;
  out += "\nExit status:\n";
  out += binary.exit_statuses;
  return out;
}

// The version is joined to its neighbours by the compiler as adjacent literals, so the build must
// define ZELK_VERSION as a quoted string, not as a bare number.
std::string version_text(const BinaryInfo& binary) { return std::string(binary.name) + " (zelk) " ZELK_VERSION "\n"; }

}  // namespace platform::launch
