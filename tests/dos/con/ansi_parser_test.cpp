// The console driver's parser alone: scripts of bytes in, events out.
#include "platform/dos/con/ansi_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using platform::dos::AnsiParser;

// Writes each event as a word: T(text) C0A P5 B M(final first second count).
struct Recorder {
  // Words are parted by single spaces. While in_text is true the log ends in the ")" of an open
  // T(...) word.
  std::string log;
  bool in_text = false;  // the last event was a text run

  // Clearing in_text here means that text after any other event starts a new T(...) word.
  void word(const std::string& w) {
    log += log.empty() ? w : " " + w;
    in_text = false;
  }
  void text(const std::uint8_t* p, std::size_t n) {
    // Built from pointer and length, so a NUL among the characters stays in the log.
    std::string t(reinterpret_cast<const char*>(p), n);
    if (in_text) {
      // Goes in before the closing parenthesis: "T(ab)" followed by a run "c" becomes "T(abc)".
      log.insert(log.size() - 1, t);  // adjacent runs are one, however the input was split
      return;
    }
    word("T(" + t + ")");
    // Set after word(), which clears it.
    in_text = true;
  }
  void control(std::uint8_t b) {
    char w[8];
    std::snprintf(w, sizeof w, "C%02X", b);
    word(w);
  }
  void begin_sequence() { word("B"); }
  void parameter(std::uint8_t v) {
    // Appended, not "P" + std::string: GCC 12 at -O2 takes that for a memcpy
    // that may overlap (-Wrestrict, a false positive).
    std::string w = "P";
    w += std::to_string(v);
    word(w);
  }
  void sequence(std::uint8_t final_byte, const AnsiParser::Kept& k) {
    char w[40];
    std::snprintf(w, sizeof w, "F%02X(%d,%d/%d)", final_byte, k.first[0], k.first[1], k.count);
    word(w);
  }
};

// Each call has a fresh parser and a single feed, so no state passes from one script to the next.
std::string parse(std::string_view input) {
  AnsiParser parser;
  Recorder r;
  parser.feed(r, reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
  return r.log;
}

struct Script {
  const char* what;
  // A literal converted to a view stops at its first NUL, so the script holding one gives its
  // length, 17, explicitly.
  std::string_view input;
  // Null means the whole input is expected back as one T(...); a C string could not carry the NUL
  // in it.
  const char* events;
};

// Literals are broken after some hex escapes because an escape takes in every hex digit that
// follows: "\x02" joined to "bc" would be one escape. In the quoted string's row the last P0 is
// the empty parameter between the closing quote and p.
const Script kScripts[] = {
    {"characters are one run", "abc", "T(abc)"},
    {"the control bytes acted on", "ab\r\ncd\a\b\t", "T(ab) C0D C0A T(cd) C07 C08 C09"},
    {"other low bytes, NUL included, and high bytes are characters, in a run longer than eight",
     std::string_view("0123\x00\x01\x02\x1f\xdb\xb0\xff"
                      "456789",
                      17),
     nullptr},
    {"a run longer than eight up to a control byte", "abcdefgh\xb0\xb1\xb2ijklmnopqrstuvw\nx",
     "T(abcdefgh\xb0\xb1\xb2ijklmnopqrstuvw) C0A T(x)"},
    {"drawn low bytes before a control byte among the same eight",
     "a\x01\x02"
     "bc\x1e"
     "d\nefgh",
     "T(a\x01\x02"
     "bc\x1e"
     "d) C0A T(efgh)"},
    {"a drawn low byte last of eight, a sequence after", "abcdefg\x05\x1b[m", "T(abcdefg\x05) B P0 F6D(0,0/1)"},
    {"SGR with three parameters", "\x1b[1;33;44m", "B P1 P33 P44 F6D(1,33/2)"},
    {"no parameter is one parameter of 0", "\x1b[m", "B P0 F6D(0,0/1)"},
    {"a value wraps modulo 256", "\x1b[300A", "B P44 F41(44,0/1)"},
    {"= and ? are skipped wherever they stand", "\x1b[=7h\x1b[?7l\x1b[7=h",
     "B P7 F68(7,0/1) B P7 F6C(7,0/1) B P7 F68(7,0/1)"},
    {"each character of a quoted string is a parameter", "\x1b[0;\"ab\"p", "B P0 P97 P98 P0 F70(0,97/2)"},
    {"ESC inside a sequence starts a new one", "\x1b[31\x1b[32m", "B B P32 F6D(32,0/1)"},
    {"ESC inside a quoted string starts a new one", "\x1b[\"a\x1b[K", "B P97 B P0 F4B(0,0/1)"},
    {"ESC and any byte but [ is that byte as text", "\x1bxy", "T(xy)"},
    {"a control byte ends a sequence as its final byte", "\x1b[5\n", "B P5 F0A(5,0/1)"},
    {"an unknown final byte ends it too", "\x1b[2~z", "B P2 F7E(2,0/1) T(z)"},
};

TEST(AnsiParser, ScriptsOfBytesGiveTheirEvents) {
  for (const Script& s : kScripts) {
    std::string expected = s.events != nullptr ? s.events : "T(" + std::string(s.input) + ")";
    EXPECT_EQ(parse(s.input), expected) << s.what;
  }
}

TEST(AnsiParser, ASplitAnywhereGivesTheSameEvents) {
  for (const Script& s : kScripts) {
    // The reference is the parser's own unsplit result, so this test checks only that splitting
    // changes nothing; the one above checks the events themselves.
    std::string whole = parse(s.input);
    // Both ends are included, so an empty feed before and after the script is tried too.
    for (std::size_t cut = 0; cut <= s.input.size(); ++cut) {
      AnsiParser parser;
      Recorder r;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.input.data());
      parser.feed(r, bytes, cut);
      parser.feed(r, bytes + cut, s.input.size() - cut);
      EXPECT_EQ(r.log, whole) << s.what << ", cut at " << cut;
    }
  }
}

// B is told as soon as "[" arrives, so it stays in the log. Without the reset the 3 and the 1
// would join as parameter 31 and m would end the sequence.
TEST(AnsiParser, ResetDropsAnUnfinishedSequence) {
  AnsiParser parser;
  Recorder r;
  parser.feed(r, reinterpret_cast<const std::uint8_t*>("\x1b[3"), 3);
  parser.reset();
  parser.feed(r, reinterpret_cast<const std::uint8_t*>("1mX"), 3);
  EXPECT_EQ(r.log, "B T(1mX)");
}

TEST(AnsiParser, AnyNumberOfParametersKeepsTwoAndTellsEvery) {
  std::string input = "\x1b[";
  for (int i = 0; i < 1000; ++i) input += std::to_string(i % 50) + ";";
  input += "m";
  std::string log = parse(input);
  std::size_t told = 0;
  // Every parameter word follows at least the B, so each has a space before it and none is missed.
  for (std::size_t at = log.find(" P"); at != std::string::npos; at = log.find(" P", at + 1)) ++told;
  EXPECT_EQ(told, 1001u);  // the thousand and the empty one before m
  // The final word has no space inside, so the last space marks its start. It holds the first two
  // values, 0 and 1, and a count that stops at 2.
  EXPECT_EQ(log.substr(log.rfind(' ') + 1), "F6D(0,1/2)");
}

}  // namespace
