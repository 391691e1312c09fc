// printf-style formatting into a string, for the console's cprintf and the
// file service's fprintf.
#pragma once

#include <cstdarg>
#include <string>

namespace platform::text {

// The text that vsnprintf makes of `format` and `args`, however long.
std::string vformat(const char* format, va_list args);

}  // namespace platform::text
