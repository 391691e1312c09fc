// The cases of tests/display/wait_cases.txt, read for the headless machine's
// run of them (the terminal, the window and the page read the same file).
#pragma once

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::testing_support {

// Holds one case of the table and reads the whole table from its text file. Each line is a word
// and its value, and belongs to the case begun by the last "case" line; the lines from "script" to
// "end" are kept as script text instead. What a case leaves out keeps its default, and an empty
// optional has a meaning of its own: no piped input, a program still running, or a file that must
// not exist.
struct WaitCase {
  std::string name, program;
  unsigned baud = 0;
  std::optional<std::string> input;  // piped standard input
  std::vector<std::string> displays;
  std::string script;         // script lines, as --script reads them
  std::optional<int> status;  // none: still running
  std::vector<std::string> shows, hides;
  struct File {
    std::string name;
    std::optional<std::string> bytes;  // none: absent
  };
  std::vector<File> files;
  bool bell = false;

  // A case that lists no displays runs on all of them.
  bool runs_on(const std::string& display) const {
    if (displays.empty()) return true;
    for (const std::string& d : displays)
      if (d == display) return true;
    return false;
  }
};

// \n and \r as the bytes they name.
inline std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash before another character, or at the very end, stays as it is. The four
    // characters a\nb become three bytes.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 'r')) {
      out += text[++i] == 'n' ? '\n' : '\r';
      continue;
    }
    out += text[i];
  }
  return out;
}

inline std::vector<WaitCase> read_wait_cases(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<WaitCase> cases;
  std::string line;
  bool in_script = false;
  while (std::getline(in, line)) {
    // This comes before the test for blank lines and #, so inside a script both reach the script's
    // own parser.
    if (in_script) {
      if (line == "end") {
        in_script = false;
        continue;
      }
      // The indent is dropped, but a blank line still adds its line end, so the script keeps its
      // line count.
      std::size_t text = line.find_first_not_of(' ');
      cases.back().script += (text == std::string::npos ? "" : line.substr(text)) + "\n";
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::size_t space = line.find(' ');
    std::string word = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == "case") {
      cases.emplace_back();
      cases.back().name = rest;
      continue;
    }
    // Without a case, back() on the empty vector below would be undefined.
    if (cases.empty()) throw std::runtime_error(path + ": " + line + " before any case");
    WaitCase& c = cases.back();
    if (word == "program") {
      c.program = rest;
    } else if (word == "baud") {
      c.baud = static_cast<unsigned>(std::stoul(rest));
    } else if (word == "input") {
      c.input = unescape(rest);
    } else if (word == "displays") {
      std::istringstream names(rest);
      for (std::string d; names >> d;) c.displays.push_back(d);
    } else if (word == "script") {
      in_script = true;
    } else if (word == "status") {
      // "running" leaves the status empty, just as a case without a status line does.
      if (rest != "running") c.status = std::stoi(rest);
    } else if (word == "shows") {
      c.shows.push_back(rest);
    } else if (word == "hides") {
      c.hides.push_back(rest);
    } else if (word == "file") {
      std::size_t gap = rest.find(' ');
      std::string bytes = rest.substr(gap + 1);
      c.files.push_back({rest.substr(0, gap), bytes == "absent" ? std::nullopt : std::optional(unescape(bytes))});
    } else if (word == "bell") {
      c.bell = true;
    } else if (word == "snap-rows") {
      // Only for the displays in real time: a snap is exact here.
    } else {
      // An unknown word stops the reading, so a misspelt check cannot be passed over in silence.
      throw std::runtime_error(path + ": what is " + line + "?");
    }
  }
  return cases;
}

}  // namespace platform::testing_support
