// The binaries' command line: what each form of each option asks for, the
// one line a mistake gets, and --help listing what the table holds.
#include "platform/launch/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using platform::launch::CommandLine;

namespace {

// Feeds argument lists to the command-line parser as the two binaries would receive them, and
// checks the action, the options and the exact error line that come back, along with the help and
// version texts. A BinaryInfo supplies the name quoted in messages, the bit that selects which
// options apply, and the passages of the help. The helpers put that name in front as argv[0] and
// call the parser with either the real option table or a small one made here to provoke clashes
// between names. Nothing is launched, so every check rests on returned values.
const platform::launch::BinaryInfo kViewer = {"zelkview",
                                              platform::launch::kViewer,
                                              "The viewer.\n",
                                              "read the pieces from DIR",
                                              "  Enter  shows a piece\n",
                                              "  0  quit with Q\n"};
// The second binary shows that options are filtered: what only the viewer takes must be unknown
// here, and its errors must carry this name.
const platform::launch::BinaryInfo kGenerator = {"zelkgen2",
                                                 platform::launch::kGenerator,
                                                 "The generator.\n",
                                                 "write ZELK.APP in DIR",
                                                 "  Enter  ends an answer\n",
                                                 "  1  always\n"};

// The name goes first because the parser counts it as argv[0], so argc is one more than the number
// of arguments a test lists. The vector has no null at its end; the parser has to go by the count.
CommandLine parse(const platform::launch::BinaryInfo& binary, const std::vector<const char*>& args) {
  std::vector<const char*> argv = {binary.name};
  argv.insert(argv.end(), args.begin(), args.end());
  return platform::launch::parse_command_line(binary, static_cast<int>(argv.size()), argv.data());
}

using Action = CommandLine::Action;

// All three results are compared in every row, whatever its action. A help row can therefore
// expect a folder, as grouped_short_options does with "pack", and a row that is no error must
// leave the error empty. The first field also becomes the test's name, so it must be unique in the
// table and hold only letters, digits and underscores.
struct Case {
  const char* what;
  std::vector<const char*> args;
  Action action;
  std::string directory;  // for Action::run
  std::string error;      // for Action::error: the whole line
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class ViewerCommandLine : public testing::TestWithParam<Case> {};

TEST_P(ViewerCommandLine, AsksForWhatItSays) {
  const Case& c = GetParam();
  CommandLine line = parse(kViewer, c.args);
  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.error, c.error);
  EXPECT_EQ(line.options.directory, c.directory);
}

// Ends the viewer's error lines only. The generator's name differs, so its expected errors are
// spelled out in full.
const std::string kSeeHelp = " (see 'zelkview --help')";

// The rows fix these rules. The first of help and version stands, but parsing goes on to the end,
// so a later mistake overrides either; of a mistake and a later --help, the mistake stands. A
// value starts after the first equals sign, so "--directory=a=b" gives "a=b". In "-hC pack" the C
// takes the next argument, and the folder is kept although help was asked for. After "--"
// everything is an operand, even "-h". A shortened name is reported in full once it is resolved:
// "--dir" complains about '--directory'.
INSTANTIATE_TEST_SUITE_P(
    Forms, ViewerCommandLine,
    testing::Values(
        Case{"nothing", {}, Action::run, "", ""}, Case{"short_help", {"-h"}, Action::help, "", ""},
        Case{"long_help", {"--help"}, Action::help, "", ""}, Case{"version", {"--version"}, Action::version, "", ""},
        Case{"start_of_a_long_name", {"--vers"}, Action::version, "", ""},
        Case{"directory_next", {"-C", "pack"}, Action::run, "pack", ""},
        Case{"directory_joined", {"-Cpack"}, Action::run, "pack", ""},
        Case{"long_directory_next", {"--directory", "pack"}, Action::run, "pack", ""},
        Case{"long_directory_equals", {"--directory=a=b"}, Action::run, "a=b", ""},
        Case{"last_directory_wins", {"-C", "a", "-C", "b"}, Action::run, "b", ""},
        Case{"grouped_short_options", {"-hC", "pack"}, Action::help, "pack", ""},
        Case{"dash_dash_alone", {"-C", "x", "--"}, Action::run, "x", ""},
        Case{"a_later_mistake_is_told_before_help",
             {"--help", "--bogus"},
             Action::error,
             "",
             "zelkview: unrecognized option '--bogus'" + kSeeHelp},
        Case{"help_then_version_is_help", {"--help", "--version"}, Action::help, "", ""},
        Case{"version_then_help_is_version", {"--version", "-h"}, Action::version, "", ""},
        Case{"mistake_decides_before_a_later_help",
             {"--bogus", "--help"},
             Action::error,
             "",
             "zelkview: unrecognized option '--bogus'" + kSeeHelp},
        Case{"unknown_long", {"--colour=16"}, Action::error, "", "zelkview: unrecognized option '--colour'" + kSeeHelp},
        Case{"unknown_short", {"-x"}, Action::error, "", "zelkview: invalid option '-x'" + kSeeHelp},
        Case{"unknown_in_a_group", {"-hx"}, Action::error, "", "zelkview: invalid option '-x'" + kSeeHelp},
        Case{"missing_short_argument",
             {"-C"},
             Action::error,
             "",
             "zelkview: option '-C' requires an argument" + kSeeHelp},
        Case{"missing_long_argument",
             {"--directory"},
             Action::error,
             "",
             "zelkview: option '--directory' requires an argument" + kSeeHelp},
        Case{"missing_argument_named_in_full",
             {"--dir"},
             Action::error,
             "",
             "zelkview: option '--directory' requires an argument" + kSeeHelp},
        Case{"empty_directory",
             {"--directory="},
             Action::error,
             "",
             "zelkview: option '--directory': an empty folder name" + kSeeHelp},
        Case{"argument_where_none_is_taken",
             {"--version=2"},
             Action::error,
             "",
             "zelkview: option '--version' doesn't allow an argument" + kSeeHelp},
        Case{"operand", {"pack"}, Action::error, "", "zelkview: unexpected argument 'pack'" + kSeeHelp},
        Case{"operand_after_dash_dash",
             {"--", "-h"},
             Action::error,
             "",
             "zelkview: unexpected argument '-h'" + kSeeHelp},
        Case{"lone_dash", {"-"}, Action::error, "", "zelkview: unexpected argument '-'" + kSeeHelp},
        // An operand is a mistake wherever it stands: after --, --help or
        // --version as anywhere else.
        Case{"operand_after_version",
             {"--version", "extra"},
             Action::error,
             "",
             "zelkview: unexpected argument 'extra'" + kSeeHelp},
        Case{"operand_after_help",
             {"-h", "--", "-C"},
             Action::error,
             "",
             "zelkview: unexpected argument '-C'" + kSeeHelp},
        Case{"option_after_dash_dash_is_an_operand",
             {"--", "--version"},
             Action::error,
             "",
             "zelkview: unexpected argument '--version'" + kSeeHelp},
        Case{"lone_double_dash_name", {"--="}, Action::error, "", "zelkview: unrecognized option '--'" + kSeeHelp}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// A table of options that start alike, and one that only the viewer takes.
std::string ignore(CommandLine&, std::string_view) { return {}; }
// Stores the value where a test can read it back, which shows which option was chosen and what
// argument reached it. The empty string returned means the value was accepted; any other text
// would be an error.
std::string take_as_directory(CommandLine& line, std::string_view arg) {
  line.options.directory = arg;
  return {};
}
// The first two names share "wi" and part at the third letter. The second has no short name,
// marked by a null character, and the third belongs to the viewer alone and has a line break in
// its help text, which the help test needs.
const platform::launch::OptionSpec kAlike[] = {
    {'w', "window", nullptr, "open a window", platform::launch::kBothBinaries, ignore},
    {'\0', "width", "N", "the width", platform::launch::kBothBinaries, take_as_directory},
    {'b', "baud", "N", "the line speed\nof a modem", platform::launch::kViewer, take_as_directory},
};

// The list is taken by value so that the binary's name can be inserted at its front without
// touching the caller's. The last argument replaces the real table, so options such as --help are
// unknown here.
CommandLine parse_alike(const platform::launch::BinaryInfo& binary, std::vector<const char*> args) {
  args.insert(args.begin(), binary.name);
  return platform::launch::parse_command_line(binary, static_cast<int>(args.size()), args.data(), kAlike);
}

TEST(CommandLine, AStartOfTwoNamesIsAmbiguousAndNamesBoth) {
  CommandLine line = parse_alike(kViewer, {"--wi"});
  EXPECT_EQ(line.action, Action::error);
  // Both candidates are named, in the order of the table.
  EXPECT_EQ(line.error, "zelkview: option '--wi' is ambiguous; possibilities: '--window' '--width'" + kSeeHelp);
  // A whole name is never ambiguous, and a longer start picks one.
  EXPECT_EQ(parse_alike(kViewer, {"--width", "3"}).options.directory, "3");
  // "wid" fits only the second name, and the argument after the equals sign is split off before
  // the name is matched.
  EXPECT_EQ(parse_alike(kViewer, {"--wid=4"}).options.directory, "4");
}

TEST(CommandLine, AnOptionOfTheOtherBinaryIsUnknown) {
  // This table's option stores its argument as the folder; the real --baud, tested further down,
  // sets a speed.
  EXPECT_EQ(parse_alike(kViewer, {"-b", "2400"}).options.directory, "2400");
  EXPECT_EQ(parse_alike(kGenerator, {"--baud=2400"}).error,
            "zelkgen2: unrecognized option '--baud' (see 'zelkgen2 --help')");
  EXPECT_EQ(parse_alike(kGenerator, {"-b"}).error, "zelkgen2: invalid option '-b' (see 'zelkgen2 --help')");
  // Nor does a start of a name reach it.
  EXPECT_EQ(parse_alike(kGenerator, {"--ba"}).action, Action::error);
}

TEST(CommandLine, HelpAlignsEveryLineOfAnOptionsText) {
  std::string help = platform::launch::help_text(kViewer, kAlike);
  // The texts start at column 24 counted from 0: "  -w, --window" is 14 characters and 10 spaces
  // follow, "      --width=N" is 15 and 9 follow. An option without a short name keeps its place
  // empty, so the long names line up too.
  EXPECT_NE(help.find("\n  -w, --window          open a window\n"), std::string::npos) << help;
  EXPECT_NE(help.find("\n      --width=N         the width\n"), std::string::npos) << help;
  // The line break inside this option's text comes out as a space, because help text is filled
  // anew.
  EXPECT_NE(help.find("\n  -b, --baud=N          the line speed of a modem\n"), std::string::npos) << help;
  EXPECT_EQ(platform::launch::help_text(kGenerator, kAlike).find("baud"), std::string::npos);
}

// A long help is filled into lines that fit 79 columns, its words kept whole
// and in order, every line after the first at the help column.
TEST(CommandLine, HelpFillsALongTextWithin79Columns) {
  const std::string words =
      "show the program in a window on the desktop rather than in the terminal, at the largest whole scale "
      "that fits, with every key of a PC keyboard";
  // The table holds only a pointer into the string above, so that string must outlive each use of
  // the table.
  const platform::launch::OptionSpec long_help[] = {
      {'\0', "window", nullptr, words.c_str(), platform::launch::kBothBinaries, ignore}};
  std::string help = platform::launch::help_text(kViewer, long_help);
  std::size_t at = help.find("      --window          show the program");
  ASSERT_NE(at, std::string::npos) << help;
  // The cut runs from the option's own line to the blank line before "Keys:", and the extra
  // character keeps the final line end. Each line then ends in a line break, so the search in the
  // loop finds one every time. This relies on the option being the last thing before the keys.
  std::string lines = help.substr(at, help.find("\n\nKeys:", at) - at + 1);
  std::string joined;
  int count = 0;
  for (std::size_t start = 0; start < lines.size(); ++count) {
    std::size_t end = lines.find('\n', start);
    std::string line = lines.substr(start, end - start);
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_NE(line.back(), ' ') << line;
    if (count > 0) {
      // Continuation lines are blank up to the help column, which leaves 79 - 24 = 55 characters
      // for text on each line.
      EXPECT_EQ(line.substr(0, 24), std::string(24, ' ')) << line;
    }
    // One space stands in for each line break, so the result equals the original only if no word
    // was split, lost or moved.
    joined += (count > 0 ? " " : "") + line.substr(24);
    start = end + 1;
  }
  EXPECT_EQ(count, 3) << lines;
  EXPECT_EQ(joined, words);
}

// --baud takes a whole number of bits a second that gives at least one
// character a second; only the viewer takes it.
TEST(CommandLine, BaudIsALineSpeedForTheViewer) {
  EXPECT_EQ(parse(kViewer, {"--baud", "2400"}).options.run.baud, 2400u);
  EXPECT_EQ(parse(kViewer, {"--baud=115200"}).options.run.baud, 115200u);
  // Zero stands for no limit, and it can only come from leaving the option out, since "0" as an
  // argument is refused below.
  EXPECT_EQ(parse(kViewer, {}).options.run.baud, 0u) << "as fast as the machine goes";
  // Each string breaks one rule: no digits, below the minimum of 10, trailing letters, a sign, a
  // leading space, a number too large for 32 bits, and one more than the maximum. The two limits
  // themselves are accepted further down.
  for (const char* wrong : {"", "0", "9", "2400bps", "-2400", "+2400", " 2400", "99999999999", "10000001"}) {
    CommandLine line = parse(kViewer, {"--baud", wrong});
    EXPECT_EQ(line.action, Action::error) << "'" << wrong << "'";
    EXPECT_EQ(line.error, "zelkview: option '--baud': '" + std::string(wrong) +
                              "' is not a line speed from 10 to 10000000 bits a second" + kSeeHelp);
  }
  EXPECT_EQ(parse(kViewer, {"--baud", "10"}).options.run.baud, 10u);
  EXPECT_EQ(parse(kViewer, {"--baud", "10000000"}).options.run.baud, 10000000u);
  EXPECT_EQ(parse(kGenerator, {"--baud", "2400"}).error,
            "zelkgen2: unrecognized option '--baud' (see 'zelkgen2 --help')");
  EXPECT_EQ(parse(kViewer, {"--baud"}).error, "zelkview: option '--baud' requires an argument" + kSeeHelp);
}

// A binary that takes an operand takes one, wherever it stands, after "--"
// too, and --help names it.
TEST(CommandLine, AnOperandIsTakenOnceWhereverItStands) {
  // A changed copy, so the shared viewer description still refuses operands in the other tests.
  platform::launch::BinaryInfo with_pack = kViewer;
  with_pack.operand = "PACK";
  // The function returns the reason for a refusal, or an empty string to accept. The parser puts
  // the binary, the operand's label and the quoted value before it, which gives "zelkview: PACK
  // '': an empty name".
  with_pack.apply_operand = [](CommandLine& line, std::string_view pack) -> std::string {
    if (pack.empty()) return "an empty name";
    line.options.directory = pack;
    return {};
  };
  EXPECT_EQ(parse(with_pack, {"pack"}).options.directory, "pack");
  EXPECT_EQ(parse(with_pack, {"pack", "--baud", "2400"}).options.run.baud, 2400u);
  EXPECT_EQ(parse(with_pack, {"--", "-pack"}).options.directory, "-pack");
  // The same arguments are a mistake for a binary without an operand; here the operand is used up
  // and the version request stands.
  EXPECT_EQ(parse(with_pack, {"--version", "pack"}).action, Action::version);
  // The first operand is taken, so the message quotes the second one, and a "--" between them does
  // not start the count again.
  EXPECT_EQ(parse(with_pack, {"a", "b"}).error, "zelkview: unexpected argument 'b'" + kSeeHelp);
  EXPECT_EQ(parse(with_pack, {"a", "--", "b"}).error, "zelkview: unexpected argument 'b'" + kSeeHelp);
  EXPECT_EQ(parse(with_pack, {""}).error, "zelkview: PACK '': an empty name" + kSeeHelp);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // help begins with the usage line.
  EXPECT_EQ(platform::launch::help_text(with_pack).rfind("Usage: zelkview [OPTION]... [PACK]\n", 0), 0u);
}

TEST(CommandLine, ErrorsNameTheBinaryThatWasRun) {
  CommandLine line = parse(kGenerator, {"--bogus"});
  EXPECT_EQ(line.error, "zelkgen2: unrecognized option '--bogus' (see 'zelkgen2 --help')");
}

// A mistake is told in one line whatever the argument it quotes holds: line
// ends and escapes are shown as ^ and their letter, never written as they are;
// in the tests' UTF-8 locale a letter past ASCII shows as it is, a byte that
// is no UTF-8 (an 8-bit CSI on a Latin-1 terminal) as '?'.
TEST(CommandLine, AMistakeQuotingControlCharactersStaysOneLine) {
  // The letter after the caret is the character with its 40h bit flipped: 0Ah becomes J, 1Bh
  // becomes [ and 7Fh becomes ?.
  EXPECT_EQ(parse(kGenerator, {"--bogus\n\x1b[2Jx\x7f"}).error,
            "zelkgen2: unrecognized option '--bogus^J^[[2Jx^?' (see 'zelkgen2 --help')");
  // Three cases in one argument: a lone 9Bh is no valid UTF-8 and turns into '?', C3h A9h is a
  // printable letter and stays, and C2h 9Bh is valid UTF-8 for a control character, so it is
  // written as its code point.
  EXPECT_EQ(parse(kGenerator, {"--bogus\x9bz\xc3\xa9\xc2\x9b"}).error,
            "zelkgen2: unrecognized option '--bogus?z\xc3\xa9[U+009B]' (see 'zelkgen2 --help')");
  // Here the bad text sits in the option's value and not in its name, so that message has to be
  // escaped as well.
  EXPECT_EQ(parse(kViewer, {"--baud=96\r00"}).error.find('\r'), std::string::npos);
}

// --help lists every option of the binary's table, each once, with its
// argument; the keys and exit statuses the binary gives; and nothing of the
// options only the other binary takes.
TEST(CommandLine, HelpListsTheBinarysOptionsKeysAndStatuses) {
  for (const platform::launch::BinaryInfo* binary : {&kViewer, &kGenerator}) {
    std::string help = platform::launch::help_text(*binary);
    // Adds the whole help text to any failure below, since most of the checks say only that
    // something was not found.
    SCOPED_TRACE(help);
    EXPECT_EQ(help.rfind(std::string("Usage: ") + binary->name + " [OPTION]...\n", 0), 0u);
    EXPECT_NE(help.find(binary->description), std::string::npos);
    EXPECT_NE(help.find(std::string("Keys:\n") + binary->keys), std::string::npos);
    EXPECT_NE(help.find(std::string("Exit status:\n") + binary->exit_statuses), std::string::npos);
    EXPECT_NE(help.find(binary->directory_use), std::string::npos);
    for (const platform::launch::OptionSpec& o : platform::launch::option_table()) {
      // Rebuilds the name column as the help prints it, for example "-C, --directory=" and the
      // argument's label. The spaces put round it in the search keep a name from matching inside a
      // longer one.
      std::string names = std::string("--") + o.long_name + (o.argument ? std::string("=") + o.argument : "");
      if (o.short_name != '\0') names = std::string("-") + o.short_name + ", " + names;
      std::size_t at = help.find(" " + names + " ");
      // The field is a set of bits, so an option for both binaries passes this test for either
      // one.
      if (o.binaries & binary->binary) {
        EXPECT_NE(at, std::string::npos) << names;
        // Searching again from one past the first match finds a second listing.
        EXPECT_EQ(help.find(" " + names + " ", at + 1), std::string::npos) << names << " twice";
      } else {
        EXPECT_EQ(help.find(std::string("--") + o.long_name), std::string::npos) << names;
        // The temporary string lives until the end of this full statement, so the pointer stays
        // valid while parse reads it.
        CommandLine line = parse(*binary, {(std::string("--") + o.long_name).c_str()});
        EXPECT_EQ(line.action, Action::error) << o.long_name;
      }
    }
  }
}

TEST(CommandLine, ScriptTakesAFileAndKeepsTheFolderApart) {
  // A dash on its own is an error as an operand, but as the argument of --script it is taken as it
  // stands.
  CommandLine line = parse(kViewer, {"--script", "-", "-C", "pack"});
  EXPECT_EQ(line.action, Action::run);
  EXPECT_EQ(line.options.script, "-");
  EXPECT_EQ(line.options.directory, "pack");
  EXPECT_EQ(parse(kGenerator, {"--script=form.zs"}).options.script, "form.zs");
  EXPECT_EQ(parse(kViewer, {"--script="}).error, "zelkview: option '--script': an empty file name" + kSeeHelp);
  EXPECT_EQ(parse(kViewer, {}).options.script, "") << "no script: the display";
  // --help says what a script holds.
  std::string help = platform::launch::help_text(kGenerator);
  // Each command must begin a line of the help, indented by two spaces; a mention in running text
  // would not count.
  for (const char* command :
       {"wait SECONDS", "key NAME", "type TEXT", "snap NAME.png", "snap NAME.txt", "record FILE SECONDS"})
    EXPECT_NE(help.find("\n  " + std::string(command)), std::string::npos) << command;
}

TEST(CommandLine, VersionNamesTheBinaryAndTheProjectVersion) {
  // The version macro is joined to its neighbours by the compiler, so it has to be defined as a
  // string literal.
  EXPECT_EQ(platform::launch::version_text(kViewer), "zelkview (zelk) " ZELK_PROJECT_VERSION "\n");
  EXPECT_EQ(platform::launch::version_text(kGenerator), "zelkgen2 (zelk) " ZELK_PROJECT_VERSION "\n");
}

}  // namespace
