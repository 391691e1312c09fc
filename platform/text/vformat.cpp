#include "platform/text/vformat.h"

#include <cstdio>

namespace platform::text {

std::string vformat(const char* format, va_list args) {
  // Most texts (a clock, a prompt) fit on the stack; a longer one is made
  // again at its full length.
  char small[256];
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  std::string text;
  if (n > 0 && n < static_cast<int>(sizeof small)) {
    text.assign(small, static_cast<std::size_t>(n));
  } else if (n > 0) {
    text.resize(static_cast<std::size_t>(n));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

}  // namespace platform::text
