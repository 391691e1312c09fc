// The terminal's type before anything is sent: a terminal that cannot move
// its cursor, told by its terminfo entry, and tmux or screen in between.
#include "platform/terminal/terminal_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace platform::terminal;

namespace {

// A compiled entry with `strings` string offsets, cup's (the eleventh) set
// to `cup_offset`, in the legacy or the extended format.
std::string entry(int strings, int cup_offset, bool extended = false) {
  std::string b;
  auto put16 = [&b](int v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
  };
  const std::string names = "test|a terminal";
  put16(extended ? 01036 : 0432);
  put16(static_cast<int>(names.size()) + 1);
  put16(3);  // booleans
  put16(2);  // numbers
  put16(strings);
  put16(8);  // the string table's size
  b += names;
  b += '\0';
  b += std::string(3, '\1');
  if (b.size() % 2 != 0) b += '\0';
  for (int i = 0; i < 2; ++i) extended ? (put16(80), put16(0)) : put16(80);
  for (int i = 0; i < strings; ++i) put16(i == 10 ? cup_offset : 0xFFFF);
  b += std::string("\x1b[%dH\0\0", 8);
  return b;
}

TEST(Terminfo, CursorAddressingIsReadFromEitherFormat) {
  for (bool extended : {false, true}) {
    EXPECT_EQ(terminfo_has_cursor_addressing(entry(12, 0, extended)), true) << extended;
    EXPECT_EQ(terminfo_has_cursor_addressing(entry(12, 0xFFFF, extended)), false) << extended;  // absent
    EXPECT_EQ(terminfo_has_cursor_addressing(entry(12, 0xFFFE, extended)), false) << extended;  // cancelled
    EXPECT_EQ(terminfo_has_cursor_addressing(entry(5, 0, extended)), false) << extended;        // too few strings
  }
}

TEST(Terminfo, BytesThatAreNoEntryTellNothing) {
  EXPECT_EQ(terminfo_has_cursor_addressing(""), std::nullopt);
  EXPECT_EQ(terminfo_has_cursor_addressing("not a terminfo entry at all"), std::nullopt);
  std::string cut = entry(12, 0);
  EXPECT_EQ(terminfo_has_cursor_addressing(cut.substr(0, 40)), std::nullopt);
}

class TerminfoFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zelk_terminfo_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_ / "n");
    std::filesystem::create_directories(dir_ / "77");  // 'w' in hex, as macOS names the folder
    std::ofstream(dir_ / "n" / "nocup", std::ios::binary) << entry(12, 0xFFFF);
    std::ofstream(dir_ / "n" / "nice", std::ios::binary) << entry(12, 0);
    std::ofstream(dir_ / "77" / "wyse-ish", std::ios::binary) << entry(12, 0xFFFF);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::vector<std::string> folders() const { return {dir_.string()}; }
  std::filesystem::path dir_;
};

TEST_F(TerminfoFolder, OnlyATerminalThatCannotMoveItsCursorIsRefused) {
  EXPECT_TRUE(cannot_address_cursor("dumb", {}));
  EXPECT_TRUE(cannot_address_cursor("nocup", folders()));
  EXPECT_TRUE(cannot_address_cursor("wyse-ish", folders()));
  EXPECT_FALSE(cannot_address_cursor("nice", folders()));
  // No entry, or no type at all: the ANSI terminal of today.
  EXPECT_FALSE(cannot_address_cursor("xterm-of-the-future", folders()));
  EXPECT_FALSE(cannot_address_cursor(nullptr, folders()));
  EXPECT_FALSE(cannot_address_cursor("", folders()));
}

TEST_F(TerminfoFolder, ATypeIsNeverAPathOutOfTheFolders) {
  // ../n/nocup would reach an entry that lacks cup from a folder below.
  std::filesystem::create_directories(dir_ / "sub" / ".");
  EXPECT_FALSE(cannot_address_cursor("../n/nocup", {(dir_ / "sub").string()}));
  EXPECT_FALSE(cannot_address_cursor("n/nocup", {dir_.string()}));
}

TEST(Terminfo, TheSystemsOwnEntriesWhereInstalled) {
  std::vector<std::string> system = terminfo_folders(nullptr, nullptr, nullptr);
  bool found = false;
  for (const std::string& f : system) found = found || std::filesystem::exists(f + "/d/dumb");
  if (!found) GTEST_SKIP() << "no terminfo database here";
  EXPECT_TRUE(cannot_address_cursor("dumb", system));
  EXPECT_FALSE(cannot_address_cursor("xterm", system));
  EXPECT_FALSE(cannot_address_cursor("linux", system));
}

TEST(Terminfo, FoldersInTheOrderNcursesSearchesThem) {
  std::vector<std::string> f = terminfo_folders("/mine", "/home/u", "/a::/b");
  ASSERT_GE(f.size(), 4u);
  EXPECT_EQ(f[0], "/mine");
  EXPECT_EQ(f[1], "/home/u/.terminfo");
  EXPECT_EQ(f[2], "/a");
  EXPECT_EQ(f[3], "/etc/terminfo");  // the empty part: the system's
  EXPECT_EQ(f.back(), "/usr/share/terminfo");
}

TEST(Multiplexer, TmuxAndScreenAreSeenByTheirVariablesOrType) {
  EXPECT_TRUE(multiplexer_in_between("xterm-kitty", "/tmp/tmux-0/default,1,0", nullptr));
  EXPECT_TRUE(multiplexer_in_between("xterm", nullptr, "1234.pts-0.host"));
  EXPECT_TRUE(multiplexer_in_between("screen-256color", nullptr, nullptr));
  EXPECT_TRUE(multiplexer_in_between("tmux-256color", nullptr, nullptr));
  EXPECT_FALSE(multiplexer_in_between("xterm-kitty", nullptr, nullptr));
  EXPECT_FALSE(multiplexer_in_between(nullptr, "", ""));
}

}  // namespace
