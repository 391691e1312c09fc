/*
 * Compresses rows as one zlib stream, holding a single raw row at a time.
 */
#include "platform/picture/deflated_rows.h"

#include <zlib.h>

namespace platform::picture {

std::string deflated_rows(int count, std::size_t row_bytes, int level,
                          const std::function<void(int y, std::string& out)>& row) {
  z_stream z{};
  deflateInit(&z, level);
  // Zeroed once, not between rows: the APNG caller relies on byte 0 staying 0, its filter type.
  std::string line(row_bytes, '\0'), packed;
  unsigned char buf[16384];
  for (int y = 0; y < count; ++y) {
    row(y, line);
    z.next_in = reinterpret_cast<Bytef*>(line.data());
    z.avail_in = static_cast<uInt>(line.size());
    const int flush = y + 1 == count ? Z_FINISH : Z_NO_FLUSH;
    // A filled buffer may leave output pending, so deflate repeats until space remains.
    do {
      z.next_out = buf;
      z.avail_out = sizeof buf;
      deflate(&z, flush);
      packed.append(reinterpret_cast<char*>(buf), sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return packed;
}

}  // namespace platform::picture
