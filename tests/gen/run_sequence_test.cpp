// The run from the logo to the credits: what is shown, the two mode resets,
// where each answer is typed, the exit status.
#include <string>
#include <vector>

#include "platform/headless/screen_dump.h"
#include "screens/app2.h"
#include "screens/app4.h"
#include "tests/gen/generator_run.h"

using namespace platform;
using gen_testing::press_through_both_pauses;
using gen_testing::type_answers;

namespace {

bool shows(const machine::VgaText& vga, const ScreenImage& image) {
  for (int i = 0; i < 2000; ++i)
    if (vga.cell(static_cast<std::size_t>(i)) != machine::Cell{image.bytes[2 * i], image.bytes[2 * i + 1]})
      return false;
  return true;
}

using RunSequence = gen_testing::InTemporaryDirectory;

TEST_F(RunSequence, EndsOnTheCreditsWithStatusOneAfterTwoModeResets) {
  TestMachine tm;
  press_through_both_pauses(tm);
  type_answers(tm, {"a", "b", "c", "d", "e", "f"});
  RunResult r = tm.run(zelkgen2::main);
  ASSERT_EQ(r.exit_status, 1);
  EXPECT_EQ(tm.trace.exit_status, 1);
  EXPECT_TRUE(shows(tm.machine.vga, APP4)) << headless::dump_screen(tm.machine.vga);
  EXPECT_EQ(tm.machine.vga.cursor_col(), 0);
  EXPECT_EQ(tm.machine.vga.cursor_row(), 0);
  EXPECT_TRUE(tm.machine.vga.cursor_visible());
  EXPECT_EQ(tm.trace.commands, (std::vector<std::string>{"mode co80", "mode co80"}));
  EXPECT_FALSE(tm.host.keys_left());
}

TEST_F(RunSequence, EachAnswerIsEchoedFromItsFieldsStartOverTheForm) {
  struct Field {
    int col, row;
    const char* typed;
  };
  const std::vector<Field> fields = {{5, 4, "Nyx"},    {42, 4, "Ada Tillman"}, {5, 8, "ANSi"},
                                     {5, 12, "Rusty"}, {48, 12, "555-0199"},   {5, 16, "email"}};
  TestMachine tm;
  press_through_both_pauses(tm);
  // Typed once the form is up, at about 6.6 s, so that each answer is waited for.
  for (std::size_t i = 0; i < fields.size(); ++i) tm.host.type_at(7000 + 100 * i, std::string(fields[i].typed) + "\r");
  // The form as it stands while the last answer is awaited.
  bool form_seen = false, first_wait_checked = false;
  machine::VgaText at_last_field;
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t) {
    if (!first_wait_checked && vga.cursor_visible()) {
      // Waiting for the first answer: the whole form is there, the cursor at
      // the handle's first cell in the normal shape.
      first_wait_checked = true;
      EXPECT_TRUE(shows(vga, APP2)) << headless::dump_screen(vga);
      EXPECT_EQ(vga.cursor_col(), 4);
      EXPECT_EQ(vga.cursor_row(), 3);
      EXPECT_EQ(vga.cursor_shape, machine::kCursorUnderline);
    }
    if (vga.cursor_visible()) {
      form_seen = true;
      at_last_field = vga;  // the last is the wait for the sixth answer
    }
  };
  tm.run(zelkgen2::main);
  ASSERT_TRUE(first_wait_checked);
  ASSERT_TRUE(form_seen);
  EXPECT_EQ(at_last_field.cursor_col(), 4);
  EXPECT_EQ(at_last_field.cursor_row(), 15);
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
    const Field& f = fields[i];
    std::string len(f.typed);
    EXPECT_EQ(headless::text_at(at_last_field, f.col, f.row, static_cast<int>(len.size())), len)
        << headless::dump_screen(at_last_field);
    // The placeholder run goes on after the echo.
    EXPECT_EQ(headless::cell_at(at_last_field, f.col + static_cast<int>(len.size()), f.row).ch, 0xF0);
  }
}

}  // namespace
