// gets: DOS buffered input with the caller's buffer as its limit.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/screen_dump.h"
#include "platform/libc/console.h"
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

TEST(Gets, BackspaceEditsAndEscCancelsTheLine) {
  TestMachine tm;
  tm.host.type_at(0, "abx\bc\x1bzy\x7f\x08q\r");
  char buf[25];
  run_body(tm, [&] { libc::gets(buf); });
  EXPECT_STREQ(buf, "q");
  EXPECT_EQ(headless::text_at(tm.machine.vga, 1, 1, 3), "q  ");
}

TEST(Gets, LeftArrowEditsOtherExtendedKeysAreIgnored) {
  TestMachine tm;
  tm.host.type_at(0, "ab");
  tm.host.key_at(0, machine::Key{0, 0x4B});  // Left
  tm.host.key_at(0, machine::Key{0, 0x3B});  // F1
  tm.host.type_at(0, "c\r");
  char buf[25];
  run_body(tm, [&] { libc::gets(buf); });
  EXPECT_STREQ(buf, "ac");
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
      {"esc_takes_the_line", "ab\x1a\x1bxy\r", "xy", "more", "xy  "},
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
      {"ctrl_c_and_ctrl_j_store_nothing", "a\x03\nb\r", "ab", "ab", 0},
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
