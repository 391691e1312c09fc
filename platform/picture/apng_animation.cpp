#include "platform/picture/apng_animation.h"

#include <zlib.h>

#include "platform/picture/deflated_rows.h"

namespace platform::picture {

namespace {

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
// The colour that stands for "as it was": 1 in 8 bits is no 6-bit DAC level
// (dac_to_8bit gives 0, 4, 8, ...), so no picture shows it.
constexpr machine::Rgb kSeeThrough{1, 1, 1};
// Where acTL's frame count is: after the signature, IHDR (13 bytes of data)
// and tRNS (6), and acTL's own length and type.
constexpr std::size_t kFrameCountAt = 8 + (12 + 13) + (12 + 6) + 8;

void put_u32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}
void put_u16(std::string& out, std::uint32_t v) {
  out += static_cast<char>((v >> 8) & 0xFF);
  out += static_cast<char>(v & 0xFF);
}

std::uint32_t crc_of(const char type[4], const std::string& data) {
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  return static_cast<std::uint32_t>(
      crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The rectangle's rows, each with filter type 0 before it, compressed.
std::string compressed_rows(const IndexedPicture& picture, const PixelBox& box,
                            const std::function<bool(std::size_t)>& see_through) {
  const auto stride = static_cast<std::size_t>(picture.width);
  return deflated_rows(box.height(), 1 + static_cast<std::size_t>(box.width()) * 3, Z_DEFAULT_COMPRESSION,
                       [&](int y, std::string& row) {
                         const std::size_t first = static_cast<std::size_t>(box.top + y) * stride;
                         for (int x = 0; x < box.width(); ++x) {
                           const std::size_t i = first + static_cast<std::size_t>(box.left + x);
                           const machine::Rgb c = see_through(i) ? kSeeThrough : picture.colour(i);
                           row[1 + static_cast<std::size_t>(x) * 3] = static_cast<char>(c.r);
                           row[2 + static_cast<std::size_t>(x) * 3] = static_cast<char>(c.g);
                           row[3 + static_cast<std::size_t>(x) * 3] = static_cast<char>(c.b);
                         }
                       });
}

}  // namespace

bool ApngAnimation::send(const std::string& bytes) {
  if (!error_.empty()) return false;
  if (!out_(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) error_ = "APNG: cannot write";
  return error_.empty();
}

bool ApngAnimation::chunk(const char type[4], const std::string& data) {
  std::string out;
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  out.append(type, 4);
  out += data;
  put_u32(out, crc_of(type, data));
  return send(out);
}

void ApngAnimation::put(const IndexedPicture& picture, int delay, bool taken_off) {
  if (!shown()) {  // the first frame: the file's head first
    std::string ihdr, trns, actl;
    put_u32(ihdr, static_cast<std::uint32_t>(picture.width));
    put_u32(ihdr, static_cast<std::uint32_t>(picture.height));
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter choice, no interlace
    for (std::uint8_t v : {kSeeThrough.r, kSeeThrough.g, kSeeThrough.b}) put_u16(trns, v);
    put_u32(actl, 0);  // the frame count, written at the end
    put_u32(actl, 0);  // loop for ever
    if (!send(std::string(kSignature, 8)) || !chunk("IHDR", ihdr) || !chunk("tRNS", trns) || !chunk("acTL", actl))
      return;
  }
  const PixelBox box = changed(picture);
  bool any_see_through = false;
  auto see_through = [&](std::size_t i) {
    bool same = unchanged(picture, i);
    any_see_through = any_see_through || same;
    return same;
  };
  std::string pixels = compressed_rows(picture, box, see_through);
  std::string fctl;
  put_u32(fctl, sequence_++);
  put_u32(fctl, static_cast<std::uint32_t>(box.width()));
  put_u32(fctl, static_cast<std::uint32_t>(box.height()));
  put_u32(fctl, static_cast<std::uint32_t>(box.left));
  put_u32(fctl, static_cast<std::uint32_t>(box.top));
  put_u16(fctl, static_cast<std::uint32_t>(delay));
  put_u16(fctl, 100);                                  // hundredths
  fctl += static_cast<char>(taken_off ? 2 : 0);        // dispose: restore to previous, or none
  fctl += static_cast<char>(any_see_through ? 1 : 0);  // blend: over what is there, or in its place
  if (!chunk("fcTL", fctl)) return;
  if (frames_++ == 0) {
    chunk("IDAT", pixels);  // the first frame is the image itself
    return;
  }
  std::string fdat;
  put_u32(fdat, sequence_++);
  fdat += pixels;
  chunk("fdAT", fdat);
}

void ApngAnimation::close() {
  if (!shown() || !error_.empty()) return;
  if (!chunk("IEND", "")) return;
  std::string actl;
  put_u32(actl, frames_);
  put_u32(actl, 0);
  std::string patched = actl;
  put_u32(patched, crc_of("acTL", actl));
  if (!patch_(kFrameCountAt, reinterpret_cast<const std::uint8_t*>(patched.data()), patched.size()))
    error_ = "APNG: cannot write";
}

}  // namespace platform::picture
