// The cells of the three built-in screens that the programs rely on: the
// menu's status frame and slot list, the title's version label and free
// rows, the exit screen's blank rows and closing glyph.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/cp437.h"
#include "screens/exit.h"
#include "screens/menu.h"
#include "screens/title.h"
#include "tests/view/viewer_fixture.h"

namespace {

// Reads the built-in screens straight from their bytes, without running the viewer. An image is
// taken as rows of 80 cells, two bytes a cell, character first and attribute second; one helper
// turns a place counted from 1 into an offset, and the string and blank-row helpers go through it.
// The menu's slots are looked up at the places the fixture lists, which the marker checks of the
// program runs use too, so the image and the marker moves are held to one table.
struct ImageCell {
  unsigned char ch, attr;
};

ImageCell at(const ScreenImage& image, int col, int row) {
  // Cell (14, 10) is number 9 * 80 + 13 = 733 from zero, so its character is byte 1466 and its
  // attribute byte 1467. A column past 80 runs on into the next row.
  std::size_t i = static_cast<std::size_t>((row - 1) * 80 + col - 1) * 2;
  return {image.bytes[i], image.bytes[i + 1]};
}

std::string text(const ScreenImage& image, int col, int row, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(at(image, col + i, row).ch);
  return out;
}

// A space alone is not enough: one in another colour fails too, so a stray background is caught.
bool blank_row(const ScreenImage& image, int row, unsigned char attr) {
  for (int col = 1; col <= 80; ++col)
    if (at(image, col, row).ch != ' ' || at(image, col, row).attr != attr) return false;
  return true;
}

bool is_block_or_shade(unsigned char ch) { return (ch >= 0xB0 && ch <= 0xB2) || (ch >= 0xDB && ch <= 0xDF); }

TEST(MenuImage, StatusFrameLeavesTheClockAndDateSlotsBlank) {
  // Row 1 as a string of code page 437 bytes, column 1 first.
  std::string frame =
      "\xB4        \xC3\xC4\xB4        \xC3" + std::string(34, '\xC4') + "\xB4 v.9\xE1 \xC3\xC4\xC4\xC4\xB4";
  EXPECT_EQ(text(MENU, 1, 1, 67), frame);
  EXPECT_EQ(text(MENU, 68, 1, 13), "Quill, zELK\xC3\xC4");
  // The slots are blank but in 0Fh, while the running menu writes its clock and date in 07h. Even
  // the space before a one-digit hour thus differs from the image, and the status tests count on
  // that.
  for (int col : {2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 16, 17, 18, 19, 20}) {
    EXPECT_EQ(at(MENU, col, 1).attr, 0x0F) << "column " << col;
  }
  for (int col = 1; col <= 80; ++col) {
    if ((col >= 2 && col <= 9) || (col >= 13 && col <= 20)) continue;
    unsigned char ch = at(MENU, col, 1).ch;
    // B3h to DAh are the line-drawing characters of code page 437; the row's text is left out of
    // the colour check.
    if (ch >= 0xB3 && ch <= 0xDA) {
      EXPECT_TRUE(at(MENU, col, 1).attr == 0x07 || at(MENU, col, 1).attr == 0x08) << "column " << col;
    }
  }
}

TEST(MenuImage, SlotListMatchesTheSlotTable) {
  const char* handles[4][2] = {{"KA", "karst"}, {"LU", "lumen"}, {"MO", "mordant"}, {"NE", "nebbia"}};
  const char* files[26] = {"KA-01", "KA-02", "KA-03", "KA-04", "KA-05", "KA-06", "KA-07", "KA-08", "KA-09",
                           "KA-10", "KA-11", "KA-12", "KA-13", "KA-14", "KA-15", "LU-01", "LU-02", "LU-03",
                           "LU-04", "LU-05", "LU-06", "MO-01", "MO-02", "MO-03", "NE-01", "NE-02"};
  for (int i = 0; i < 26; ++i) {
    // Both lists go down the left column and then the right: index 12 is KA-13 at (14, 22), index
    // 13 is KA-14 at (42, 10).
    const viewer_test::Slot slot = viewer_test::all_slots()[static_cast<std::size_t>(i)];
    const int marker = slot.col, row = slot.row;
    std::string name = std::string(files[i]) + ".ANS";
    EXPECT_EQ(at(MENU, marker, row).ch, 0xFE) << name;
    EXPECT_EQ(at(MENU, marker, row).attr, 0x08) << name;
    EXPECT_EQ(text(MENU, marker + 2, row, 9), name);
    for (int c = 0; c < 9; ++c) EXPECT_EQ(at(MENU, marker + 2 + c, row).attr, 0x0F) << name;
    std::string handle;
    for (auto& h : handles)
      if (name.compare(0, 2, h[0]) == 0) handle = h[1];
    int end = i < 13 ? 38 : 71;  // the handles end at the columns' right edges
    // Counted back from the right edge: "karst" at index 0 starts at 38 - 5 + 1 = 34, "nebbia" at
    // index 25 at 71 - 6 + 1 = 66.
    int start = end - static_cast<int>(handle.size()) + 1;
    EXPECT_EQ(text(MENU, start, row, static_cast<int>(handle.size())), handle) << name;
    EXPECT_EQ(at(MENU, start, row).attr, 0x08) << name;
    // Blanks on both sides show that the handle is the whole word, not a part of a longer one.
    EXPECT_EQ(at(MENU, start - 1, row).ch, ' ') << name;
    EXPECT_EQ(at(MENU, end + 1, row).ch, ' ') << name;
  }
  for (int row = 10; row <= 22; ++row) {
    EXPECT_EQ(at(MENU, 40, row).ch, 0xDD);
    EXPECT_EQ(at(MENU, 40, row).attr, 0x08);
  }
}

TEST(MenuImage, TheBoxHasBlockEdgesAndNoLowerEdge) {
  for (int col = 11; col <= 73; ++col) {
    EXPECT_TRUE(is_block_or_shade(at(MENU, col, 9).ch)) << "column " << col;
    EXPECT_EQ(at(MENU, col, 9).attr, 0x08) << "column " << col;
  }
  for (int row = 10; row <= 22; ++row) {
    for (int col : {11, 73}) {
      EXPECT_TRUE(is_block_or_shade(at(MENU, col, row).ch)) << col << ", " << row;
      EXPECT_EQ(at(MENU, col, row).attr, 0x08) << col << ", " << row;
    }
  }
  EXPECT_TRUE(blank_row(MENU, 8, 0x0F));
  for (int row = 23; row <= 25; ++row) EXPECT_TRUE(blank_row(MENU, row, 0x0F)) << "row " << row;
  // The search runs over raw cells of rows 1 to 7, so each character is followed by its attribute
  // 08h. The c is written \x63 because a plain c after \x08 would be read as another hex digit.
  EXPECT_NE(std::string(reinterpret_cast<const char*>(MENU.bytes), 2 * 80 * 7).find("(\x08\x63\x08)"),
            std::string::npos)
      << "the logo's (c) mark";
}

TEST(TitleImage, VersionLabelMarkAndFreeRows) {
  EXPECT_EQ(text(TITLE, 57, 12, 4), "v.9\xE1");
  EXPECT_EQ(text(TITLE, 8, 1, 3), "(c)");
  EXPECT_NE(text(TITLE, 8, 1, 30).find("zELK"), std::string::npos);
  EXPECT_NE(text(TITLE, 4, 19, 77).find("zELK"), std::string::npos);
  EXPECT_NE(text(TITLE, 4, 19, 77).find("1995"), std::string::npos);
  EXPECT_NE(at(TITLE, 4, 19).ch, ' ');
  for (int row : {18, 20, 21, 22, 23, 24, 25}) EXPECT_TRUE(blank_row(TITLE, row, 0x0F)) << "row " << row;
}

TEST(ExitImage, CreditsRemarkAndBlankRows) {
  for (int row : {6, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
    EXPECT_TRUE(blank_row(EXIT, row, 0x0F)) << "row " << row;
  EXPECT_NE(text(EXIT, 1, 5, 80).find("view"), std::string::npos);
  bool red = false, red_on_grey = false;
  for (int col = 1; col <= 80; ++col) {
    // The low four bits are the foreground and the next three the background: 04h is red on black,
    // 74h red on light grey.
    red |= at(EXIT, col, 10).attr == 0x04;
    red_on_grey |= at(EXIT, col, 10).attr == 0x74;
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(red_on_grey);
}

}  // namespace
