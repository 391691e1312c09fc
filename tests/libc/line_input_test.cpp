// gets: DOS buffered input with the caller's buffer as its limit.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/headless_host.h"
#include "platform/headless/screen_dump.h"
#include "platform/libc/console.h"
#include "tests/support/run_body.h"

using namespace platform;
using testing_support::run_body;

namespace {

TEST(Gets, StoresTheLineWithoutItsEndAndEchoesIt) {
  TestMachine tm;
  tm.host.type_at(0, "hello\r");
  char buf[25];
  char* got = nullptr;
  run_body(tm, [&] {
    dos::textcolor(15);
    dos::gotoxy(5, 4);
    got = dos::gets(buf);
  });
  EXPECT_EQ(got, buf);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(text_at(tm.machine.vga, 5, 4, 5), "hello");
  EXPECT_EQ(cell_at(tm.machine.vga, 5, 4).attr, 0x0F);
}

TEST(Gets, BackspaceEditsAndEscCancelsTheLine) {
  TestMachine tm;
  tm.host.type_at(0, "abx\bc\x1bzy\x7f\x08q\r");
  char buf[25];
  run_body(tm, [&] { dos::gets(buf); });
  EXPECT_STREQ(buf, "q");
  EXPECT_EQ(text_at(tm.machine.vga, 1, 1, 3), "q  ");
}

TEST(Gets, LeftArrowEditsOtherExtendedKeysAreIgnored) {
  TestMachine tm;
  tm.host.type_at(0, "ab");
  tm.host.key_at(0, Key{0, 0x4B});  // Left
  tm.host.key_at(0, Key{0, 0x3B});  // F1
  tm.host.type_at(0, "c\r");
  char buf[25];
  run_body(tm, [&] { dos::gets(buf); });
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
  run_body(tm, [&] { dos::gets(field.buf); });
  EXPECT_EQ(std::string(field.buf), std::string(24, 'x'));
  EXPECT_EQ(tm.trace.bells, 6);
  for (char g : field.guard) EXPECT_EQ(g, 'G');
}

TEST(Gets, CtrlZEndsTheInputForGood) {
  TestMachine tm;
  tm.host.type_at(0, "last\x1a");
  tm.host.type_at(10, "more\r");
  char first[25], second[25] = "untouched";
  char* r1 = nullptr;
  char* r2 = second;
  std::uint64_t t_second = 0;
  run_body(tm, [&] {
    r1 = dos::gets(first);
    r2 = dos::gets(second);
    t_second = current_machine().now_us();
  });
  EXPECT_EQ(r1, first);
  EXPECT_STREQ(first, "last");
  EXPECT_EQ(r2, nullptr);
  EXPECT_STREQ(second, "untouched");
  EXPECT_EQ(t_second, 0u) << "the second call must not wait for keys";
}

TEST(Gets, CtrlZOnAnEmptyLineReportsTheEndAndKeepsTheBuffer) {
  TestMachine tm;
  tm.host.type_at(0, "\x1a");
  char buf[25] = "before";
  char* r = buf;
  run_body(tm, [&] { r = dos::gets(buf); });
  EXPECT_EQ(r, nullptr);
  EXPECT_STREQ(buf, "before");
}

TEST(Gets, APendingScanCodeIsReadAsACharacter) {
  // getch took the 0 of an extended key; its scan code (Up, 48h) is the
  // first byte the line input sees.
  TestMachine tm;
  tm.host.key_at(0, Key{0, 0x48});
  tm.host.type_at(0, "i\r");
  char buf[25];
  run_body(tm, [&] {
    dos::getch();
    dos::gets(buf);
  });
  EXPECT_STREQ(buf, "Hi");
}

TEST(Gets, PipedLinesAreDecodedAndBoundedLikeTypedOnes) {
  TestMachine tm;
  tm.host.pipe_lines({"caf\xC3\xA9 \xE2\x96\x91\r", std::string(30, 'y'), "\xF0\x9F\x98\x80ok"});
  char a[25], b[25], c[25], d[25] = "kept";
  char* rd = d;
  run_body(tm, [&] {
    dos::gets(a);
    dos::gets(b);
    dos::gets(c);
    rd = dos::gets(d);
  });
  EXPECT_STREQ(a, "caf\x82 \xB0");  // é and ░ in code page 437, the CR dropped
  EXPECT_EQ(std::strlen(b), 24u);
  EXPECT_STREQ(c, "ok");  // no code page 437 form: dropped
  EXPECT_EQ(rd, nullptr);
  EXPECT_STREQ(d, "kept");
  EXPECT_EQ(tm.trace.bells, 6);
}

}  // namespace
