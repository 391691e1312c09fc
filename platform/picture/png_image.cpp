/*
 * Turns indexed pictures into PNG bytes in memory and PNG bytes back into RGB rows, both through
 * libpng. The overload for a whole picture checks its size and hands its rows to the row-by-row
 * encoder, which does the writing. libpng reaches the byte vectors through a PngIo on the caller's
 * stack, passed as both its I/O pointer and its error pointer. A libpng error stores its message
 * there and jumps to the setjmp branch of the running function, which frees the libpng structs and
 * returns an empty result.
 */
#include "platform/picture/png_image.h"

#include <png.h>

#include <algorithm>
#include <cstring>

namespace platform::picture {

namespace {

// libpng reports errors through a longjmp back into the function that set
// it up; the message is kept here on the way.
struct PngIo {
  std::vector<std::uint8_t>* out = nullptr;
  const std::vector<std::uint8_t>* in = nullptr;
  // Bytes of `in` already handed to libpng; never more than its size.
  std::size_t read_at = 0;
  std::string message;
};

// libpng requires that an error handler does not return. The text is copied first, since the
// setjmp branch reads it after the jump.
void on_error(png_structp png, png_const_charp message) {
  static_cast<PngIo*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  io->out->insert(io->out->end(), data, data + length);
}

void flush_bytes(png_structp) {}

void read_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
  // png_error does not return, so a short read copies nothing: with 4 bytes left and 8 asked for,
  // decoding ends here.
  if (io->in->size() - io->read_at < length) png_error(png, "the PNG ends early");
  std::memcpy(data, io->in->data() + io->read_at, length);
  io->read_at += length;
}

// A palette image in PNG has 1, 2, 4 or 8 bits a pixel, so 5 colours already take 4 bits and 17
// take 8.
int bits_for(std::size_t colours) {
  if (colours <= 2) return 1;
  if (colours <= 4) return 2;
  if (colours <= 16) return 4;
  return 8;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const IndexedPicture& picture, std::string& error) {
  // A negative width is clamped before the cast, which would otherwise make it a huge size; the
  // test below then refuses it.
  const auto width = static_cast<std::size_t>(std::max(0, picture.width));
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != width * static_cast<std::size_t>(picture.height)) {
    error = "PNG: the pixels do not fill the picture";
    return {};
  }
  // The lambda refers to `picture` instead of copying its pixels; it is used only during the call
  // below.
  IndexedRows image{picture.width, picture.height, picture.palette, [&picture, width](int y, std::uint8_t* out) {
                      std::memcpy(out, picture.pixels.data() + static_cast<std::size_t>(y) * width, width);
                    }};
  return encode_png(image, error);
}

std::vector<std::uint8_t> encode_png(const IndexedRows& image, std::string& error) {
  std::vector<std::uint8_t> out;
  PngIo io;
  io.out = &out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Catches a failure of either create call; the destroy function accepts a null `png`.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "libpng cannot start";
    return {};
  }
  std::vector<png_color> palette;
  for (const machine::Rgb& c : image.palette) palette.push_back(png_color{c.r, c.g, c.b});
  // libpng refuses an empty palette, so one black entry stands in.
  if (palette.empty()) palette.push_back(png_color{0, 0, 0});
  // Like `palette`, built before setjmp, so that an error's jump does not skip its destructor.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "PNG: " + io.message;
    return {};
  }
  png_set_write_fn(png, &io, write_bytes, flush_bytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               bits_for(palette.size()), PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  // zlib's default level: a quarter of the time of the best for a tenth more bytes.
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  png_set_packing(png);  // one byte a pixel in, packed to the bit depth out
  for (int y = 0; y < image.height; ++y) {
    image.row(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

DecodedPng decode_png(const std::vector<std::uint8_t>& bytes, std::string& error) {
  DecodedPng out;
  PngIo io;
  io.in = &bytes;
  // The signature is only looked at here: `read_at` stays 0 and libpng reads the same 8 bytes
  // again.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    error = "not a PNG";
    return {};
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "libpng cannot start";
    return {};
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "PNG: " + io.message;
    return {};
  }
  png_set_read_fn(png, &io, read_bytes);
  png_read_info(png, info);
  // Whatever the stored form, rows come out as 8-bit RGB.
  png_set_expand(png);
  png_set_strip_16(png);
  // Expanding can turn stored transparency into an alpha channel; it is dropped, not blended with
  // a background.
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Makes the row size below that of the converted rows: a 720-pixel row stored at 4 bits takes
  // 360 bytes, but 2160 as RGB.
  png_read_update_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  std::size_t row_bytes = png_get_rowbytes(png, info);
  out.rgb.resize(row_bytes * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y)
    png_read_row(png, out.rgb.data() + row_bytes * static_cast<std::size_t>(y), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

}  // namespace platform::picture
