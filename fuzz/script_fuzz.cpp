// The script reader on any bytes: it ends with a script or a mistake on a
// line that exists, and a script's steps keep their order in time, within a
// day, records within their bound. Paths are checked against a folder of
// its own; nothing is ever written.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/script/script.h"

using namespace platform::script;

namespace {

const std::string& folder() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelk-script-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    return pattern;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  Parsed p = parse(in, folder());
  long lines = std::count(text.begin(), text.end(), '\n') + 1;
  if (p.error) {
    if (p.error->line < 0 || p.error->line > lines || p.error->message.empty()) abort();
    return 0;
  }
  std::uint64_t last = 0;
  for (const Step& s : p.script.steps) {
    if (s.at_us < last || s.line < 1 || s.line > lines) abort();
    if (s.kind == Step::Kind::keys && s.keys.empty()) abort();
    if (s.kind == Step::Kind::record && (s.length_us == 0 || s.length_us > kMaxRecordUs)) abort();
    last = s.at_us;
  }
  // A microsecond for each line at most, for keeping lines at one moment apart.
  if (p.script.end_us > kMaxVirtualUs + static_cast<std::uint64_t>(lines) || p.script.end_us < last) abort();
  return 0;
}
