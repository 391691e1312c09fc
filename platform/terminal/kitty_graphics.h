// Kitty's graphics protocol (kitty, WezTerm, Ghostty, Konsole): the picture
// as one image of exact 24-bit pixels, uploaded once and placed at the
// top-left cell; a change replaces the rectangles of the image's one frame
// that differ. The pixels go as an indexed PNG (or, for a rectangle so small
// that its raw rows come out smaller, as those rows zlib-compressed), in
// base64, in chunks of 4096 bytes as the protocol asks. OK answers are suppressed; an error answer
// about our image comes back as a report (see kKittyImageId).
#pragma once

#include <string>

#include "platform/terminal/picture_painter.h"

namespace platform::terminal {

// The image the picture is, among the terminal's images.
inline constexpr int kKittyImageId = 1995;

class KittyGraphics : public PictureProtocol {
 public:
  void show_whole(const ScaledPicture& p, std::string& out) override;
  void replace(const ScaledPicture& p, PixelRect r, std::string& out) override;
  void remove(std::string& out) override;
};

// Whether a graphics report (its text, "i=1995;EINVAL:...") tells of an
// error with our image.
bool is_kitty_image_error(const std::string& report_text);

}  // namespace platform::terminal
