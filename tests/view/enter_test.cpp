// Enter on a slot: the piece typed by the interpreter, the press prompt over
// it, and the menu back with the marker on the same slot. Each test runs in
// a fresh directory of its own, holding only the art files it writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "screens/menu.h"
#include "tests/support/temporary_directory.h"
#include "viewer_fixture.h"

using namespace platform;
using namespace viewer_test;

namespace {

using InArtDirectory = platform::testing_support::InTemporaryDirectory;

// Keys from the menu's first slot to `s`.
std::vector<Key> path_to(Slot s) {
  std::vector<Key> keys;
  if (s.col == 42) keys.push_back(kRight);
  for (int row = 10; row < s.row; ++row) keys.push_back(kDown);
  return keys;
}

void schedule(TestMachine& tm, const std::vector<Key>& keys, std::uint64_t from_ms = 100) {
  for (std::size_t i = 0; i < keys.size(); ++i) tm.host.key_at(from_ms + 200 * i, keys[i]);
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const char* const kSlotFiles[26] = {
    "KA-01.ANS", "KA-02.ANS", "KA-03.ANS", "KA-04.ANS", "KA-05.ANS", "KA-06.ANS", "KA-07.ANS", "KA-08.ANS", "KA-09.ANS",
    "KA-10.ANS", "KA-11.ANS", "KA-12.ANS", "KA-13.ANS", "KA-14.ANS", "KA-15.ANS", "LU-01.ANS", "LU-02.ANS", "LU-03.ANS",
    "LU-04.ANS", "LU-05.ANS", "LU-06.ANS", "MO-01.ANS", "MO-02.ANS", "MO-03.ANS", "NE-01.ANS", "NE-02.ANS"};

class EverySlot : public InArtDirectory, public testing::WithParamInterface<int> {};

TEST_P(EverySlot, EnterTypesThatSlotsFileOnceThenTheMenuComesBack) {
  int i = GetParam();
  Slot slot = all_slots()[static_cast<std::size_t>(i)];
  std::string file = kSlotFiles[i];
  write_file(file, "piece " + file + "\r\n");
  // The title's key, the way to the slot, Enter; the prompt's key later.
  TestMachine tm;
  schedule(tm, std::vector<Key>{kSpace} + path_to(slot) + std::vector<Key>{kEnter});
  tm.host.key_at(20000, kSpace);
  // What the screen shows while the prompt waits for its key.
  std::string at_prompt, prompt_attrs, piece;
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t_us) {
    // The title has the same prompt; the view's comes later.
    if (t_us > 0 && at_prompt.empty() && headless::text_at(vga, 30, 25, 23) == "Press ENTER To Continue") {
      at_prompt = headless::text_at(vga, 30, 25, 23);
      prompt_attrs = attrs_at(vga, 30, 25, 23);
      piece = headless::text_at(vga, 1, 1, 16);
    }
  };
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  EXPECT_EQ(tm.trace.commands, std::vector<std::string>{"TYPE " + file});
  EXPECT_EQ(piece, "piece " + file + ' ');
  EXPECT_EQ(at_prompt, "Press ENTER To Continue");
  EXPECT_EQ(prompt_attrs, std::string("0F 0F 0F 0F 07 07 07 07 ") + "08 08 08 08 08 08 08 08 08 08 08 08 08 08 08");
  expect_marker_at(tm.machine.vga, slot);
  EXPECT_TRUE(differences(tm.machine.vga, MENU, 2, 25, true).empty()) << headless::dump_screen(tm.machine.vga);
  // The next pass wrote the clock and the date again.
  EXPECT_EQ(headless::text_at(tm.machine.vga, 2, 1, 8), " 9:05:27");
  EXPECT_EQ(headless::text_at(tm.machine.vga, 13, 1, 8), "1/5/1995");
}

INSTANTIATE_TEST_SUITE_P(Slots, EverySlot, testing::Range(0, 26), [](const testing::TestParamInfo<int>& info) {
  std::string name = kSlotFiles[info.param];
  return name.substr(0, 2) + name.substr(3, 2);
});

using Viewing = InArtDirectory;

TEST_F(Viewing, AMissingFileShowsTheInterpretersMessageThenThePrompt) {
  TestMachine tm;
  schedule(tm, {kSpace, kDown, kEnter});
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);  // waiting at the prompt
  const machine::VgaText& vga = tm.machine.vga;
  // The interpreter's own words, near the top of the cleared screen.
  bool shown = false;
  for (int row = 1; row <= 3; ++row) shown |= headless::text_at(vga, 1, row, 26) == "File not found - KA-02.ANS";
  EXPECT_TRUE(shown) << headless::dump_screen(vga);
  EXPECT_EQ(headless::text_at(vga, 30, 25, 23), "Press ENTER To Continue");
  // The rest of the screen was cleared in the menu's colours.
  EXPECT_EQ(headless::cell_at(vga, 40, 12), (machine::Cell{' ', 0x0F}));
  EXPECT_EQ(headless::text_at(vga, 1, 25, 29), std::string(29, ' '));
}

TEST_F(Viewing, AMissingFileStillReturnsToTheMenu) {
  TestMachine tm;
  schedule(tm, {kSpace, kDown, kEnter, kSpace});
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  expect_marker_at(tm.machine.vga, {14, 11});
  EXPECT_TRUE(differences(tm.machine.vga, MENU, 2, 25, true).empty());
}

// Changes the driver's colours, draws, and leaves them changed at its end.
const char kColourfulPiece[] = "HELLO\r\n\x1b[1;33;44mblue\x1b[5;31;42m\x1b[2Jgreen";

TEST_F(Viewing, ColoursAnArtFileLeavesChangedDoNotReachThePromptOrTheMarker) {
  write_file("KA-01.ANS", kColourfulPiece);
  TestMachine tm;
  schedule(tm, {kSpace, kEnter});
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  EXPECT_EQ(attrs_at(tm.machine.vga, 30, 25, 23),
            std::string("0F 0F 0F 0F 07 07 07 07 ") + "08 08 08 08 08 08 08 08 08 08 08 08 08 08 08");

  TestMachine again;
  schedule(again, {kSpace, kEnter, kSpace});
  r = again.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  expect_marker_at(again.machine.vga, {14, 10});
  EXPECT_EQ(attrs_at(again.machine.vga, 2, 1, 8), "07 07 07 07 07 07 07 07");
  // A marker move after the view is drawn in the viewer's colours too.
  TestMachine moved;
  schedule(moved, {kSpace, kEnter, kSpace, kDown});
  moved.run(zelkview::main);
  expect_marker_at(moved.machine.vga, {14, 11});
}

TEST_F(Viewing, APieceTallerThanTheScreenScrollsAndThePromptTakesTheLastRow) {
  std::string art;
  char line[16];
  for (int i = 1; i <= 30; ++i) {
    std::snprintf(line, sizeof line, "line %02d\r\n", i);
    art += line;
  }
  write_file("NE-02.ANS", art + "\x1a" + "SAUCE00 never shown");
  TestMachine tm;
  schedule(tm, std::vector<Key>{kSpace} + path_to({42, 22}) + std::vector<Key>{kEnter});
  RunResult r = tm.run(zelkview::main);
  ASSERT_TRUE(r.script_ended);
  const machine::VgaText& vga = tm.machine.vga;
  EXPECT_EQ(headless::text_at(vga, 1, 1, 7), "line 07") << headless::dump_screen(vga);
  EXPECT_EQ(headless::text_at(vga, 1, 24, 7), "line 30");
  EXPECT_EQ(headless::text_at(vga, 30, 25, 23), "Press ENTER To Continue");
}

struct PromptKeyCase {
  const char* name;
  Key key;
  Slot marker;         // once the menu is back
  bool quits = false;  // PgDn ends the prompt and then the viewer
  friend void PrintTo(const PromptKeyCase& c, std::ostream* os) { *os << c.name; }
};

class KeyAtThePrompt : public InArtDirectory, public testing::WithParamInterface<PromptKeyCase> {};

TEST_P(KeyAtThePrompt, EndsOnlyThePromptUnlessItsScanCodeIsACommand) {
  write_file("KA-01.ANS", "art\r\n");
  TestMachine tm;
  schedule(tm, {kSpace, kEnter, GetParam().key});
  RunResult r = tm.run(zelkview::main);
  if (GetParam().quits) {
    ASSERT_TRUE(r.exit_status.has_value());
    EXPECT_EQ(*r.exit_status, 0);
    EXPECT_EQ(tm.trace.commands, (std::vector<std::string>{"TYPE KA-01.ANS", "MODE CO80"}));
    return;
  }
  ASSERT_TRUE(r.script_ended) << "the viewer left on " << GetParam().name;
  EXPECT_EQ(tm.trace.commands, std::vector<std::string>{"TYPE KA-01.ANS"});
  expect_marker_at(tm.machine.vga, GetParam().marker);
  EXPECT_TRUE(differences(tm.machine.vga, MENU, 2, 25, true).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyAtThePrompt,
    testing::Values(PromptKeyCase{"Esc", kEsc, {14, 10}}, PromptKeyCase{"UpperQ", typed('Q'), {14, 10}},
                    PromptKeyCase{"LowerQ", typed('q'), {14, 10}}, PromptKeyCase{"Enter", kEnter, {14, 10}},
                    PromptKeyCase{"DownArrow", kDown, {14, 11}}, PromptKeyCase{"RightArrow", kRight, {42, 10}},
                    PromptKeyCase{"PgDn", kPgDn, {14, 10}, true}),
    [](const testing::TestParamInfo<PromptKeyCase>& info) { return info.param.name; });

}  // namespace
