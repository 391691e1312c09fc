#include "platform/window/picture_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/picture/picture.h"

namespace platform::window {

Rect picture_size(Shape shape) {
  return {0, 0, picture::kWidth, shape == Shape::four_by_three ? picture::kWidth * 3 / 4 : picture::kHeight};
}

Fit fit_picture(int width, int height, Shape shape) {
  Rect base = picture_size(shape);
  width = std::max(width, 1);
  height = std::max(height, 1);
  int factor = std::min(width / base.w, height / base.h);
  Fit fit;
  if (factor >= 1) {
    fit.rect.w = base.w * factor;
    fit.rect.h = base.h * factor;
    // A 4:3 picture stretches 400 lines to 540: square pixels only across.
    fit.whole_factor = shape == Shape::square_pixels;
  } else {
    double s = std::min(static_cast<double>(width) / base.w, static_cast<double>(height) / base.h);
    fit.rect.w = std::clamp(static_cast<int>(std::lround(base.w * s)), 1, width);
    fit.rect.h = std::clamp(static_cast<int>(std::lround(base.h * s)), 1, height);
  }
  fit.rect.x = (width - fit.rect.w) / 2;
  fit.rect.y = (height - fit.rect.h) / 2;
  return fit;
}

int first_window_factor(int width, int height, Shape shape) {
  Rect base = picture_size(shape);
  return std::max(1, std::min(width / base.w, height / base.h));
}

}  // namespace platform::window
