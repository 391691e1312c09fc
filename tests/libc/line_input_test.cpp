// gets: DOS buffered input with the caller's buffer as its limit.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/screen_dump.h"
#include "platform/libc/console.h"
#include "platform/machine/pc_keyboard.h"
#include "tests/support/run_body.h"
#include "tests/support/test_machine.h"

using namespace platform;
using namespace platform::libc;
using testing_support::run_body;

namespace {

TEST(Gets, StoresTheLineWithoutItsEndAndEchoesIt) {
  TestMachine tm;
  tm.host.type_at(0, "hello\r");
  char buf[25];
  char* got = nullptr;
  run_body(tm, [&] {
    libc::textcolor(15);
    libc::gotoxy(5, 4);
    got = libc::gets(buf);
  });
  EXPECT_EQ(got, buf);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(headless::text_at(tm.machine.vga, 5, 4, 5), "hello");
  EXPECT_EQ(headless::cell_at(tm.machine.vga, 5, 4).attr, 0x0F);
}

// Keys written as a script names them, in braces ({F3}, {Ctrl-Z}, {Enter});
// any other character is the key that types it.
std::vector<machine::Key> keys_of(std::string_view written) {
  std::vector<machine::Key> keys;
  for (std::size_t at = 0; at < written.size(); ++at) {
    std::string_view name = written.substr(at, 1);
    if (written[at] == '{') {
      std::size_t close = written.find('}', at);
      name = written.substr(at + 1, close - at - 1);
      at = close;
    }
    std::optional<machine::Key> k = machine::keystroke_named(name);
    EXPECT_TRUE(k.has_value()) << name;
    if (k) keys.push_back(*k);
  }
  return keys;
}

// DOS's line editor, one line after another into 25-byte buffers: the
// keys of each line, what it stored (nullopt: the call found the end of
// input), and the screen rows its echo left from the row it started on, in
// column 5 (rows trimmed of trailing blanks; the row after them is blank).
// The template is the line typed before: F1 and Right copy one character of
// it, F2 then a character copies up to that character (not looking at the
// one at the template's place), F3 the rest, F4 then a character skips up
// to it, Del skips one; typing moves the place on (Ins stops that) and
// Backspace moves it back; F5 makes the line so far the template and starts
// again below, Esc starts again below with the template kept.
TEST(Gets, TheLineEditorsKeys) {
  const std::string x24(24, 'x');
  struct Line {
    std::string keys;
    std::optional<std::string> stored;
    std::vector<std::string> rows;
  };
  struct {
    const char* name;
    std::vector<Line> lines;
    int bells = 0;
  } cases[] = {
      {"f3_copies_the_first_answer", {{"Nyx{Enter}", "Nyx", {"    Nyx"}}, {"{F3}{Enter}", "Nyx", {"    Nyx"}}}},
      {"f1_and_right_copy_one_typing_replaces_one",
       {{"abcd{Enter}", "abcd", {"    abcd"}}, {"{F1}{Right}x{F1}{Enter}", "abxd", {"    abxd"}}}},
      {"typing_moves_the_template_on",
       {{"hello{Enter}", "hello", {"    hello"}}, {"J{F3}{Enter}", "Jello", {"    Jello"}}}},
      {"ins_keeps_the_templates_place",
       {{"hello{Enter}", "hello", {"    hello"}}, {"{F1}{Ins}ey{F3}{Enter}", "heyello", {"    heyello"}}}},
      {"f2_copies_up_to_a_character",
       {{"one,two{Enter}", "one,two", {"    one,two"}}, {"{F2},{Enter}", "one", {"    one"}}}},
      {"f2_looks_past_the_character_at_the_place",
       {{"abca{Enter}", "abca", {"    abca"}}, {"{F2}a{Enter}", "abc", {"    abc"}}}},
      {"f2_not_found_copies_nothing", {{"abc{Enter}", "abc", {"    abc"}}, {"{F2}zx{Enter}", "x", {"    x"}}}},
      {"f2_then_an_extended_key_is_eaten",
       {{"abc{Enter}", "abc", {"    abc"}}, {"{F2}{F3}{F1}{Enter}", "a", {"    a"}}}},
      {"f4_skips_up_to_a_character",
       {{"one,two{Enter}", "one,two", {"    one,two"}}, {"{F4},{F3}{Enter}", ",two", {"    ,two"}}}},
      {"del_skips_one", {{"abc{Enter}", "abc", {"    abc"}}, {"{Del}{F3}{Enter}", "bc", {"    bc"}}}},
      {"backspace_on_an_empty_line_moves_the_place_back",
       {{"abc{Enter}", "abc", {"    abc"}}, {"{Del}{Backspace}{F3}{Enter}", "abc", {"    abc"}}}},
      {"left_is_backspace_and_takes_the_place_back",
       {{"abcd{Enter}", "abcd", {"    abcd"}}, {"{F3}{Left}{Left}{F1}{Enter}", "abc", {"    abc"}}}},
      {"f3_stops_at_the_bound_without_a_bell",
       {{x24 + "{Enter}", x24, {"    " + x24}},
        {"{Ins}ab{F3}{Enter}", "ab" + x24.substr(2), {"    ab" + x24.substr(2)}}}},
      {"f5_makes_the_line_the_template",
       {{"abc{F5}{F1}X{F3}{Enter}", "aXc", {"    abc@", "    aXc"}}, {"{F3}{Enter}", "aXc", {"    aXc"}}}},
      {"esc_starts_again_below_with_the_template_kept",
       {{"Nyx{Enter}", "Nyx", {"    Nyx"}}, {"ab{Tab}c{Esc}{F3}{Enter}", "Nyx", {"    ab  c\\", "    Nyx"}}}},
      {"f7_stores_a_nul", {{"a{F7}b{Enter}", std::string("a\0b", 3), {"    a^@b"}}}},
      {"ctrl_j_goes_on_below_storing_nothing", {{"ab{Ctrl-J}cd{Enter}", "abcd", {"    ab", "cd"}}}},
      {"ctrl_j_that_starts_a_line_is_dropped", {{"{Ctrl-J}ab{Esc}{Ctrl-J}c{Enter}", "c", {"    ab\\", "    c"}}}},
      {"ctrl_f_is_ignored", {{"a{Ctrl-F}b{Enter}", "ab", {"    ab"}}}},
      {"ctrl_z_fits_after_24_characters",
       {{x24 + "{Ctrl-Z}{Enter}", x24, {"    " + x24 + "^Z"}}, {"more{Enter}", std::nullopt, {}}}},
      {"f6_fits_after_24_characters",
       {{x24 + "y{F6}z{Enter}", x24, {"    " + x24 + "^Z"}}, {"more{Enter}", std::nullopt, {}}},
       2},
      {"f3_copies_a_template_of_24_then_ctrl_z_ends",
       {{x24 + "{Enter}", x24, {"    " + x24}}, {"{F3}{Ctrl-Z}{Enter}", x24, {"    " + x24 + "^Z"}}}},
  };
  for (const auto& c : cases) {
    TestMachine tm;
    for (const Line& line : c.lines)
      for (machine::Key k : keys_of(line.keys)) tm.host.key_at(0, k);
    std::vector<std::string> stored;
    std::vector<bool> ended;
    run_body(tm, [&] {
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        char buf[25];
        std::memset(buf, 'U', sizeof buf);
        libc::gotoxy(5, static_cast<int>(2 + 8 * i));
        char* got = libc::gets(buf);
        ended.push_back(got == nullptr);
        // The bytes up to the zero after the line's length (a stored 00h
        // stays visible).
        const std::size_t n = c.lines[i].stored ? c.lines[i].stored->size() : 0;
        stored.emplace_back(buf, got ? n + 1 : 1);
      }
    });
    ASSERT_EQ(stored.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      const Line& line = c.lines[i];
      EXPECT_EQ(ended[i], !line.stored.has_value()) << c.name << " line " << i;
      if (line.stored) {
        EXPECT_EQ(stored[i], *line.stored + '\0') << c.name << " line " << i;
      }
      const int row = static_cast<int>(2 + 8 * i);
      for (std::size_t r = 0; r <= line.rows.size(); ++r) {
        std::string shown = headless::text_at(tm.machine.vga, 1, row + static_cast<int>(r), 40);
        shown.erase(shown.find_last_not_of(' ') + 1);
        EXPECT_EQ(shown, r < line.rows.size() ? line.rows[r] : "") << c.name << " line " << i << " row " << r;
      }
    }
    EXPECT_EQ(tm.trace.bells, c.bells) << c.name;
  }
}

TEST(Gets, ALineLongerThanTheBufferIsCutAndRingsTheBell) {
  TestMachine tm;
  std::string typed(30, 'x');
  tm.host.type_at(0, typed + "\r");
  struct {
    char buf[25];
    char guard[8];
  } field;
  std::memset(field.guard, 'G', sizeof field.guard);
  run_body(tm, [&] { libc::gets(field.buf); });
  EXPECT_EQ(std::string(field.buf), std::string(24, 'x'));
  EXPECT_EQ(tm.trace.bells, 6);
  for (char g : field.guard) EXPECT_EQ(g, 'G');
}

// Ctrl-Z (or F6) is DOS's end of input, the DOS way: stored and echoed as
// ^Z, editing goes on (Backspace takes it back, Esc the whole line), and only
// Enter ends the line. Then what precedes the 1Ah is the last line, and the
// next call reads nothing and leaves its buffer as it was.
TEST(Gets, CtrlZThenEnterEndsTheInputWithWhatPrecedesIt) {
  struct {
    const char* name;
    std::string typed;  // "\x40" stands for F6, an extended key
    const char* first;  // nullptr: the first call already found the end
    const char* second;
    const char* shown;  // the first line's echo
  } cases[] = {
      {"after_text", "last\x1a\r", "last", nullptr, "last^Z"},
      {"on_an_empty_line", "\x1a\r", nullptr, nullptr, "^Z"},
      {"text_after_it_is_dropped",
       "ab\x1a"
       "cd\r",
       "ab", nullptr, "ab^Zcd"},
      {"backspace_takes_it_back",
       "ab\x1a\b"
       "c\r",
       "abc", "more", "abc "},
      {"esc_takes_the_line", "ab\x1a\x1bxy\r", "xy", "more", "ab^Z\\"},
      {"f6", "ab\x40\r", "ab", nullptr, "ab^Z"},
  };
  for (const auto& c : cases) {
    TestMachine tm;
    for (char ch : c.typed) {
      if (ch == '\x40')
        tm.host.key_at(0, machine::Key{0, 0x40});
      else
        tm.host.type_at(0, std::string(1, ch));
    }
    tm.host.type_at(10, "more\r");
    char first[25] = "kept", second[25] = "kept";
    char *r1 = nullptr, *r2 = nullptr;
    std::uint64_t t_second = 1;
    run_body(tm, [&] {
      r1 = libc::gets(first);
      t_second = dos::current_machine().now_us();
      r2 = libc::gets(second);
    });
    EXPECT_EQ(r1, c.first ? first : nullptr) << c.name;
    EXPECT_STREQ(first, c.first ? c.first : "kept") << c.name;
    EXPECT_EQ(r2, c.second ? second : nullptr) << c.name;
    EXPECT_STREQ(second, c.second ? c.second : "kept") << c.name;
    EXPECT_EQ(t_second, 0u) << c.name << ": the first line ends on the Enter typed with it";
    EXPECT_EQ(headless::text_at(tm.machine.vga, 1, 1, static_cast<int>(std::strlen(c.shown))), c.shown) << c.name;
  }
}

// Without Enter the line is not over: Ctrl-Z alone keeps gets reading.
TEST(Gets, CtrlZWithoutEnterKeepsReading) {
  TestMachine tm;
  tm.host.type_at(0, "ab\x1a");
  tm.host.stop_at_us(5'000'000);
  bool returned = false;
  run_body(tm, [&] {
    char buf[25];
    libc::gets(buf);
    returned = true;
  });
  EXPECT_FALSE(returned);
  EXPECT_EQ(headless::text_at(tm.machine.vga, 1, 1, 4), "ab^Z");
}

TEST(Gets, APendingScanCodeIsReadAsACharacter) {
  // getch took the 0 of an extended key; its scan code (Up, 48h) is the
  // first byte the line input sees.
  TestMachine tm;
  tm.host.key_at(0, machine::Key{0, 0x48});
  tm.host.type_at(0, "i\r");
  char buf[25];
  run_body(tm, [&] {
    libc::getch();
    libc::gets(buf);
  });
  EXPECT_STREQ(buf, "Hi");
}

TEST(Gets, PipedLinesAreDecodedAndBoundedLikeTypedOnes) {
  TestMachine tm;
  tm.pipe_lines({"caf\xC3\xA9 \xE2\x96\x91\r", std::string(30, 'y'), "\xF0\x9F\x98\x80ok"});
  char a[25], b[25], c[25], d[25] = "kept";
  char* rd = d;
  run_body(tm, [&] {
    libc::gets(a);
    libc::gets(b);
    libc::gets(c);
    rd = libc::gets(d);
  });
  EXPECT_STREQ(a, "caf\x82 \xB0");  // é and ░ in code page 437, the CR dropped
  EXPECT_EQ(std::strlen(b), 24u);
  EXPECT_STREQ(c, "ok");  // no code page 437 form: refused with the bell
  EXPECT_EQ(rd, nullptr);
  EXPECT_STREQ(d, "kept");
  EXPECT_EQ(tm.trace.bells, 6 + 1);
}

// A Tab is stored as 09h and echoed as blanks to the next multiple of 8 of
// the screen column; Backspace takes them all back.
TEST(Gets, TabIsStoredAndEchoedToTheNextTabStop) {
  TestMachine tm;
  tm.host.type_at(0, "a\tb\r");
  tm.host.type_at(10, "\t\tx\by\b\bz\r");
  tm.host.type_at(20, "a\t");
  char first[25], second[25], third[25];
  run_body(tm, [&] {
    libc::gotoxy(5, 4);  // 0-based column 4: the next tab stop is 0-based 8
    libc::gets(first);
    libc::gotoxy(5, 6);
    libc::gets(second);
    libc::gotoxy(5, 8);
    libc::gets(third);  // the script ends while it waits after the Tab
  });
  EXPECT_STREQ(first, "a\tb");
  EXPECT_EQ(headless::text_at(tm.machine.vga, 5, 4, 5), "a   b");
  // Two Tabs (to 0-based 8 and 16) and x; Backspace over x, y and one Tab.
  EXPECT_STREQ(second, "\tz");
  EXPECT_EQ(headless::text_at(tm.machine.vga, 5, 6, 14), "    z         ");
  EXPECT_EQ(tm.machine.vga.cursor_col(), 8) << "the cursor waits at the tab stop";
  EXPECT_EQ(tm.machine.vga.cursor_row(), 7);
}

// Other control codes typed with Ctrl are stored and echoed as ^ and their
// letter, two columns that Backspace takes back together; the bound counts
// stored bytes, not columns.
TEST(Gets, CtrlLettersAreStoredAndEchoedAsCaretAndLetter) {
  struct {
    const char* name;
    std::string typed;
    std::string stored, shown;
    int bells;
  } cases[] = {
      {"ctrl_a", "\x01\r", "\x01", "^A", 0},
      {"ctrl_backslash_and_underscore", "\x1c\x1f\r", "\x1c\x1f", "^\\^_", 0},
      {"ctrl_t_and_u_show_their_glyphs", "\x14\x15\r", "\x14\x15", "\x14\x15", 0},
      {"backspace_takes_both_columns", "a\x02\bc\r", "ac", "ac  ", 0},
      // Ctrl-C is no key of the line: the break key (tests/display/wait_cases.txt).
      {"bound_counts_bytes", std::string(30, '\x05') + "\r", std::string(24, '\x05'), "^E^E^E", 6},
  };
  for (const auto& c : cases) {
    TestMachine tm;
    tm.host.type_at(0, c.typed);
    char buf[25];
    run_body(tm, [&] { libc::gets(buf); });
    EXPECT_EQ(std::string(buf), c.stored) << c.name;
    EXPECT_EQ(headless::text_at(tm.machine.vga, 1, 1, static_cast<int>(c.shown.size())), c.shown) << c.name;
    EXPECT_EQ(tm.trace.bells, c.bells) << c.name;
  }
}

// A typed character that no byte stands for (a glyph of a control code, or
// one that code page 437 lacks) rings the bell and stores nothing; it never
// acts as the control key whose code its glyph has.
TEST(Gets, RefusedCharactersRingTheBellAndStoreNothing) {
  struct {
    const char* name;
    const char* typed;
    std::string stored;
    int bells;
  } cases[] = {
      {"heart_is_not_ctrl_c", "I draw \u2665 art\r", "I draw  art", 1},
      {"note_is_not_enter", "A\u266AB\r", "AB", 1},
      {"arrow_is_not_esc", "ab\u2190c\r", "abc", 1},
      {"arrow_is_not_ctrl_z", "ab\u2192c\r", "abc", 1},
      {"house_is_not_backspace", "ab\u2302c\r", "abc", 1},
      {"no_code_page_437_form", "\u65E5\U0001F600x\r", "x", 2},
      {"accents_are_stored", "\u00E9\u00FC\u00DC\u2591\r", "\x82\x81\x9A\xB0", 0},
  };
  for (const auto& c : cases) {
    TestMachine tm;
    tm.host.type_utf8_at(0, c.typed);
    char buf[25];
    char* got = nullptr;
    run_body(tm, [&] { got = libc::gets(buf); });
    ASSERT_EQ(got, buf) << c.name;
    EXPECT_EQ(std::string(buf), c.stored) << c.name;
    EXPECT_EQ(tm.trace.bells, c.bells) << c.name;
  }
}

// A refused character alone is answered as it is typed, not when the next
// key comes.
TEST(Gets, ARefusedCharacterIsAnsweredWhenTyped) {
  TestMachine tm;
  tm.host.type_utf8_at(0, "\u2665");
  char buf[25];
  RunResult r = run_body(tm, [&] { libc::gets(buf); });
  EXPECT_TRUE(r.script_ended);
  EXPECT_EQ(tm.trace.bells, 1);
}

// Elsewhere a refused character is dropped: getch never returns it and
// kbhit does not report it.
TEST(Keys, ARefusedCharacterIsNoKey) {
  TestMachine tm;
  tm.host.type_utf8_at(0, "\u2665");
  tm.host.type_utf8_at(10, "\u2665q");
  int hit = -1, key = -1;
  run_body(tm, [&] {
    hit = libc::kbhit();
    key = libc::getch();
  });
  EXPECT_EQ(hit, 0);
  EXPECT_EQ(key, 'q');
  EXPECT_EQ(tm.trace.bells, 0);
}

}  // namespace
