#include "platform/window/picture_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/picture/picture.h"

namespace platform::window {

Rect picture_size(Shape shape) {
  return {0, 0, picture::kWidth, shape == Shape::four_by_three ? picture::kWidth * 3 / 4 : picture::kHeight};
}

Rect fit_picture(int width, int height, Shape shape) {
  Rect base = picture_size(shape);
  width = std::max(width, 1);
  height = std::max(height, 1);
  int factor = std::min(width / base.w, height / base.h);
  Rect fit;
  if (factor >= 1) {
    fit.w = base.w * factor;
    fit.h = base.h * factor;
  } else {
    double s = std::min(static_cast<double>(width) / base.w, static_cast<double>(height) / base.h);
    fit.w = std::clamp(static_cast<int>(std::lround(base.w * s)), 1, width);
    fit.h = std::clamp(static_cast<int>(std::lround(base.h * s)), 1, height);
  }
  fit.x = (width - fit.w) / 2;
  fit.y = (height - fit.h) / 2;
  return fit;
}

int first_window_factor(int width, int height, Shape shape) {
  Rect base = picture_size(shape);
  return std::max(1, std::min(width / base.w, height / base.h));
}

Columns shown_columns(Columns picture, int shown_width) {
  // x * kWidth / w >= c exactly when x >= c * w / kWidth: the first such x
  // is that quotient rounded up, at each end.
  auto first_showing = [shown_width](int c) {
    return static_cast<int>((static_cast<long long>(c) * shown_width + picture::kWidth - 1) / picture::kWidth);
  };
  Columns shown{first_showing(picture.from), first_showing(picture.to)};
  return shown.empty() ? Columns{} : shown;  // too narrow a run can fall between window columns
}

}  // namespace platform::window
