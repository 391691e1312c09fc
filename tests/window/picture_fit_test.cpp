// Where the picture goes in a window of any size, and the bell's tone.
#include "platform/window/picture_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/picture/picture.h"
#include "platform/window/bell_tone.h"

using namespace platform::window;

namespace {

struct FitCase {
  const char* name;
  int width, height;
  Shape shape;
  Rect rect;
  friend void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }
};

class FitsThePicture : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitsThePicture, Centred) {
  const FitCase& c = GetParam();
  EXPECT_EQ(fit_picture(c.width, c.height, c.shape), c.rect);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FitsThePicture,
    ::testing::Values(FitCase{"exact", 720, 400, Shape::square_pixels, {0, 0, 720, 400}},
                      FitCase{"twice", 1440, 800, Shape::square_pixels, {0, 0, 1440, 800}},
                      // Not yet three times: twice, with black around it.
                      FitCase{"between_factors", 2000, 1100, Shape::square_pixels, {280, 150, 1440, 800}},
                      FitCase{"full_hd", 1920, 1080, Shape::square_pixels, {240, 140, 1440, 800}},
                      FitCase{"wide_but_low", 3000, 420, Shape::square_pixels, {1140, 10, 720, 400}},
                      // Smaller than one picture: shrunk to fit, its shape kept.
                      FitCase{"narrow", 540, 400, Shape::square_pixels, {0, 50, 540, 300}},
                      FitCase{"low", 720, 200, Shape::square_pixels, {180, 0, 360, 200}},
                      FitCase{"tiny", 1, 1, Shape::square_pixels, {0, 0, 1, 1}},
                      FitCase{"nothing", 0, 0, Shape::square_pixels, {0, 0, 1, 1}},
                      // The VGA monitor's 4:3 shape: 720x540 and its multiples.
                      FitCase{"four_by_three", 720, 540, Shape::four_by_three, {0, 0, 720, 540}},
                      FitCase{"four_by_three_twice", 1600, 1200, Shape::four_by_three, {80, 60, 1440, 1080}},
                      FitCase{"four_by_three_shrunk", 720, 400, Shape::four_by_three, {93, 0, 533, 400}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(FirstWindow, TheLargestWholeFactorTheDesktopHolds) {
  EXPECT_EQ(first_window_factor(1600, 900, Shape::square_pixels), 2);
  EXPECT_EQ(first_window_factor(3840, 2000, Shape::square_pixels), 5);
  EXPECT_EQ(first_window_factor(1280, 720, Shape::square_pixels), 1);
  EXPECT_EQ(first_window_factor(640, 480, Shape::square_pixels), 1) << "never below 1";
  EXPECT_EQ(first_window_factor(1600, 1000, Shape::four_by_three), 1);
}

// A frame that changes a few cells sends only the window columns that show
// them; a column too few leaves a stale stripe, one too many is harmless but
// should not happen. At every width, the columns given are exactly those
// whose nearest picture column is in the run.
TEST(ShownColumns, ExactlyTheWindowColumnsThatShowTheRun) {
  const int widths[] = {720, 1440, 2160, 540, 1000, 733, 1};
  const Columns runs[] = {{0, 720}, {0, 1}, {719, 720}, {9, 27}, {100, 101}, {353, 361}, {5, 5}};
  for (int w : widths)
    for (Columns run : runs) {
      Columns expected{};
      for (int x = 0; x < w; ++x) {
        int source = x * platform::picture::kWidth / w;
        if (source < run.from || source >= run.to) continue;
        if (expected.empty()) expected = {x, x};
        EXPECT_EQ(expected.to, x) << "not one run";
        expected.to = x + 1;
      }
      EXPECT_EQ(shown_columns(run, w), expected) << "width " << w << ", columns " << run.from << " to " << run.to;
    }
}

TEST(BellTone, AboutNineHundredHertzForAThirdOfASecond) {
  constexpr int kRate = 44100;
  std::vector<std::int16_t> s = bell_samples(kRate);
  EXPECT_NEAR(static_cast<double>(s.size()) / kRate, 1.0 / 3, 0.005);
  int rising = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++rising;
  double hertz = rising / (static_cast<double>(s.size()) / kRate);
  EXPECT_NEAR(hertz, 896, 6);
  // Faded in and out: no click at either end.
  EXPECT_EQ(s.front(), 0);
  EXPECT_LT(std::abs(s.back()), 100);
}

}  // namespace
