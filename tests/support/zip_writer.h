// Zip archives made byte by byte for the tests, so that every field a reader
// must not trust can be set: names with NUL or "../", encryption flags,
// unknown methods, symbolic links, entries that share their data.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace platform::testing_support {

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = false;
  std::uint16_t flags = 0;
  int method = -1;                    // the method field when not -1, whatever the data
  std::uint32_t unix_mode = 0100644;  // a regular file; 0120777 a symbolic link
  int shares_data_of = -1;            // points at an earlier entry's local header
};

namespace zip_detail {

inline void put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}

// Raw deflate, as a zip stores it.
inline std::string deflated(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

}  // namespace zip_detail

// The archive's bytes: local headers with their data, the central directory,
// its end record.
inline std::string make_zip(const std::vector<ZipEntry>& entries) {
  using zip_detail::put16;
  using zip_detail::put32;
  std::string out, central;
  std::vector<std::uint32_t> offsets;
  for (const ZipEntry& e : entries) {
    std::string stored = e.deflate ? zip_detail::deflated(e.data) : e.data;
    unsigned method = e.method >= 0 ? static_cast<unsigned>(e.method) : e.deflate ? 8 : 0;
    auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())));
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    if (e.shares_data_of >= 0) {
      offset = offsets[static_cast<std::size_t>(e.shares_data_of)];
    } else {
      put32(out, 0x04034b50);
      put16(out, 20);
      put16(out, e.flags);
      put16(out, method);
      put32(out, 0);  // time and date
      put32(out, crc);
      put32(out, static_cast<std::uint32_t>(stored.size()));
      put32(out, static_cast<std::uint32_t>(e.data.size()));
      put16(out, static_cast<unsigned>(e.name.size()));
      put16(out, 0);
      out += e.name;
      out += stored;
    }
    offsets.push_back(offset);
    put32(central, 0x02014b50);
    put16(central, 0x0314);  // made on Unix, version 2.0
    put16(central, 20);
    put16(central, e.flags);
    put16(central, method);
    put32(central, 0);
    put32(central, crc);
    put32(central, static_cast<std::uint32_t>(stored.size()));
    put32(central, static_cast<std::uint32_t>(e.data.size()));
    put16(central, static_cast<unsigned>(e.name.size()));
    put16(central, 0);  // extra
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, e.unix_mode << 16);
    put32(central, offset);
    central += e.name;
  }
  std::uint32_t central_at = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<unsigned>(entries.size()));
  put16(out, static_cast<unsigned>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, central_at);
  put16(out, 0);
  return out;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace platform::testing_support
