// The four images: every text, cell and colour the run depends on stands
// where it must, and only the named cells of the pausing images show light
// grey.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "screens/app1.h"
#include "screens/app2.h"
#include "screens/app3.h"
#include "screens/app4.h"

namespace {

// The tests below read the images through this function and attr_at, which take columns and rows
// counted from 1, as the screen does. Each cell is two bytes, character then attribute, 80 cells
// to a row: column 29 of row 23 is cell 22 * 80 + 28 = 1788, so its character is byte 3576 and its
// attribute byte 3577. Neither function checks bounds, so callers must stay within 1..80 and
// 1..25.
unsigned char ch_at(const ScreenImage& image, int col, int row) {
  return image.bytes[static_cast<std::size_t>((row - 1) * 80 + col - 1) * 2];
}
unsigned char attr_at(const ScreenImage& image, int col, int row) {
  return image.bytes[static_cast<std::size_t>((row - 1) * 80 + col - 1) * 2 + 1];
}
// The low four bits are the foreground and bits 4 to 6 the background; bit 7 is masked off, so it
// never decides the answer. 0x07 and 0x70 both count, while 0x0F does not: its foreground is 15
// and its background 0.
bool shows_light_grey(unsigned char attr) { return (attr & 0x0F) == 7 || ((attr >> 4) & 7) == 7; }

// A text in code page 437 (plain ASCII here) in one attribute.
struct FixedText {
  const char* image_name;
  const ScreenImage* image;
  int col, row;
  std::string text;
  unsigned char attr;
};

// Code page 437 bytes beyond ASCII as \xNN, so that test names stay plain text.
void PrintTo(const FixedText& t, std::ostream* os) {
  *os << t.image_name << " (" << t.col << ", " << t.row << "): \"";
  // Read as unsigned, since with a signed char a byte such as 0xDB would be negative, and so would
  // the index into the hex digits.
  for (unsigned char c : t.text) {
    if (c >= 0x20 && c < 0x7F) {
      *os << c;
    } else {
      // One digit for each half of the byte: 0xDB gives hex[13] and hex[11], printed as \xDB.
      const char* hex = "0123456789ABCDEF";
      *os << "\\x" << hex[c >> 4] << hex[c & 15];
    }
  }
  *os << '"';
}

class FixedTexts : public ::testing::TestWithParam<FixedText> {};

TEST_P(FixedTexts, StandWhereTheyMust) {
  const FixedText& t = GetParam();
  for (std::size_t i = 0; i < t.text.size(); ++i) {
    int col = t.col + static_cast<int>(i);
    // The cast keeps bytes above 0x7F comparable: where char is signed, 0xDB would otherwise
    // arrive as -37 and never equal 219.
    EXPECT_EQ(ch_at(*t.image, col, t.row), static_cast<unsigned char>(t.text[i])) << "column " << col;
    EXPECT_EQ(attr_at(*t.image, col, t.row), t.attr) << "column " << col;
  }
}

// The question about a board is split in two because its first part ends in column 25 and column
// 26 holds a full block in 0x07, not a blank in 0x70; that cell has an entry of its own.
INSTANTIATE_TEST_SUITE_P(
    Images, FixedTexts,
    ::testing::Values(
        FixedText{"APP3", &APP3, 29, 23, "Press Any Key....", 0x07},
        FixedText{"APP1", &APP1, 10, 1, "I wanna Be zELKy.....", 0x07},
        FixedText{"APP1", &APP1, 62, 1, "Coded By", 0x0F}, FixedText{"APP1", &APP1, 63, 2, "Mirth...", 0x07},
        FixedText{"APP1", &APP1, 55, 17, "Version", 0x0F}, FixedText{"APP1", &APP1, 63, 17, "1.10", 0x0F},
        FixedText{"APP1", &APP1, 55, 18, "Released", 0x0F}, FixedText{"APP1", &APP1, 64, 18, "Oct", 0x0F},
        FixedText{"APP1", &APP1, 58, 19, "1994.", 0x0F}, FixedText{"APP1", &APP1, 32, 23, "Press Any Key....", 0x07},
        FixedText{"APP2", &APP2, 4, 2, "Handle:", 0x70}, FixedText{"APP2", &APP2, 41, 2, "Real Name:", 0x70},
        FixedText{"APP2", &APP2, 4, 6, "Explain What You Can Do:  [Ex. ANSi, Programming, Etc]", 0x70},
        FixedText{"APP2", &APP2, 4, 10, "Do Ya Have A Board? If", 0x70},
        FixedText{"APP2", &APP2, 27, 10, "Yes, Enter Name:", 0x70},
        FixedText{"APP2", &APP2, 47, 10, "Board / Modem Number:", 0x70},
        FixedText{"APP2", &APP2, 4, 14, "Where Can You Be Reached? [Boards, Voice #]", 0x70},
        FixedText{"APP2", &APP2, 3, 19, "If You're  Thinking Of  Applying To zELK,  Upload", 0x70},
        FixedText{"APP2", &APP2, 26, 10, "\xDB", 0x07}, FixedText{"APP4", &APP4, 34, 7, "\xFA\xFE", 0x0F},
        FixedText{"APP4", &APP4, 37, 7, "zELK-APP", 0x0F}, FixedText{"APP4", &APP4, 46, 7, "\xFE\xFA", 0x0F},
        FixedText{"APP4", &APP4, 36, 11, "......", 0x01}, FixedText{"APP4", &APP4, 36, 12, "......", 0x01},
        FixedText{"APP4", &APP4, 36, 13, "......", 0x01}),
    [](const ::testing::TestParamInfo<FixedText>& info) {
      // Test names must be unique within the suite, so no two entries may share image, column and
      // row. The first one becomes APP3_29_23.
      return std::string(info.param.image_name) + "_" + std::to_string(info.param.col) + "_" +
             std::to_string(info.param.row);
    });

TEST(App2, EachFieldIsARunOfF0WithABlankEitherSideUnderItsLabel) {
  struct Run {
    int row, first, last;
  };
  // Both ends are inclusive. The first run fills columns 5 to 36, so its blanks are at 4 and 37,
  // and the cells at 3 and 38 must not be 0xF0.
  for (const Run& r : std::vector<Run>{{4, 5, 36}, {4, 42, 75}, {8, 5, 75}, {12, 5, 41}, {12, 48, 75}, {16, 5, 51}}) {
    SCOPED_TRACE("row " + std::to_string(r.row) + " from column " + std::to_string(r.first));
    for (int col = r.first; col <= r.last; ++col) {
      EXPECT_EQ(ch_at(APP2, col, r.row), 0xF0) << col;
      EXPECT_EQ(attr_at(APP2, col, r.row), 0x08) << col;
    }
    for (int col : {r.first - 1, r.last + 1}) {
      EXPECT_EQ(ch_at(APP2, col, r.row), ' ') << col;
      EXPECT_EQ(attr_at(APP2, col, r.row), 0x08) << col;
    }
    EXPECT_NE(ch_at(APP2, r.first - 2, r.row), 0xF0);
    EXPECT_NE(ch_at(APP2, r.last + 2, r.row), 0xF0);
    // The box's edges: dark grey upper halves above, white lower halves below.
    for (int col = r.first; col <= r.last; ++col) {
      EXPECT_EQ(ch_at(APP2, col, r.row - 1), 0xDF);
      // Only the foreground is compared here and for the lower edge; the background may be
      // anything.
      EXPECT_EQ(attr_at(APP2, col, r.row - 1) & 0x0F, 0x08);
      EXPECT_EQ(ch_at(APP2, col, r.row + 1), 0xDC);
      EXPECT_EQ(attr_at(APP2, col, r.row + 1) & 0x0F, 0x0F);
    }
  }
}

TEST(App2, FrameEdgesAndBlankBottomRows) {
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(ch_at(APP2, col, 1), 0xDC) << col;
    EXPECT_EQ(attr_at(APP2, col, 1) & 0x0F, 0x0F) << col;
    for (int row : {24, 25}) EXPECT_EQ(ch_at(APP2, col, row), ' ') << col << "," << row;
  }
  for (int col : {1, 2, 79, 80})
    for (int row = 2; row <= 22; ++row) {
      EXPECT_EQ(ch_at(APP2, col, row), 0xDB) << col << "," << row;
      EXPECT_EQ(attr_at(APP2, col, row), 0x07) << col << "," << row;
    }
  // Only the attribute is checked in this row, dark grey on light grey, whatever the characters
  // are.
  for (int col = 1; col <= 55; ++col) EXPECT_EQ(attr_at(APP2, col, 23), 0x78) << col;
  std::string last_line;
  for (int col = 3; col <= 51; ++col) last_line += static_cast<char>(ch_at(APP2, col, 22));
  // Trailing blanks go first so that ends_with meets the text's real end. In a row of blanks the
  // search returns npos, npos + 1 wraps to 0 and the whole string is erased, so the check fails.
  last_line.erase(last_line.find_last_not_of(' ') + 1);
  EXPECT_TRUE(last_line.ends_with("[What Ya Don't Suck At].")) << last_line;
}

// The cells of a pausing image that show light grey, as foreground or as
// background: they, and nothing else, pulse.
std::set<std::pair<int, int>> light_grey_cells(const ScreenImage& image) {
  std::set<std::pair<int, int>> cells;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      if (shows_light_grey(attr_at(image, col, row))) cells.insert({col, row});
  return cells;
}

// Takes the row first but stores (column, row), the order light_grey_cells uses; both ends are
// included.
void insert_run(std::set<std::pair<int, int>>& cells, int row, int first, int last) {
  for (int col = first; col <= last; ++col) cells.insert({col, row});
}

TEST(App3, OnlyThePromptPulses) {
  std::set<std::pair<int, int>> expected;
  // The prompt's 17 characters from column 29 end at column 45. Comparing whole sets catches a
  // missing cell as well as a stray one.
  insert_run(expected, 23, 29, 45);
  EXPECT_EQ(light_grey_cells(APP3), expected);
}

TEST(App3, RowsOutsideTheLogoAreBlankWhiteOnBlackButThePrompt) {
  for (int row : {1, 2, 19, 20, 21, 22, 23, 24, 25})
    for (int col = 1; col <= 80; ++col) {
      // The prompt's cells are the one exception in these rows.
      if (row == 23 && col >= 29 && col <= 45) continue;
      EXPECT_EQ(ch_at(APP3, col, row), ' ') << col << "," << row;
      EXPECT_EQ(attr_at(APP3, col, row), 0x0F) << col << "," << row;
    }
  for (int row = 3; row <= 18; ++row)
    for (int col : {1, 11, 65, 80}) EXPECT_EQ(ch_at(APP3, col, row), ' ') << col << "," << row;
}

TEST(App1, TheTagLineHandlePromptAndTheNamedEdgeCellsPulse) {
  std::set<std::pair<int, int>> cells = light_grey_cells(APP1);
  std::set<std::pair<int, int>> texts;
  insert_run(texts, 1, 10, 30);
  insert_run(texts, 2, 63, 70);
  insert_run(texts, 23, 32, 48);
  const std::set<int> edge_columns = {62, 64, 65, 72, 73, 74, 80};
  std::set<int> edge_columns_seen;
  // The texts must be light grey throughout; the next loop takes the other direction and limits
  // what else may be.
  for (const auto& cell : texts) EXPECT_TRUE(cells.count(cell)) << cell.first << "," << cell.second;
  for (const auto& [col, row] : cells) {
    if (texts.count({col, row})) continue;
    EXPECT_TRUE(row >= 5 && row <= 11 && edge_columns.count(col)) << "light grey at " << col << "," << row;
    EXPECT_NE(ch_at(APP1, col, row), ' ') << "an edge cell is part of the logo: " << col << "," << row;
    edge_columns_seen.insert(col);
  }
  // Equality also demands that each listed column has at least one such cell, so a column that
  // lost its light grey fails here.
  EXPECT_EQ(edge_columns_seen, edge_columns);
}

TEST(App1, RulesAndTheSpelledWord) {
  const std::string word = "GENERATOR";
  // One column for each letter of the word, by index: the fifth letter, R, stands in column 40.
  const int letter_columns[] = {1, 10, 20, 30, 40, 50, 60, 70, 80};
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(ch_at(APP1, col, 14), 0xC4) << col;
    EXPECT_EQ(ch_at(APP1, col, 16), 0xC4) << col;
    for (int row : {24, 25}) EXPECT_EQ(ch_at(APP1, col, row), ' ');
  }
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(ch_at(APP1, letter_columns[i], 15), static_cast<unsigned char>(word[static_cast<std::size_t>(i)]));
    EXPECT_EQ(attr_at(APP1, letter_columns[i], 15), 0x0F);
  }
}

TEST(App4, CreditLinesColouredAlikeOnBothSidesOfTheDots) {
  struct Credit {
    int row, col;
    std::string label;
  };
  for (const Credit& c : std::vector<Credit>{{11, 32, "Code"}, {12, 32, "ANSi"}, {13, 26, "TextFading"}}) {
    for (std::size_t i = 0; i < c.label.size(); ++i)
      EXPECT_EQ(ch_at(APP4, c.col + static_cast<int>(i), c.row), static_cast<unsigned char>(c.label[i]));
    EXPECT_NE(ch_at(APP4, 42, c.row), ' ') << "a handle from column 42";
    for (int col = 26; col <= 51; ++col) {
      // The line's middle lies between columns 38 and 39, so 26 pairs with 51 and the label's last
      // column, 35, with the handle's first, 42.
      int mirror = 77 - col;
      // Label and handle may differ in length, so a pair with a blank on either side is not
      // compared.
      if (ch_at(APP4, col, c.row) != ' ' && ch_at(APP4, mirror, c.row) != ' ') {
        EXPECT_EQ(attr_at(APP4, col, c.row), attr_at(APP4, mirror, c.row)) << col << " and " << mirror;
      }
    }
  }
  EXPECT_EQ(attr_at(APP4, 26, 13), 0x0F);  // white at the outer end
  // Only the characters must be blank below the credits; their attributes are not checked.
  for (int row = 17; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(ch_at(APP4, col, row), ' ') << col << "," << row;
}

}  // namespace
