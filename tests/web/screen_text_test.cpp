// What a screen reader is given of the pages' screens: the rows' text as
// Unicode, and what the guides of the two programs find on their real
// screens (the viewer's selected entry, the generator's question and the
// answer typed), run on the headless machine; what is sent and said as the
// screen changes.
#include "platform/web/worker/screen_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gen/zelkgen2.h"
#include "tests/gen/generator_run.h"
#include "tests/support/test_machine.h"
#include "tests/view/viewer_fixture.h"
#include "view/zelkview.h"
#include "web/screen_guides.h"

using namespace platform;
using platform::machine::Key;
using platform::web::focus_of;
using platform::web::row_text;
using platform::web::ScreenFocus;
using platform::web::ScreenReaderFeed;
using viewer_test::kDown;
using viewer_test::kEnter;
using viewer_test::kEsc;
using viewer_test::kRight;
using viewer_test::kSpace;

namespace {

// The viewer's screen after `keys`, 200 ms apart, and three seconds more.
machine::VgaText viewer_screen(const std::vector<Key>& keys) {
  TestMachine tm;
  std::uint64_t t = 100;
  for (const Key& k : keys) tm.host.key_at(t += 200, k);
  tm.host.stop_at(t + 3000);
  tm.run(zelkview::main);
  return tm.machine.vga;
}

TEST(RowText, EachCellsGlyphAsUtf8WithoutTheBlanksAtTheEnd) {
  machine::VgaText vga;
  const std::uint8_t cells[] = {'A', 0x01, 0x00, 0xDB, 0x82, 0xFE, ' ', 0xFF};
  for (int c = 0; c < 8; ++c) vga.at(c, 3).ch = cells[c];
  EXPECT_EQ(row_text(vga, 3), "A\u263A \u2588\u00E9\u25A0");
  EXPECT_EQ(row_text(vga, 4), "");
}

struct ViewerCase {
  const char* name;
  std::vector<Key> keys;
  ScreenFocus focus;
  friend void PrintTo(const ViewerCase& c, std::ostream* os) { *os << c.name; }
};

class ViewerScreens : public testing::TestWithParam<ViewerCase> {};

TEST_P(ViewerScreens, TellTheSelectedEntryOnTheMenuOnly) {
  EXPECT_EQ(focus_of(web_pages::zelkview_guide(), viewer_screen(GetParam().keys)), GetParam().focus);
}

INSTANTIATE_TEST_SUITE_P(Viewer, ViewerScreens,
                         testing::Values(ViewerCase{"title", {}, {}},
                                         ViewerCase{"menu", {kSpace}, {"KA-01.ANS karst, 1 of 26", ""}},
                                         ViewerCase{"down", {kSpace, kDown}, {"KA-02.ANS karst, 2 of 26", ""}},
                                         ViewerCase{"last",
                                                    {kSpace, kRight, kDown, kDown, kDown, kDown, kDown, kDown, kDown,
                                                     kDown, kDown, kDown, kDown, kDown, kDown},
                                                    {"NE-02.ANS nebbia, 26 of 26", ""}},
                                         ViewerCase{"piece", {kSpace, kEnter}, {}}),
                         [](const testing::TestParamInfo<ViewerCase>& info) { return std::string(info.param.name); });

struct FormCase {
  const char* name;
  std::vector<std::string> typed;  // after the two pauses, 100 ms apart; "\x1b" is Esc
  ScreenFocus focus;
  friend void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }
};

class FormScreens : public gen_testing::InTemporaryDirectory, public testing::WithParamInterface<FormCase> {};

TEST_P(FormScreens, TellTheQuestionAskedAndTheAnswerTypedSoFar) {
  TestMachine tm;
  gen_testing::press_through_both_pauses(tm);
  std::uint64_t t = 3100;
  for (const std::string& s : GetParam().typed) {
    if (s == "\x1b")
      tm.host.key_at(t, kEsc);
    else
      tm.host.type_at(t, s);
    t += 100;
  }
  tm.host.stop_at(t + 7000);  // past the title's pause (about 6.6 s), where typed keys wait
  tm.run(zelkgen2::main);
  EXPECT_EQ(focus_of(web_pages::zelkgen2_guide(), tm.machine.vga), GetParam().focus);
}

INSTANTIATE_TEST_SUITE_P(
    Generator, FormScreens,
    testing::Values(FormCase{"form_shown", {}, {"Handle:", ""}}, FormCase{"handle", {"Nyx"}, {"Handle:", "Nyx"}},
                    FormCase{"real_name", {"Nyx\r"}, {"Real Name:", ""}},
                    FormCase{"after_esc", {"Nyx", "\x1b", "Ny"}, {"Handle:", "Ny"}},
                    FormCase{"board",
                             {"Nyx\r", "Ada\r", "ANSi\r", "The Rusty"},
                             {"Do Ya Have A Board? If Yes, Enter Name:", "The Rusty"}},
                    FormCase{"number", {"Nyx\r", "Ada\r", "ANSi\r", "BBS\r", "555"}, {"Board / Modem Number:", "555"}},
                    FormCase{"reach",
                             {"Nyx\r", "Ada\r", "ANSi\r", "BBS\r", "555\r", "mail"},
                             {"Where Can You Be Reached? [Boards, Voice #]", "mail"}},
                    FormCase{"credits", {"Nyx\r", "Ada\r", "ANSi\r", "BBS\r", "555\r", "mail\r"}, {}}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// The viewer's title and menu as fed to the page: every row's text at first,
// then only the rows whose text changed, and words only when the entry
// changed.
TEST(Feed, SendsTheRowsThatChangedAndSaysWhatChanged) {
  machine::VgaText title = viewer_screen({}), menu = viewer_screen({kSpace}), down = viewer_screen({kSpace, kDown});
  ScreenReaderFeed feed(web_pages::zelkview_guide());
  ScreenReaderFeed::Update u = feed.update(title, {});
  EXPECT_EQ(u.first, 0);
  std::string all;
  for (int r = 0; r < u.end; ++r) {
    // Appended, not "\n" + std::string: GCC 12 at -O2 takes that for a
    // memcpy that may overlap (-Wrestrict, a false positive).
    if (r) all += '\n';
    all += row_text(title, r);
  }
  EXPECT_EQ(u.lines, all);
  EXPECT_FALSE(u.say) << *u.say;

  u = feed.update(menu, {});
  EXPECT_EQ(u.say, "KA-01.ANS karst, 1 of 26");
  // The marker moves by its colour alone: no row's text changed, though
  // every row may differ; the new entry is said.
  u = feed.update(down, {});
  EXPECT_EQ(u.end, u.first) << u.lines;
  EXPECT_EQ(u.say, "KA-02.ANS karst, 2 of 26");
  // The clock's second: its row's text, nothing said.
  machine::VgaText tick = down;
  tick.at(8, 0).ch = tick.at(8, 0).ch == '1' ? '2' : '1';
  u = feed.update(tick, {0, 1});
  EXPECT_EQ(u.first, 0);
  EXPECT_EQ(u.end, 1);
  EXPECT_EQ(u.lines, row_text(tick, 0));
  EXPECT_FALSE(u.say);
  // Nothing changed: nothing sent.
  u = feed.update(tick, {});
  EXPECT_EQ(u.end, u.first);
  EXPECT_FALSE(u.say);
}

TEST(Feed, SaysTheQuestionWithTheAnswerWhenAskedThenTheAnswerAlone) {
  machine::VgaText form;
  const std::string question = "Handle:";
  for (std::size_t i = 0; i < question.size(); ++i) form.at(3 + static_cast<int>(i), 1).ch = question[i];
  form.move_cursor(4, 3);
  ScreenReaderFeed feed(web_pages::zelkgen2_guide());
  EXPECT_EQ(feed.update(form, {}).say, "Handle:");
  form.at(4, 3).ch = 'N';
  form.move_cursor(5, 3);
  EXPECT_EQ(feed.update(form, {}).say, "N");
  form.at(4, 3).ch = ' ';
  form.move_cursor(4, 3);
  EXPECT_EQ(feed.update(form, {}).say, "");
  form.cursor_shape = machine::kCursorHidden;  // off the form
  EXPECT_EQ(feed.update(form, {}).say, "");
}

}  // namespace
