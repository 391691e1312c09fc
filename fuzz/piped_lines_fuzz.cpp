// Piped answer lines on any bytes, in reads of fuzzed sizes, with bounds of
// fuzzed sizes too: the lines taken are those of a plain model (split at line
// ends, each cut to the kept bound, a last line without its end a line too),
// up to a line that runs on past the endless bound, where the pipe ends and
// nothing more is taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/files/piped_lines.h"

using platform::dos::PipedLines;

namespace {

std::vector<std::string> model(const std::string& bytes, platform::dos::PipedLineBounds bounds) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t nl = bytes.find('\n', start);
    std::size_t end = nl == std::string::npos ? bytes.size() : nl;
    if (end - start > bounds.endless) break;
    lines.push_back(bytes.substr(start, std::min(end - start, bounds.kept)));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  // The first bytes: the read size, the two bounds (the kept one at most the
  // endless one, as the real ones are), and how many times the rest is
  // repeated.
  std::size_t read_size = std::size_t{data[0]} % 64 + 1;
  platform::dos::PipedLineBounds bounds{.kept = std::size_t{data[1]} % 32 + 1, .endless = 0};
  bounds.endless = bounds.kept + std::size_t{data[2]};
  std::size_t repeats = data[3] % 4 + 1u;
  std::string bytes;
  for (std::size_t i = 0; i < repeats; ++i) bytes.append(reinterpret_cast<const char*>(data + 4), size - 4);

  PipedLines piped(-1, bounds);
  std::vector<std::string> got;
  auto drain = [&] {
    while (piped.ready()) {
      std::optional<std::string> line = piped.take();
      if (!line) return;
      got.push_back(*line);
    }
  };
  for (std::size_t at = 0; at < bytes.size(); at += read_size) {
    piped.add(bytes.data() + at, std::min(read_size, bytes.size() - at));
    drain();
  }
  piped.end();
  drain();
  if (!piped.ready() || piped.take().has_value()) std::abort();  // the end stays the end
  if (got != model(bytes, bounds)) std::abort();
  return 0;
}
