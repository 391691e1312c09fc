// The viewer with a line speed (--baud), on a script run: a piece comes in
// at a tenth of the line's bits a second, from the moment Enter starts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "platform/script/script_run.h"
#include "tests/picture/gif_playback.h"
#include "tests/support/temporary_directory.h"
#include "view/zelkview.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A piece of `length` letters, A to Z over and over, with no escape sequence
// (so that every byte is a cell), then Ctrl-Z and a tail that never shows.
std::string letters(std::size_t length) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) out += static_cast<char>('A' + i % 26);
  return out + "\x1a" + "SAUCE00 never shown";
}

class LineSpeed : public testing_support::InTemporaryDirectory {
 protected:
  static std::string snap_name(std::size_t i) {
    std::ostringstream name;
    name << 's' << i << ".txt";
    return name.str();
  }

  // The viewer on a pack of one piece, KA-01.ANS, at `baud`: Space at 0.1 s,
  // Enter on the first slot at 0.2 s, then a snap at each of `after` seconds
  // from the Enter. Returns the snaps' text.
  // With `ctrl_c_at`, Ctrl-C is typed that many seconds after the Enter.
  std::vector<std::string> snaps_after_enter(std::uint32_t baud, std::size_t length, const std::vector<double>& after,
                                             std::optional<double> ctrl_c_at = std::nullopt) {
    write_file("KA-01.ANS", letters(length));
    std::ostringstream script;
    script.precision(6);
    script << std::fixed << "wait 0.1\nkey Space\nwait 0.1\nkey Enter\n";
    double at = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (ctrl_c_at && *ctrl_c_at >= at && *ctrl_c_at < after[i]) {
        script << "wait " << *ctrl_c_at - at << "\nkey Ctrl-C\n";
        at = *ctrl_c_at;
      }
      script << "wait " << after[i] - at << "\nsnap " << snap_name(i) << '\n';
      at = after[i];
    }
    write_file("test.zs", script.str());
    dos::RunSettings settings;
    settings.baud = baud;
    EXPECT_EQ(script::run_file("test.zs", dir().string(), zelkview::main, "zelkview", settings), 0);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < after.size(); ++i) {
      std::ifstream in(dir() / snap_name(i), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      out.push_back(text.str());
    }
    return out;
  }
};

// The letters of the piece on the screen: those in the rows the piece fills.
std::size_t letters_shown(const std::string& snap, std::size_t length) {
  std::size_t rows = (length + 79) / 80, count = 0, row = 0;
  for (std::size_t i = 0; i < snap.size() && row < rows; ++i) {
    if (snap[i] == '\n') ++row;
    if (snap[i] >= 'A' && snap[i] <= 'Z') ++count;
  }
  return count;
}

bool prompt_shown(const std::string& snap) { return snap.find("Press ENTER To Continue") != std::string::npos; }

TEST_F(LineSpeed, At2400BaudTheFirst120CharactersInHalfASecondAndAllByTheirLengthOver240) {
  const std::size_t length = 1000;  // 1000 / 240 = 4.1667 s
  std::vector<std::string> s = snaps_after_enter(2400, length, {0.004, 0.498, 0.502, 4.165, 4.168});
  EXPECT_EQ(letters_shown(s[0], length), 0u) << s[0];
  EXPECT_EQ(letters_shown(s[1], length), 119u) << s[1];
  EXPECT_EQ(letters_shown(s[2], length), 120u) << s[2];
  EXPECT_EQ(letters_shown(s[3], length), 999u) << s[3];
  EXPECT_FALSE(prompt_shown(s[3])) << "the prompt waits for the whole piece";
  EXPECT_EQ(letters_shown(s[4], length), length) << s[4];
  EXPECT_TRUE(prompt_shown(s[4])) << s[4];
  // What it shows is the piece, in order, up to its Ctrl-Z.
  EXPECT_EQ(s[4].substr(0, 26), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(s[4].find("SAUCE"), std::string::npos);
}

// The pace holds across TYPE's reads of the file, whatever the line speed.
TEST_F(LineSpeed, AFasterLineAndAPieceLongerThanOneRead) {
  const std::size_t length = 1920;  // the whole screen
  struct Case {
    std::uint32_t baud;
    double at;
    std::size_t shown;
  };
  for (Case c : {Case{9600, 1.0, 960}, Case{115200, 0.1, 1152}, Case{300, 10.0, 300}}) {
    std::vector<std::string> s = snaps_after_enter(c.baud, length, {c.at + 0.0005});
    EXPECT_EQ(letters_shown(s[0], length), c.shown) << c.baud << " baud\n" << s[0];
  }
  // Longer than TYPE's 16 KiB reads: 20000 bytes at 115200 baud take 1.736 s,
  // the screen scrolled all the while, and the prompt comes at the end.
  std::vector<std::string> s = snaps_after_enter(115200, 20000, {1.70, 1.75});
  EXPECT_FALSE(prompt_shown(s[0])) << s[0];
  EXPECT_TRUE(prompt_shown(s[1])) << s[1];
}

// Ctrl-C while a paced piece comes in stops the TYPE, as on the terminal:
// ^C where the piece had got to, the prompt, and the viewer goes on.
TEST_F(LineSpeed, CtrlCStopsThePieceAtThePrompt) {
  const std::size_t length = 1000;
  std::vector<std::string> s = snaps_after_enter(2400, length, {1.0}, 0.5);
  EXPECT_EQ(letters_shown(s[0], length), 120u) << s[0];
  EXPECT_NE(s[0].find("^C"), std::string::npos) << s[0];
  EXPECT_TRUE(prompt_shown(s[0])) << s[0];
}

// A recording of a piece coming in: a new screen every display frame, 1.43
// hundredths apart, which the GIF merges in pairs, so that no delay is under
// two hundredths (a browser would stretch it) and they add up to the length.
TEST_F(LineSpeed, ARecordingOfAPieceComingInHasNoDelayUnderTwoHundredths) {
  write_file("KA-01.ANS", letters(1000));
  write_file("test.zs", "wait 0.1\nkey Space\nwait 0.1\nkey Enter\nrecord in.gif 3\nsnap end.txt\n");
  dos::RunSettings settings;
  settings.baud = 2400;
  ASSERT_EQ(script::run_file("test.zs", dir().string(), zelkview::main, "zelkview", settings), 0);
  std::ifstream in(dir() / "in.gif", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  picture_testing::PlayedGif gif = picture_testing::play(bytes);
  ASSERT_GE(gif.frames.size(), 100u) << "the letters come in all along";
  int total = 0;
  for (int d : gif.delays) {
    EXPECT_GE(d, 2);
    total += d;
  }
  EXPECT_EQ(total, 300);
  std::ifstream end(dir() / "end.txt", std::ios::binary);
  std::string last((std::istreambuf_iterator<char>(end)), std::istreambuf_iterator<char>());
  EXPECT_EQ(letters_shown(last, 1000), 720u) << "three seconds of 240 a second";
}

}  // namespace
