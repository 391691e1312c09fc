#include "platform/script/script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/machine/pc_keyboard.h"
#include "platform/text/ascii.h"
#include "platform/text/shown_name.h"
#include "platform/text/utf8.h"

namespace platform::script {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

using text::ascii::same_letters;

bool ends_with_letters(std::string_view s, std::string_view suffix) {
  return s.size() > suffix.size() && same_letters(s.substr(s.size() - suffix.size()), suffix);
}

// Seconds written as a decimal number (2, 0.5, .25) to microseconds, digits
// past the sixth decimal dropped; nothing for any other form or for more
// than `limit`.
std::optional<std::uint64_t> seconds(std::string_view text, std::uint64_t limit) {
  std::uint64_t whole = 0;
  std::size_t i = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true) {
    whole = whole * 10 + static_cast<std::uint64_t>(text[i] - '0');
    if (whole > limit / 1'000'000) return std::nullopt;  // checked at each digit: no overflow
  }
  std::uint64_t us = whole * 1'000'000;
  if (i < text.size() && text[i] == '.') {
    std::uint64_t scale = 100'000;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true) {
      us += static_cast<std::uint64_t>(text[i] - '0') * scale;
      scale /= 10;
    }
  }
  if (!digits || i != text.size() || us > limit) return std::nullopt;
  return us;
}

// Why `full_path` could not be written, or nothing when it could. A snap
// takes the place of a regular file or a new name in a folder that is there,
// as a file put in place whole does (replace_file.h): anything else (a FIFO,
// a device, a link to nothing) is refused before the run, where writing to
// it could block for ever or fail after the earlier snaps were written.
std::optional<std::string> unwritable(const std::string& full_path) {
  std::size_t slash = full_path.find_last_of('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : full_path.substr(0, slash);
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return "no folder " + folder;
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  if (access(folder.c_str(), W_OK | X_OK) != 0) return std::string(std::strerror(errno));
  if (lstat(full_path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return std::string(std::strerror(errno));
  }
  if (S_ISLNK(st.st_mode) && stat(full_path.c_str(), &st) != 0) return "it is a symbolic link to nothing";
  if (S_ISDIR(st.st_mode)) return std::string("it is a folder");
  if (!S_ISREG(st.st_mode)) return std::string("it is not a regular file");
  // A read-only file is left alone, by root too, as the writer leaves it.
  if (geteuid() == 0 && (st.st_mode & 0222) == 0) return std::string(std::strerror(EACCES));
  if (access(full_path.c_str(), W_OK) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

class Reader {
 public:
  Reader(const std::string& start_dir) : start_dir_(start_dir) {}

  // One line, without its end; an error for what a script line cannot hold.
  std::optional<Error> line(int number, std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return Error{number, "the line holds a NUL byte"};
    std::string_view rest = trim(text);
    if (rest.empty() || rest.front() == '#') return std::nullopt;
    std::size_t end = 0;
    while (end < rest.size() && !is_space(rest[end])) ++end;
    std::string_view command = rest.substr(0, end);
    // The text typed starts after one space, so that it may begin with more.
    std::string_view typed = end < rest.size() ? rest.substr(end + 1) : std::string_view{};
    rest = trim(rest.substr(end));
    if (same_letters(command, "wait")) return wait(number, rest);
    if (same_letters(command, "key")) return keys(number, rest);
    if (same_letters(command, "type")) return type(number, typed);
    if (same_letters(command, "snap")) return snap(number, rest);
    if (same_letters(command, "record")) return record(number, rest);
    return Error{number, "unknown command '" + std::string(command) + "' (wait, key, type, snap, record)"};
  }

  Script& script() { return script_; }

 private:
  // Lines at the same virtual time happen in their order: keys after a snap
  // come a microsecond later, so that the snap shows the screen before them,
  // and a snap after keys shows what the program made of them.
  Step step_at(Step::Kind kind, int number) {
    Step step;
    step.kind = kind;
    step.line = number;
    step.at_us = std::max(now_us_, last_us_);
    if (kind == Step::Kind::keys && last_output_us_ && step.at_us <= *last_output_us_)
      step.at_us = *last_output_us_ + 1;
    if (kind != Step::Kind::keys) last_output_us_ = step.at_us;
    last_us_ = step.at_us;
    script_.end_us = std::max(script_.end_us, last_us_);
    return step;
  }

  std::optional<Error> advance(int number, std::uint64_t us) {
    if (us > kMaxVirtualUs - now_us_) return Error{number, "the script runs past a day of virtual time"};
    now_us_ += us;
    script_.end_us = std::max(script_.end_us, now_us_);
    return std::nullopt;
  }

  std::optional<Error> wait(int number, std::string_view arg) {
    if (arg.empty()) return Error{number, "wait needs a number of seconds"};
    std::optional<std::uint64_t> us = seconds(arg, kMaxVirtualUs);
    if (!us) {
      return Error{number, "wait " + std::string(arg) +
                               ": not a number of seconds up to a day (a decimal number such as 2 or 0.5)"};
    }
    return advance(number, *us);
  }

  std::optional<Error> keys(int number, std::string_view names) {
    Step step = step_at(Step::Kind::keys, number);
    while (!names.empty()) {
      std::size_t end = 0;
      while (end < names.size() && !is_space(names[end])) ++end;
      std::string_view name = names.substr(0, end);
      names = trim(names.substr(end));
      std::optional<machine::Key> key = machine::keystroke_named(name);
      if (!key) {
        if (machine::key_named(name))
          return Error{number, "the key " + std::string(name) + " gives no keystroke on a PC"};
        return Error{number, "unknown key name '" + std::string(name) + "'"};
      }
      step.keys.push_back(*key);
    }
    if (step.keys.empty()) return Error{number, "key needs the names of keys (Enter, F1, Alt-X, a ...)"};
    script_.steps.push_back(std::move(step));
    return std::nullopt;
  }

  std::optional<Error> type(int number, std::string_view text) {
    Step step = step_at(Step::Kind::keys, number);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
      std::size_t used = 0;
      char32_t cp = text::utf8::decode(bytes + i, text.size() - i, used);
      if (used == 0 || cp == text::utf8::kReplacement) return Error{number, "type: the text is not UTF-8"};
      std::string_view one = text.substr(i, used);
      std::optional<machine::Key> key = machine::keystroke_named(one);
      if (!key) {
        return Error{number, "type: '" + std::string(one) +
                                 "' is not a character of code page 437 that a key types (use key for Tab, Enter ...)"};
      }
      step.keys.push_back(*key);
      i += used;
    }
    if (step.keys.empty()) return Error{number, "type needs text to type"};
    script_.steps.push_back(std::move(step));
    return std::nullopt;
  }

  std::optional<Error> output(int number, Step step, std::string_view path) {
    step.path = std::string(path);
    step.full_path = !path.empty() && path.front() == '/' ? step.path : start_dir_ + "/" + step.path;
    if (std::optional<std::string> why = unwritable(step.full_path))
      return Error{number, "cannot write " + step.path + ": " + *why};
    script_.steps.push_back(std::move(step));
    return std::nullopt;
  }

  std::optional<Error> snap(int number, std::string_view path) {
    if (path.empty()) return Error{number, "snap needs a file name (.png or .txt)"};
    Step step = step_at(Step::Kind::snap_png, number);
    if (ends_with_letters(path, ".txt"))
      step.kind = Step::Kind::snap_txt;
    else if (!ends_with_letters(path, ".png"))
      return Error{number, "snap writes a .png picture or a .txt text, not " + std::string(path)};
    return output(number, std::move(step), path);
  }

  std::optional<Error> record(int number, std::string_view args) {
    std::size_t split = args.find_last_of(" \t");
    if (split == std::string_view::npos)
      return Error{number, "record needs a file name (.gif, .apng or .png) and seconds"};
    std::string_view path = trim(args.substr(0, split));
    std::string_view length = args.substr(split + 1);
    if (!ends_with_letters(path, ".gif") && !ends_with_letters(path, ".apng") && !ends_with_letters(path, ".png"))
      return Error{number, "record writes a .gif, .apng or .png, not " + std::string(path)};
    std::optional<std::uint64_t> us = seconds(length, kMaxRecordUs);
    if (!us || *us == 0)
      return Error{number, "record " + std::string(length) + ": not a number of seconds above 0 and up to 600"};
    Step step = step_at(Step::Kind::record, number);
    step.length_us = *us;
    step.apng = !ends_with_letters(path, ".gif");
    now_us_ = step.at_us;
    if (std::optional<Error> e = output(number, std::move(step), path)) return e;
    return advance(number, *us);
  }

  std::string start_dir_;
  Script script_;
  std::uint64_t now_us_ = 0;   // the script's time, moved by wait and record
  std::uint64_t last_us_ = 0;  // the time of the last step
  std::optional<std::uint64_t> last_output_us_;
};

}  // namespace

Parsed parse(std::istream& in, const std::string& start_dir) {
  Reader reader(start_dir);
  Parsed out;
  std::string line;
  std::size_t total = 0;
  int number = 1;
  char c;
  auto finish_line = [&]() -> bool {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A script saved by an editor that starts files with a byte order mark.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    out.error = reader.line(number, line);
    line.clear();
    ++number;
    return !out.error;
  };
  while (in.get(c)) {
    if (++total > kMaxScriptBytes) {
      out.error = Error{0, "the script is longer than " + std::to_string(kMaxScriptBytes >> 20) + " MiB"};
      return out;
    }
    if (c == '\n') {
      if (!finish_line()) return out;
      continue;
    }
    if (line.size() >= kMaxLineBytes) {
      out.error = Error{number, "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes"};
      return out;
    }
    line += c;
  }
  if (in.bad()) {
    out.error = Error{0, std::string("the script cannot be read: ") + std::strerror(errno)};
    return out;
  }
  if (!line.empty() && !finish_line()) return out;
  out.script = std::move(reader.script());
  return out;
}

std::string describe(const Error& error, const char* name) {
  std::string out = std::string(name) + ": ";
  if (error.line > 0) out += "script line " + std::to_string(error.line) + ": ";
  // A mistake quotes the script's words and names as they are, and is shown
  // as every name from outside is.
  return out + text::shown_name(error.message);
}

}  // namespace platform::script
