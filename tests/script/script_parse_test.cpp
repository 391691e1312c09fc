// Reading a script: the steps and their virtual times, and every mistake told
// with its line before anything runs.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/script/script.h"
#include "tests/support/temporary_directory.h"

using namespace platform;
using namespace platform::script;

namespace {

// Feeds script text to the parser and checks what comes back: either steps stamped with virtual
// microseconds, or an error with its line and message. No program runs here, since parse works on
// the text and the test's folder alone. Tests that expect a mistake compare the error's fields, or
// the whole line that describe makes of it.
class ScriptParse : public testing_support::InTemporaryDirectory {
 protected:
  // The folder given to parse is the one file names are resolved against, so a snap or record in a
  // test's script is checked inside the temporary directory.
  Parsed parse_text(const std::string& text) {
    std::istringstream in(text);
    return parse(in, dir().string());
  }
};

TEST_F(ScriptParse, StepsComeAtTheirVirtualTimes) {
  Parsed p = parse_text(
      "# a comment\n"
      "\n"
      "wait 1.5\n"
      "key Enter Alt-F1 ctrl-c q\n"
      "  wait .25\r\n"
      "type Hé 1\n"
      "snap a.PNG\n"
      "record b.gif 2\n"
      "snap c.txt\n");
  ASSERT_FALSE(p.error) << p.error->message;
  const std::vector<Step>& s = p.script.steps;
  ASSERT_EQ(s.size(), 5u);
  EXPECT_EQ(s[0].kind, Step::Kind::keys);
  EXPECT_EQ(s[0].at_us, 1'500'000u);
  // Each key is a character and a scan code. Alt-F1 has no character, so its first half is 0, and
  // ctrl-c shows that key names may be in lower case.
  EXPECT_EQ(s[0].keys, (std::vector<machine::Key>{{0x0D, 0x1C}, {0x00, 0x68}, {0x03, 0x2E}, {'q', 0x10}}));
  EXPECT_EQ(s[1].at_us, 1'750'000u);
  // The two UTF-8 bytes of é become the one code page 437 byte 0x82, with scan code 0.
  EXPECT_EQ(s[1].keys, (std::vector<machine::Key>{{'H', 0x23}, {0x82, 0}, {' ', 0x39}, {'1', 0x02}}));
  EXPECT_EQ(s[2].kind, Step::Kind::snap_png);
  EXPECT_EQ(s[2].line, 7);
  EXPECT_EQ(s[3].kind, Step::Kind::record);
  EXPECT_EQ(s[3].length_us, 2'000'000u);
  EXPECT_EQ(s[3].full_path, (dir() / "b.gif").string());
  EXPECT_EQ(s[4].kind, Step::Kind::snap_txt);
  // The waits give 1.5 + 0.25 = 1.75 s, and the 2 s recording moves the next step to 3.75 s.
  EXPECT_EQ(s[4].at_us, 3'750'000u) << "record lets its time pass";
  EXPECT_EQ(p.script.end_us, 3'750'000u);
}

TEST_F(ScriptParse, AByteOrderMarkAndWindowsLineEndsAreRead) {
  // A mark left in place would make the first command unknown, and a carriage return left in place
  // would spoil the name Esc.
  Parsed p = parse_text("\xEF\xBB\xBFwait 2\r\nkey Esc\r\n");
  ASSERT_FALSE(p.error) << p.error->message;
  ASSERT_EQ(p.script.steps.size(), 1u);
  EXPECT_EQ(p.script.steps[0].at_us, 2'000'000u);
  EXPECT_EQ(p.script.steps[0].keys, (std::vector<machine::Key>{{0x1B, 0x01}}));
}

TEST_F(ScriptParse, LinesAtOneMomentKeepTheirOrder) {
  // A snap before keys shows the screen before them; one after, what they did.
  Parsed p = parse_text("wait 1\nsnap a.txt\nkey a\nkey b\nsnap b.txt\nkey c\nwait 1\nkey d\n");
  ASSERT_FALSE(p.error);
  std::vector<std::uint64_t> at;
  for (const Step& s : p.script.steps) at.push_back(s.at_us);
  // Keys after a snap move one microsecond on, while a snap after keys shares their time. These
  // microseconds don't add to later waits: key d is at 2'000'000 exactly.
  EXPECT_EQ(at, (std::vector<std::uint64_t>{1'000'000, 1'000'001, 1'000'001, 1'000'001, 1'000'002, 2'000'000}));
}

TEST_F(ScriptParse, MistakesAreToldWithTheirLine) {
  std::filesystem::create_directory(dir() / "folder");
  struct Case {
    std::string script;
    int line;
    const char* says;
  };
  const Case cases[] = {
      {"wait 1\njump 3\n", 2, "unknown command 'jump'"},
      {"key Enter Foo\n", 1, "unknown key name 'Foo'"},
      {"key\n", 1, "key needs the names of keys"},
      {"key Ctrl-1\n", 1, "gives no keystroke"},
      {"wait -1\n", 1, "wait -1: not a number of seconds"},
      {"wait 1e300\n", 1, "wait 1e300: not a number of seconds"},
      {"wait 90000\n", 1, "not a number of seconds up to a day"},
      {"wait 86400\nwait 1\n", 2, "past a day of virtual time"},
      {"wait\n", 1, "wait needs a number"},
      {"wait 1.2.3\n", 1, "not a number of seconds"},
      {"type €\n", 1, "'€' is not a character of code page 437"},
      {"type \xC3\n", 1, "not UTF-8"},
      {"type\n", 1, "type needs text"},
      {"snap missing/a.png\n", 1, "cannot write missing/a.png: no folder"},
      {"snap folder\n", 1, "snap writes a .png picture or a .txt text"},
      {"snap a.bmp\n", 1, "not a.bmp"},
      {"snap\n", 1, "snap needs a file name"},
      {"record a.bmp 2\n", 1, "record writes a .gif, .apng or .png, not a.bmp"},
      {"record a.gif 0\n", 1, "above 0 and up to 600"},
      {"record a.gif 601\n", 1, "above 0 and up to 600"},
      {"record a.gif\n", 1, "needs a file name (.gif, .apng or .png) and seconds"},
      {std::string("wait 1\nkey a\0b\n", 15), 2, "NUL byte"},
      {"wait 1\n" + std::string(1 << 20, 'x') + "\n", 2, "longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    Parsed p = parse_text(c.script);
    ASSERT_TRUE(p.error) << c.says;
    EXPECT_EQ(p.error->line, c.line) << c.says;
    EXPECT_NE(p.error->message.find(c.says), std::string::npos) << p.error->message;
  }
  // The .png ending gets this name past the check on endings, which stopped plain "folder" above.
  std::filesystem::create_directory(dir() / "folder.png");
  Parsed p = parse_text("snap folder.png\n");
  ASSERT_TRUE(p.error);
  EXPECT_NE(p.error->message.find("it is a folder"), std::string::npos) << p.error->message;
}

TEST_F(ScriptParse, AScriptTooLongToReadIsRefusedWhole) {
  // Every line is valid, so only the size can be at fault.
  std::string script;
  while (script.size() <= kMaxScriptBytes) script += "key a\n";
  Parsed p = parse_text(script);
  ASSERT_TRUE(p.error);
  EXPECT_EQ(p.error->line, 0);
  EXPECT_EQ(describe(*p.error, "zelkview"), "zelkview: the script is longer than 4 MiB");
}

TEST_F(ScriptParse, DescribeNamesTheProgramAndLine) {
  EXPECT_EQ(describe(Error{7, "unknown command 'x'"}, "zelkgen2"), "zelkgen2: script line 7: unknown command 'x'");
}

// What a script line quotes reaches the terminal with no control in it: a
// command or a key name of escapes is spelt out, a letter past ASCII shows as
// it is in the tests' UTF-8 locale, a byte that is no UTF-8 as '?'.
TEST_F(ScriptParse, AMistakeQuotesTheScriptWithoutAControl) {
  struct Case {
    const char* script;
    const char* told;
  };
  // U+202E is valid UTF-8 but reverses the direction of the text after it, so it is spelt out by
  // its code point.
  for (const Case& c :
       {Case{"\x1b]0;PWNED\x07\x1b[2J\n", "unknown command '^[]0;PWNED^G^[[2J' (wait, key, type, snap, record)"},
        Case{"key Caf\xc3\xa9\x9b\n", "unknown key name 'Caf\xc3\xa9?'"},
        Case{"snap a\xe2\x80\xae.gif\n", "snap writes a .png picture or a .txt text, not a[U+202E].gif"}}) {
    Parsed p = parse_text(c.script);
    ASSERT_TRUE(p.error) << c.script;
    EXPECT_EQ(describe(*p.error, "zelkview"), std::string("zelkview: script line 1: ") + c.told);
  }
}

}  // namespace
