// The demo pack seen through the viewer: every piece typed onto the headless
// screen in turn, and between them every effect a pack is expected to use.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "viewer_fixture.h"

using namespace platform;
using namespace viewer_test;

namespace {

// What the screen held while the prompt after one piece waited.
struct Seen {
  // As traced, "TYPE KA-01.ANS" for instance; piece() finds a screen by it.
  std::string command;
  // Row first, then column, both from 0, while row_text() takes rows counted from 1.
  std::array<std::array<machine::Cell, 80>, 25> cells{};
  // The colour the console driver was left with, which need not be the colour of any cell on the
  // screen.
  std::uint8_t driver_attribute = 0;
  int drawn = 0;  // cells that are not black blanks
};

// The viewer goes through the pack once for the whole suite, and the tests only read what that run
// recorded. Its screens are kept in the order of the walk, not of the slot table, so tests look
// pieces up by name.
class DemoPack : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::path old = std::filesystem::current_path();
    // The viewer reads its pieces from the current directory, which belongs to the whole process;
    // the old one is put back after the run.
    std::filesystem::current_path(ZELK_PACK_DIR);
    TestMachine tm;
    // Title, then for each slot: Enter, a key at the prompt, on to the next:
    // down the left column, across, up the right one.
    std::vector<Key> keys{kSpace};
    // Indexes 0 to 11 step down to row 22, 12 crosses to the right column and 13 to 24 step up to
    // row 10; the last needs no move. The right column is thus seen from NE-02 back to KA-14.
    for (int i = 0; i < 26; ++i) {
      keys.insert(keys.end(), {kEnter, kSpace});
      if (i < 12) keys.push_back(kDown);
      if (i == 12) keys.push_back(kRight);
      if (i > 12 && i < 25) keys.push_back(kUp);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) tm.host.key_at(100 + 200 * i, keys[i]);
    seen_ = new std::vector<Seen>;
    tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t) {
      std::size_t n = tm.trace.commands.size();
      // One screen is taken per command. With no command yet the prompt is the title's, with as
      // many screens as commands this piece is already recorded, and without the prompt the piece
      // is not finished.
      if (n == 0 || seen_->size() >= n || headless::text_at(vga, 30, 25, 23) != "Press ENTER To Continue") return;
      Seen s;
      s.command = tm.trace.commands.back();
      s.driver_attribute = tm.process().console.attribute();
      for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
          s.cells[row][col] = vga.at(col, row);
          // Row 25 belongs to the prompt and is not counted. A space on a coloured background
          // counts as drawn, since it shows.
          if (row < 24 && (s.cells[row][col].ch != ' ' || (s.cells[row][col].attr & 0x70) != 0)) ++s.drawn;
        }
      }
      seen_->push_back(s);
    };
    result_ = tm.run(zelkview::main);
    commands_ = tm.trace.commands;
    std::filesystem::current_path(old);
  }
  static void TearDownTestSuite() { delete seen_; }

  // A missing piece fails the test but still returns a reference, to an empty static screen, so
  // the caller can go on reading.
  static const Seen& piece(const std::string& file) {
    for (const Seen& s : *seen_)
      if (s.command == "TYPE " + file) return s;
    ADD_FAILURE() << file << " was not seen";
    static Seen none;
    return none;
  }
  static std::string row_text(const Seen& s, int row) {
    std::string out;
    for (const machine::Cell& c : s.cells[static_cast<std::size_t>(row - 1)]) out += static_cast<char>(c.ch);
    return out;
  }

  static inline std::vector<Seen>* seen_ = nullptr;
  static inline RunResult result_;
  static inline std::vector<std::string> commands_;
};

TEST_F(DemoPack, EveryPieceIsTypedOnceAndDrawsAScreenful) {
  EXPECT_TRUE(result_.script_ended);
  ASSERT_EQ(commands_.size(), 26u);
  ASSERT_EQ(seen_->size(), 26u);
  // With 26 commands in all, 26 different ones mean that none was typed twice.
  std::set<std::string> distinct(commands_.begin(), commands_.end());
  EXPECT_EQ(distinct.size(), 26u);
  for (const Seen& s : *seen_) {
    // Out of 24 * 80 = 1920 cells.
    EXPECT_GT(s.drawn, 200) << s.command;
    // Nothing of the SAUCE record after the Ctrl-Z reaches the screen.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_text(s, row).find("SAUCE"), std::string::npos) << s.command;
  }
}

TEST_F(DemoPack, BetweenThemAllSixteenColoursOnAllEightBackgroundsAndBlink) {
  std::set<int> fg, bg;
  bool blink = false;
  for (const Seen& s : *seen_) {
    for (const auto& row : s.cells) {
      for (const machine::Cell& c : row) {
        // A space shows no foreground, so its low four bits prove nothing; its background does
        // show and is counted below. Attribute 9Eh on a letter gives foreground 14, background 1
        // and blink.
        if (c.ch != ' ') fg.insert(c.attr & 0x0F);
        bg.insert(c.attr >> 4 & 7);
        blink |= (c.attr & 0x80) != 0 && c.ch != ' ';
      }
    }
  }
  EXPECT_EQ(fg.size(), 16u);
  EXPECT_EQ(bg.size(), 8u);
  EXPECT_TRUE(blink);
}

TEST_F(DemoPack, ShadedBlocksInEveryArtistsWork) {
  for (const char* file : {"KA-01.ANS", "LU-01.ANS", "MO-01.ANS", "NE-01.ANS"}) {
    std::set<int> shades;
    for (const auto& row : piece(file).cells)
      for (const machine::Cell& c : row)
        if ((c.ch >= 0xB0 && c.ch <= 0xB2) || (c.ch >= 0xDB && c.ch <= 0xDF)) shades.insert(c.ch);
    EXPECT_GE(shades.size(), 2u) << file;
  }
}

TEST_F(DemoPack, TheTallPieceScrollsAndEndsOnTheLastRows) {
  const Seen& s = piece("MO-01.ANS");
  EXPECT_EQ(row_text(s, 1).find("- 00 -"), std::string::npos) << "the first rows scrolled away";
  // Row 24 is the last one a piece keeps, as the prompt takes row 25.
  EXPECT_NE(row_text(s, 24).find("mordant!zELK"), std::string::npos);
}

TEST_F(DemoPack, FullRowsWrapWithoutBlankLinesBetweenThem) {
  for (const char* file : {"NE-01.ANS", "NE-02.ANS"}) {
    const Seen& s = piece(file);
    for (int row = 1; row <= 24; ++row) {
      // Column 80 must show something in each row. If a line end after a full row moved the cursor
      // down a second time, an empty row would follow and fail here.
      const machine::Cell& last = s.cells[static_cast<std::size_t>(row - 1)][79];
      EXPECT_TRUE(last.ch != ' ' || (last.attr & 0x70) != 0) << file << " row " << row;
    }
  }
}

TEST_F(DemoPack, OnePieceLeavesTheDriversColoursChanged) {
  EXPECT_NE(piece("MO-03.ANS").driver_attribute, 0x07);
  EXPECT_EQ(piece("MO-02.ANS").driver_attribute, 0x07);
  // The prompt after it is in the viewer's colours all the same.
  const auto& prompt = piece("MO-03.ANS").cells[24];
  // Columns 30, 34 and 52 fall in the prompt's three colour runs; the last is its final character.
  // The background is black, so nothing of the piece's colour carried over.
  EXPECT_EQ(prompt[29].attr, 0x0F);
  EXPECT_EQ(prompt[33].attr, 0x07);
  EXPECT_EQ(prompt[51].attr, 0x08);
}

TEST_F(DemoPack, CursorPositioningPlacesThePieceAwayFromTheTopLeft) {
  const Seen& s = piece("MO-02.ANS");
  // Boxes drawn by absolute positions: corners at (6, 2) and (75, 23).
  EXPECT_EQ(s.cells[1][5].ch, 0xDA);
  EXPECT_EQ(s.cells[22][74].ch, 0xD9);
  // The line cut by erase-to-end: nothing after the saved point.
  EXPECT_EQ(row_text(s, 24).find('X'), std::string::npos);
}

TEST_F(DemoPack, CaptionsStandOnceWithNothingAfterThem) {
  struct Caption {
    const char* file;
    int col, row;
    std::string text;
  };
  for (const Caption& c : std::vector<Caption>{
           {"KA-01.ANS", 18, 16, "art pack nine  -  twenty-six files, four hands"},
           {"KA-06.ANS", 5, 16, "a logo for haven, who asked nicely"},
           {"KA-08.ANS", 5, 16, "ember  -  warm colours for a cold winter"},
           {"KA-12.ANS", 5, 16, "a logo for lumen, pack-mate and painter"},
       }) {
    std::string row = row_text(piece(c.file), c.row);
    // The KA-01 caption is 46 characters from offset 17, so the ten cells that must be blank are
    // columns 64 to 73.
    std::size_t at = static_cast<std::size_t>(c.col - 1);
    EXPECT_EQ(row.substr(at, c.text.size()), c.text) << c.file;
    EXPECT_EQ(row.substr(at + c.text.size(), 10), std::string(10, ' ')) << c.file << ": " << row;
  }
}

TEST_F(DemoPack, TheEyeHasTheInnermostBoxToItself) {
  const Seen& s = piece("MO-02.ANS");
  // Columns 30 to 51, from one side of the box to the other: 1 + 9 + 3 + 8 + 1 = 22 characters.
  EXPECT_EQ(row_text(s, 12).substr(29, 22), "\xB3         (o)        \xB3");
}

TEST_F(DemoPack, TheHillsShowNoBlackHalfUnderTheClouds) {
  // Sky, clouds and hills cover rows 1 to 22: a black half there is a hole.
  const Seen& s = piece("LU-05.ANS");
  for (int row = 1; row <= 22; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const machine::Cell& c = s.cells[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
      int fg = c.attr & 0x0F, bg = c.attr >> 4 & 7;
      // Which colour shows depends on the character: a full block hides its background, a half
      // block shows both colours, and for the others the background decides. DCh in 0Bh therefore
      // counts as black because of its upper half, while a space in 30h does not.
      bool black = c.ch == 0xDB ? fg == 0 : (c.ch == 0xDC || c.ch == 0xDF) ? (fg == 0 || bg == 0) : bg == 0;
      EXPECT_FALSE(black) << "(" << col << ", " << row << ")";
    }
  }
}

}  // namespace
