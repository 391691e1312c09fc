// The PNG writer on any picture: whatever its size, palette and pixels, it
// writes a PNG that libpng reads back to the picture's colour at every
// pixel, and the same picture gives the same bytes.
#include <stdlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/picture_source.h"
#include "platform/picture/png_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_pictures::Bytes in{data, size};
  std::size_t runs = 1 + in.next() % 64;
  platform::picture::IndexedPicture picture = fuzz_pictures::picture_from(in, runs);
  std::string error;
  std::vector<std::uint8_t> png = platform::picture::encode_png(picture, error);
  if (png.empty() || !error.empty()) abort();
  platform::picture::DecodedPng decoded = platform::picture::decode_png(png, error);
  if (!error.empty() || decoded.width != picture.width || decoded.height != picture.height) abort();
  if (decoded.rgb != fuzz_pictures::rgb(picture)) abort();
  if (platform::picture::encode_png(picture, error) != png) abort();
  return 0;
}
