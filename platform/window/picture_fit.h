// Where the VGA picture goes in a window of any size: the largest whole
// multiple that fits, centred with black around it, as pixels stay square
// and sharp; in a window smaller than one picture, scaled down to fit with
// its shape kept. Optionally in the 4:3 shape of a VGA monitor, which showed
// the 720x400 picture 720x540 wide and high.
#pragma once

namespace platform::window {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Shape { square_pixels, four_by_three };

// The picture's size at scale 1 in this shape.
Rect picture_size(Shape shape);

// The picture's place in a window `width` x `height` pixels.
Rect fit_picture(int width, int height, Shape shape);

// The whole factor for a first window on a desktop `width` x `height`
// (its usable area): the largest that fits, at least 1.
int first_window_factor(int width, int height, Shape shape);

// A run of columns, `from` up to but not including `to`.
struct Columns {
  int from = 0, to = 0;
  bool empty() const { return from >= to; }
  friend bool operator==(const Columns&, const Columns&) = default;
};

// The window columns, counted from the picture's left edge, that show the
// picture's columns `picture` when it is drawn `shown_width` wide: those
// whose nearest picture column, x * kWidth / shown_width, lies in it.
Columns shown_columns(Columns picture, int shown_width);

}  // namespace platform::window
