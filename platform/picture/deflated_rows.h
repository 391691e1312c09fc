// Rows of bytes compressed with zlib as one stream, as they are made: the
// pixels of kitty's frames and of an APNG's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::picture {

// The `count` rows that `row(y, out)` writes into `out` (y from 0; `out` is
// the same string each time, of `row_bytes` bytes), deflated at zlib's
// `level`.
std::string deflated_rows(int count, std::size_t row_bytes, int level,
                          const std::function<void(int y, std::string& out)>& row);

}  // namespace platform::picture
