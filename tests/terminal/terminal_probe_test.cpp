// The terminal's answers to the start's queries: read by the input decoder as
// reports however they are cut and whatever is typed around them, never as
// keys, and summed up into what the terminal can do.
#include "platform/terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/input_decoder.h"

using platform::machine::Key;
using namespace platform::terminal;

namespace {

using Kind = TerminalReport::Kind;

// What one run of the decoder gave: keys and reports in two separate lists, so a test can show
// that an answer's bytes went to one and left nothing in the other.
struct Decoded {
  std::vector<Key> keys;
  std::vector<TerminalReport> reports;
};

// The bytes fed in the pieces given, all at time 0, then settled.
Decoded decode(const std::vector<std::string>& pieces, std::uint64_t settle_at = kReplyGapMicros) {
  // A new decoder for each call, so no half-read sequence is carried from one cut to the next.
  InputDecoder d;
  Decoded out;
  for (const std::string& piece : pieces)
    d.feed(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size(), 0, out.keys);
  // All bytes came in at time 0, so settle_at is also the length of the silence after them.
  // Without this call a sequence still open at the end would stay pending and be missing from both
  // lists.
  d.expire(settle_at, out.keys);
  out.reports = d.take_reports();
  return out;
}

// Only the first count entries of the report's params are filled by the answer, so only they are
// compared. Iterators do not convert to int, so the braces pick vector's range constructor, not a
// list of two numbers.
std::vector<int> params(const TerminalReport& r) { return {r.params.begin(), r.params.begin() + r.count}; }

struct Answer {
  const char* name;
  std::string bytes;
  Kind kind;
  std::vector<int> params;
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw
// members, whose bytes hold escape sequences.
void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

class Answers : public ::testing::TestWithParam<Answer> {};

// Typed keys on both sides of the answer, the answer cut at every byte.
TEST_P(Answers, AreReportsAndNeverKeysHoweverTheyAreCut) {
  const Answer& a = GetParam();
  const std::string bytes = "a" + a.bytes + "b";
  // Both ends count: cut 0 and cut size() feed one empty piece, which must change nothing. The
  // cursor position answer has 6 bytes, 8 with the typed keys, so it is tried at 9 cuts.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    Decoded d = decode({bytes.substr(0, cut), bytes.substr(cut)});
    // Fatal, since the lines below index both keys.
    ASSERT_EQ(d.keys.size(), 2u) << "cut at " << cut;
    EXPECT_EQ(d.keys[0].ascii, 'a');
    EXPECT_EQ(d.keys[1].ascii, 'b');
    ASSERT_EQ(d.reports.size(), 1u) << "cut at " << cut;
    EXPECT_EQ(d.reports[0].kind, a.kind);
    EXPECT_EQ(params(d.reports[0]), a.params);
    EXPECT_EQ(d.reports[0].text, a.text);
  }
  // And one byte at a time.
  std::vector<std::string> bytewise;
  // emplace_back(1, c) builds a string of one character c.
  for (char c : bytes) bytewise.emplace_back(1, c);
  Decoded d = decode(bytewise);
  EXPECT_EQ(d.keys.size(), 2u);
  EXPECT_EQ(d.reports.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Answers,
    ::testing::Values(Answer{"kitty_attributes", "\x1b[?62;c", Kind::device_attributes, {62, 0}, ""},
                      Answer{"xterm_vt340_attributes",
                             "\x1b[?63;1;2;3;4;6;9;15;16;18;21;22;28;29c",
                             Kind::device_attributes,
                             {63, 1, 2, 3, 4, 6, 9, 15, 16, 18, 21, 22, 28, 29},
                             ""},
                      Answer{"graphics_ok", "\x1b_Gi=31;OK\x1b\\", Kind::graphics, {}, "i=31;OK"},
                      Answer{"graphics_error",
                             "\x1b_Gi=31;ENOTSUPPORTED:no images here\x1b\\",
                             Kind::graphics,
                             {},
                             "i=31;ENOTSUPPORTED:no images here"},
                      Answer{"graphics_ended_by_bel", "\x1b_Gi=31;OK\x07", Kind::graphics, {}, "i=31;OK"},
                      Answer{"cursor_position", "\x1b[2;3R", Kind::cursor_position, {2, 3}, ""},
                      Answer{"text_area", "\x1b[4;400;720t", Kind::text_area_pixels, {4, 400, 720}, ""},
                      Answer{"cell", "\x1b[6;16;9t", Kind::cell_pixels, {6, 16, 9}, ""},
                      Answer{
                          "xterm_graphics_limit", "\x1b[?2;0;1000;910S", Kind::graphics_limit, {2, 0, 1000, 910}, ""}),
    [](const ::testing::TestParamInfo<Answer>& info) { return info.param.name; });

// ESC [ 1 ; 2 R can mean row 1, column 2 or F3 with Shift (modifier 2). The bytes are the same, so
// the decoder has to pick one, and on row 1 it picks the key.
TEST(Answers, ACursorPositionOnTheFirstRowIsTheModifiedF3ItLooksLike) {
  Decoded d = decode({"\x1b[1;2R"});
  EXPECT_TRUE(d.reports.empty());
  ASSERT_EQ(d.keys.size(), 1u);
  EXPECT_EQ(d.keys[0], (Key{0, 0x56}));  // Shift-F3
}

// ESC _ also opens a graphics answer, so the decoder cannot tell at once. With nothing after it
// for kEscTimeoutMicros it is given out as a key, one without a character: ascii is 0.
TEST(Answers, AltUnderscoreTypedAloneStaysAKey) {
  Decoded d = decode({"\x1b_"}, kEscTimeoutMicros);
  EXPECT_TRUE(d.reports.empty());
  ASSERT_EQ(d.keys.size(), 1u);
  EXPECT_EQ(d.keys[0].ascii, 0);
}

TEST(BadAnswers, AReplyThatNeverEndsHoldsNoKeysAfterItsPause) {
  InputDecoder d;
  std::vector<Key> keys;
  std::string endless = "\x1b_Gi=31;" + std::string(100'000, 'A');
  d.feed(reinterpret_cast<const std::uint8_t*>(endless.data()), endless.size(), 0, keys);
  EXPECT_TRUE(keys.empty());
  ASSERT_TRUE(d.deadline().has_value());
  // The decoder names the time at which it wants expire() called; calling it at exactly that time
  // is enough to drop the open reply. After that no deadline is left, and the 'q' is a key again
  // rather than more of the payload.
  std::uint64_t pause_over = *d.deadline();
  d.expire(pause_over, keys);
  EXPECT_FALSE(d.deadline().has_value());
  const std::uint8_t typed = 'q';
  d.feed(&typed, 1, pause_over + 1, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].ascii, 'q');
  EXPECT_TRUE(d.take_reports().empty());  // cut off: no report
}

// The second ESC is followed by '[' and not by '\', so it does not end the reply. It must not be
// lost with the reply either: it is the first byte of the Up key.
TEST(BadAnswers, AnEscInsideAReplyCutsItOffAndStartsAKey) {
  Decoded d = decode({"\x1b_Gi=31;O\x1b[A"});
  EXPECT_TRUE(d.reports.empty());
  ASSERT_EQ(d.keys.size(), 1u);
  EXPECT_EQ(d.keys[0], (Key{0, 0x48}));  // Up
}

TEST(BadAnswers, AFloodOfAnswersKeepsTheNewestFew) {
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += "\x1b[?62;c";
  Decoded d = decode({flood});
  EXPECT_TRUE(d.keys.empty());
  // All 1000 answers arrive in one feed, before anything takes the reports, so the waiting list
  // itself has to be bounded.
  EXPECT_LE(d.reports.size(), 16u);
}

// The answer carries 201 parameters. Its bytes have to be swallowed up to the final 'c' even when
// there is no room for them, or digits and semicolons would come out as typed keys before the 'x'.
TEST(BadAnswers, AnOverLongAttributesAnswerIsDroppedNotTyped) {
  std::string answer = "\x1b[?62";
  for (int i = 0; i < 200; ++i) answer += ";4";
  Decoded d = decode({answer + "c", "x"});
  ASSERT_EQ(d.keys.size(), 1u);
  EXPECT_EQ(d.keys[0].ascii, 'x');
}

// ---- What the answers tell.

TerminalAbilities abilities_from(const std::string& answers) {
  TerminalAbilities a;
  // The reports add up in one TerminalAbilities, in the order they came. The loop's reference to
  // the member keeps the whole temporary Decoded alive until the loop ends.
  for (const TerminalReport& r : decode({answers}).reports) take_probe_report(r, a);
  return a;
}

// Window reports give the height first, PixelSize the width: 4;700;1000 becomes {1000, 700} and
// 6;17;8 becomes {8, 17}. Column 2 after the two-byte test character means it took one column, so
// the terminal reads UTF-8.
TEST(Abilities, KittyAnswersAsAUtf8TerminalWithPicturesAndPixels) {
  TerminalAbilities a = abilities_from("\x1b_Gi=31;OK\x1b\\\x1b[4;700;1000t\x1b[6;17;8t\x1b[2;2R\x1b[?62;c");
  EXPECT_TRUE(a.answered);
  EXPECT_TRUE(a.kitty_graphics);
  EXPECT_FALSE(a.sixel);
  EXPECT_EQ(a.utf8, true);
  EXPECT_EQ(a.text_area, (PixelSize{1000, 700}));
  EXPECT_EQ(a.cell, (PixelSize{8, 17}));
  EXPECT_EQ(a.device_attributes, (std::vector<int>{62, 0}));
}

TEST(Abilities, TheLargestSixelImageIsWhatXtsmgraphicsToldOrUnknown) {
  struct Case {
    const char* answer;
    PixelSize limit;
  };
  // After the '?' come the item (2 is the sixel size), the status (0 is success), then width and
  // height, in PixelSize's order and unlike the window reports.
  for (const Case& c : {Case{"\x1b[?2;0;1000;910S", PixelSize{1000, 910}}, Case{"\x1b[?2;0;2000;2000S", {2000, 2000}},
                        Case{"\x1b[?2;3;0;0S", {}},        // a failure
                        Case{"\x1b[?2;0;99999;910S", {}},  // a size no terminal has
                        Case{"\x1b[?1;0;1024S", {}},       // the colour registers, not the size
                        Case{"", {}}}) {                   // no answer
    // The attributes answer that follows names sixel (4) each time, so the cases differ only in
    // what they say of the limit.
    EXPECT_EQ(abilities_from(std::string(c.answer) + "\x1b[?63;4c").graphics_limit, c.limit)
        << testing::PrintToString(std::string(c.answer));
  }
  // The limit bounds the room; an unknown one leaves it whole.
  EXPECT_EQ(within_limit(PixelSize{1500, 880}, PixelSize{1000, 910}), (PixelSize{1000, 880}));
  // Each side is cut on its own, with no scaling. A default PixelSize means unknown and must not
  // be taken as a bound of its own.
  EXPECT_EQ(within_limit(PixelSize{1500, 880}, PixelSize{}), (PixelSize{1500, 880}));
}

// Column 3 means the two bytes of the test character were drawn as two characters. The 4 counts as
// sixel because it stands after the class, 63.
TEST(Abilities, AVt340ShowsSixelAndAnEightBitTerminalMovesTwoColumns) {
  TerminalAbilities a = abilities_from("\x1b[2;3R\x1b[?63;1;2;4;6c");
  EXPECT_TRUE(a.sixel);
  EXPECT_FALSE(a.kitty_graphics);
  EXPECT_EQ(a.utf8, false);
}

TEST(Abilities, NoAnswerAndErrorAnswersMeanText) {
  EXPECT_FALSE(abilities_from("").answered);
  // No cursor position is among these answers, so utf8 stays unset, which is not the same as
  // false.
  TerminalAbilities a = abilities_from("\x1b_Gi=31;EINVAL:bad\x1b\\\x1b_Gi=7;OK\x1b\\\x1b[?4;c");
  EXPECT_FALSE(a.kitty_graphics);  // an error, and an OK for another image
  EXPECT_FALSE(a.sixel);           // 4 as the terminal's class is not the attribute
  EXPECT_FALSE(a.utf8.has_value());
}

// One bad side is enough: 4;400;0 has a height but no width, and the whole size is unknown.
TEST(Abilities, SizesNoTerminalHasAreUnknown) {
  for (const char* claim : {"\x1b[4;0;0t", "\x1b[4;65535;65535t", "\x1b[4;400;0t", "\x1b[4;99999;720t"})
    EXPECT_FALSE(abilities_from(claim).text_area.known()) << testing::PrintToString(std::string(claim));
}

TEST(Probe, TheQueriesEndWithTheDeviceAttributesAndRubOutTheirCharacter) {
  for (bool pictures : {true, false}) {
    std::string q = probe_queries(pictures);
    EXPECT_TRUE(q.ends_with("\x1b[c"));
    // C3 A9 is one character in UTF-8 and two in an 8-bit set. The position query must follow it
    // directly, as the column reached is the measurement; the erase is looked for only after that
    // point.
    std::size_t at = q.find("\xc3\xa9\x1b[6n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NE(q.find("\x1b[K", at), std::string::npos);
  }
  // The same image number as in the answers above; an OK for another number does not count.
  EXPECT_NE(probe_queries(true).find("\x1b_Gi=31,"), std::string::npos);
  EXPECT_NE(probe_queries(true).find(seq::kGraphicsLimitQuery), std::string::npos);
}

// Without pictures (--text, tmux, screen) only what tmux and screen answer
// themselves goes out: the cursor's position and the device attributes. No
// string (tmux takes an APC as the pane's title), no window report.
TEST(Probe, WithoutPicturesOnlyQueriesAMultiplexerAnswers) {
  std::string q = probe_queries(false);
  EXPECT_EQ(q.find("\x1b_"), std::string::npos);
  EXPECT_EQ(q.find("\x1bP"), std::string::npos);
  EXPECT_EQ(q.find("\x1b]"), std::string::npos);
  // 't' ends a window report request, so the letter may not occur anywhere in the string.
  EXPECT_EQ(q.find('t'), std::string::npos);
  EXPECT_EQ(q.find("\x1b[?"), std::string::npos);
}

}  // namespace
