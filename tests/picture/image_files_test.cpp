// PNG and GIF files of the picture, read back through libpng and giflib.
#include <gtest/gtest.h>

#include "platform/picture/apng_animation.h"
#include "platform/picture/gif_animation.h"
#include "platform/picture/png_image.h"
#include "tests/picture/apng_reader.h"
#include "tests/picture/gif_playback.h"

using namespace platform;
using namespace platform::picture;
using picture_testing::play;
using picture_testing::PlayedGif;

namespace {

machine::VgaText busy_screen(int colours) {
  machine::VgaText vga;
  for (int i = 0; i < machine::kColumns * machine::kRows; ++i)
    vga.cell(static_cast<std::size_t>(i)) =
        machine::Cell{static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i % colours)};
  return vga;
}

TEST(PngImage, DecodesToThePicturesPixelsAtEveryBitDepth) {
  // 2, 4, 5 and 16 colours: stored in 1, 2, 4 and 4 bits a pixel.
  for (int colours : {2, 4, 5, 16}) {
    machine::VgaText vga = busy_screen(colours);
    std::string error;
    std::vector<std::uint8_t> png = encode_png(indexed_picture(vga, 0), error);
    ASSERT_FALSE(png.empty()) << error;
    DecodedPng back = decode_png(png, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(back.width, kWidth);
    EXPECT_EQ(back.height, kHeight);
    EXPECT_TRUE(back.rgb == render_rgb(vga, 0)) << colours << " colours";
  }
}

TEST(PngImage, SameScreenSameBytes) {
  std::string error;
  machine::VgaText vga = busy_screen(16);
  EXPECT_EQ(encode_png(indexed_picture(vga, 0), error), encode_png(indexed_picture(vga, 0), error));
}

TEST(PngImage, DecodingRefusesWhatIsNotAPng) {
  std::string error;
  std::vector<std::uint8_t> png = encode_png(indexed_picture(busy_screen(3), 0), error);
  png.resize(png.size() / 2);
  for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{'G', 'I', 'F'}, png}) {
    error.clear();
    DecodedPng back = decode_png(bytes, error);
    EXPECT_TRUE(back.rgb.empty());
    EXPECT_FALSE(error.empty());
  }
}

// A GIF made into memory, its bytes taken as they come.
struct GifInMemory {
  std::vector<std::uint8_t> bytes;
  GifAnimation gif{[this](const std::uint8_t* data, std::size_t size) {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  }};
};

TEST(GifAnimation, PlaysBackEachPictureForItsTime) {
  machine::VgaText a = busy_screen(16);
  machine::VgaText b = a;
  b.dac[3] = machine::Rgb6{63, 0, 0};  // a palette change: every pixel of colour 3
  machine::VgaText c = b;
  c.at(40, 12) = machine::Cell{'#', 0x4E};  // one cell: a small rectangle
  GifInMemory out;
  out.gif.add(indexed_picture(a, 0), 0);
  out.gif.add(indexed_picture(b, 0), 20'000);
  out.gif.add(indexed_picture(c, 0), 40'000);
  out.gif.add(indexed_picture(c, 0), 340'000);  // nothing changed: still a frame for its time
  std::string error;
  ASSERT_TRUE(out.gif.finish(380'000, error)) << error;
  PlayedGif played = play(out.bytes);
  ASSERT_EQ(played.frames.size(), 4u);
  EXPECT_EQ(played.delays, (std::vector<int>{2, 2, 30, 4}));
  EXPECT_TRUE(played.loops);
  const machine::VgaText* want[] = {&a, &b, &c, &c};
  for (std::size_t i = 0; i < played.frames.size(); ++i)
    EXPECT_TRUE(played.frames[i] == render_rgb(*want[i], 0)) << "frame " << i;
}

// Frames closer than two hundredths are merged into the one before, the
// later picture from the earlier start, and the delays still add up to the
// whole length: browsers would stretch a delay of 0 or 1.
TEST(GifAnimation, MergesFramesCloserThanTwoHundredthsAndKeepsTime) {
  const machine::VgaText a = busy_screen(16);
  machine::VgaText b = a;
  b.at(0, 0) = machine::Cell{'B', 0x1F};
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint64_t, const machine::VgaText*>> frames;
    std::uint64_t end;
    std::vector<const machine::VgaText*> shown;
    std::vector<int> delays;
  };
  const Case cases[] = {
      {"frames at 70 a second", {{0, &a}, {14'286, &b}, {28'571, &a}, {42'857, &b}}, 57'143, {&b, &b}, {3, 3}},
      {"a change one hundredth after the frame before",
       {{0, &a}, {20'000, &b}, {30'000, &a}},
       330'000,
       {&a, &a},
       {2, 31}},
      {"a last frame too short to stand", {{0, &a}, {1'990'000, &b}}, 2'000'000, {&b}, {200}},
      {"a recording shorter than two hundredths", {{1'004'000, &a}}, 1'010'000, {&a}, {1}},
  };
  for (const Case& c : cases) {
    GifInMemory out;
    for (const auto& [t, vga] : c.frames) out.gif.add(indexed_picture(*vga, 0), t);
    std::string error;
    ASSERT_TRUE(out.gif.finish(c.end, error)) << c.name << ": " << error;
    PlayedGif played = play(out.bytes);
    EXPECT_EQ(played.delays, c.delays) << c.name;
    ASSERT_EQ(played.frames.size(), c.shown.size()) << c.name;
    for (std::size_t i = 0; i < played.frames.size(); ++i)
      EXPECT_TRUE(played.frames[i] == render_rgb(*c.shown[i], 0)) << c.name << ", frame " << i;
  }
}

// A frame that the next one undoes is taken off again ("restore to
// previous"), so the state under it comes back with a frame of one pixel:
// a blink's two states cost one rectangle a turn. What plays is each
// picture for its time, including when the frame after one taken off turns
// out otherwise (merged at the end with a later one).
TEST(GifAnimation, AFrameTheNextUndoesIsTakenOffAgain) {
  machine::VgaText a = busy_screen(16);
  for (int col = 10; col < 70; ++col) a.at(col, 12).attr |= 0x80;  // a blinking row
  machine::VgaText c = a;
  c.at(0, 24) = machine::Cell{'C', 0x4E};
  // A picture at the blink's phase: the text on, or off.
  struct Shown {
    const machine::VgaText* vga;
    bool off;
    IndexedPicture indexed() const { return indexed_picture(*vga, off ? picture::kTextBlinkFrames : 0); }
    std::vector<std::uint8_t> rgb() const { return render_rgb(*vga, off ? picture::kTextBlinkFrames : 0); }
  };
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint64_t, Shown>> frames;
    std::uint64_t end;
    std::vector<Shown> shown;
    std::vector<int> disposals;
    std::vector<int> one_pixel;  // frames that need none of their own
  };
  const std::uint64_t t = 300'000;
  const Shown on{&a, false}, off{&a, true};
  const Case cases[] = {
      {"blinking",
       {{0, on}, {t, off}, {2 * t, on}, {3 * t, off}, {4 * t, on}},
       5 * t,
       {on, off, on, off, on},
       {DISPOSE_DO_NOT, DISPOSE_PREVIOUS, DISPOSE_DO_NOT, DISPOSE_PREVIOUS, DISPOSE_DO_NOT},
       {2, 4}},
      {"the frame after turns out otherwise",
       {{0, on}, {t, off}, {2 * t, on}, {3 * t, Shown{&c, false}}},
       3 * t + 5'000,
       {on, off, Shown{&c, false}},
       {DISPOSE_DO_NOT, DISPOSE_PREVIOUS, DISPOSE_DO_NOT},
       {}},
  };
  for (const Case& k : cases) {
    GifInMemory out;
    for (const auto& [at, shown] : k.frames) out.gif.add(shown.indexed(), at);
    std::string error;
    ASSERT_TRUE(out.gif.finish(k.end, error)) << k.name << ": " << error;
    PlayedGif played = play(out.bytes);
    ASSERT_EQ(played.frames.size(), k.shown.size()) << k.name;
    for (std::size_t i = 0; i < k.shown.size(); ++i)
      EXPECT_TRUE(played.frames[i] == k.shown[i].rgb()) << k.name << ", frame " << i;
    EXPECT_EQ(played.disposals, k.disposals) << k.name;
    for (int i : k.one_pixel) EXPECT_EQ(played.areas[static_cast<std::size_t>(i)], 1) << k.name << ", frame " << i;
  }
}

// The bytes leave as the frames come: all but the two latest frames are out
// before the end, whatever the recording's length.
TEST(GifAnimation, WritesEachFrameOutOnceItsLengthIsKnown) {
  GifInMemory out;
  std::vector<std::size_t> sent;
  for (int i = 0; i < 6; ++i) {
    machine::VgaText vga = busy_screen(2 + i);
    out.gif.add(indexed_picture(vga, 0), static_cast<std::uint64_t>(i) * 100'000);
    sent.push_back(out.bytes.size());
  }
  EXPECT_EQ(sent[0], 0u) << "nothing before a frame has its length";
  EXPECT_EQ(sent[1], 0u);
  for (std::size_t i = 2; i < sent.size(); ++i) EXPECT_GT(sent[i], sent[i - 1]) << "frame " << i - 2 << " out";
  std::string error;
  ASSERT_TRUE(out.gif.finish(600'000, error)) << error;
  EXPECT_EQ(play(out.bytes).frames.size(), 6u);
}

// An APNG made into memory, its frame count written over at the end.
struct ApngInMemory {
  std::vector<std::uint8_t> bytes;
  ApngAnimation apng{[this](const std::uint8_t* data, std::size_t size) {
                       bytes.insert(bytes.end(), data, data + size);
                       return true;
                     },
                     [this](std::size_t at, const std::uint8_t* data, std::size_t size) {
                       if (at + size > bytes.size()) return false;
                       std::copy_n(data, size, bytes.begin() + static_cast<std::ptrdiff_t>(at));
                       return true;
                     }};
};

// The same frames as a GIF and as an APNG play alike: each picture for its
// time, frame for frame, what is unchanged left transparent, a blink's second
// state taken off again (restore to previous), looping, the APNG's frame
// count the frames it holds.
TEST(ApngAnimation, PlaysAsTheGifOfTheSameFrames) {
  machine::VgaText a = busy_screen(16);
  for (int col = 10; col < 70; ++col) a.at(col, 12).attr |= 0x80;  // a blinking row
  machine::VgaText b = a;
  b.dac[3] = machine::Rgb6{63, 0, 0};
  machine::VgaText c = b;
  c.at(40, 12) = machine::Cell{'#', 0x4E};
  const auto off = picture::kTextBlinkFrames;
  const std::vector<std::pair<std::uint64_t, IndexedPicture>> frames = {
      {0, indexed_picture(a, 0)},           {20'000, indexed_picture(b, 0)},    {40'000, indexed_picture(c, 0)},
      {340'000, indexed_picture(c, 0)},     {640'000, indexed_picture(c, off)}, {940'000, indexed_picture(c, 0)},
      {1'240'000, indexed_picture(c, off)}, {1'250'000, indexed_picture(a, 0)}};
  GifInMemory gif;
  ApngInMemory apng;
  for (const auto& [t, picture] : frames) {
    gif.gif.add(picture, t);
    apng.apng.add(picture, t);
  }
  std::string error;
  ASSERT_TRUE(gif.gif.finish(1'600'000, error)) << error;
  ASSERT_TRUE(apng.apng.finish(1'600'000, error)) << error;
  PlayedGif want = play(gif.bytes);
  std::optional<picture_testing::PlayedApng> got = picture_testing::read_apng(apng.bytes, error);
  ASSERT_TRUE(got) << error;
  ASSERT_EQ(got->frames.size(), want.frames.size());
  EXPECT_EQ(got->frames_said, got->frames.size());
  for (std::size_t i = 0; i < want.frames.size(); ++i) EXPECT_TRUE(got->frames[i] == want.frames[i]) << "frame " << i;
  EXPECT_EQ(got->delays, want.delays);
  EXPECT_EQ(got->areas, want.areas);
  std::vector<int> disposals;  // APNG's numbers for GIF's: none 0, restore to previous 2
  for (int d : want.disposals) disposals.push_back(d == DISPOSE_PREVIOUS ? 2 : 0);
  EXPECT_EQ(got->disposals, disposals);
  EXPECT_NE(std::find(disposals.begin(), disposals.end(), 2), disposals.end()) << "the blink taken off";
  EXPECT_TRUE(got->loops);
}

TEST(GifAnimation, NoFramesOrASinkThatFailsIsAnError) {
  std::string error;
  GifInMemory none;
  EXPECT_FALSE(none.gif.finish(1'000'000, error));
  EXPECT_EQ(error, "GIF: no frame");
  int calls = 0;
  GifAnimation refused([&calls](const std::uint8_t*, std::size_t) { return ++calls < 3; });
  for (int i = 0; i < 4; ++i)
    refused.add(indexed_picture(busy_screen(2 + i), 0), static_cast<std::uint64_t>(i) * 100'000);
  error.clear();
  EXPECT_FALSE(refused.finish(500'000, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
