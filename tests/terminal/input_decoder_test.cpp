// The input decoder: terminal bytes in, DOS keystrokes out, with time given
// from outside.
#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::machine::Key;
using platform::terminal::InputDecoder;
using platform::terminal::kAnswerEscTimeoutMicros;
using platform::terminal::kEscTimeoutMicros;
using platform::terminal::TerminalReport;

namespace {

std::vector<Key> feed(InputDecoder& d, std::string_view bytes, std::uint64_t t_us) {
  std::vector<Key> keys;
  d.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), t_us, keys);
  return keys;
}

// Everything the bytes give once the Esc timeout has passed.
std::vector<Key> decode_all(std::string_view bytes) {
  InputDecoder d;
  std::vector<Key> keys = feed(d, bytes, 0);
  d.expire(kEscTimeoutMicros, keys);
  EXPECT_FALSE(d.deadline().has_value()) << "bytes left waiting";
  return keys;
}

Key ext(std::uint8_t scan) { return Key{0, scan}; }
const Key kRefused = Key::refused_character();

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Decodes : public ::testing::TestWithParam<Case> {};

TEST_P(Decodes, ToTheDosKeys) {
  const Case& c = GetParam();
  EXPECT_EQ(decode_all(c.bytes), c.keys);
}

const std::string E = "\x1b";

INSTANTIATE_TEST_SUITE_P(
    Keys, Decodes,
    ::testing::Values(
        // Characters and control keys.
        Case{"letter", "a", {Key{'a', 0x1E}}}, Case{"capital", "Q", {Key{'Q', 0x10}}},
        Case{"digit", "7", {Key{'7', 0x08}}}, Case{"space", " ", {Key{' ', 0x39}}},
        Case{"enter_cr", "\r", {Key{0x0D, 0x1C}}}, Case{"ctrl_enter_lf", "\n", {Key{0x0A, 0x1C}}},
        Case{"backspace_del", "\x7f", {Key{0x08, 0x0E}}}, Case{"backspace_bs", "\x08", {Key{0x08, 0x0E}}},
        Case{"tab", "\t", {Key{0x09, 0x0F}}}, Case{"ctrl_a", "\x01", {Key{0x01, 0x1E}}},
        Case{"nul_is_ctrl_at", std::string(2, '\0'), {ext(0x03), ext(0x03)}},
        Case{"several", "ab" + E + "[Ac", {Key{'a', 0x1E}, Key{'b', 0x30}, ext(0x48), Key{'c', 0x2E}}},
        // UTF-8 to code page 437.
        Case{"e_acute", "\xc3\xa9", {Key{0x82, 0}}}, Case{"light_shade", "\xe2\x96\x91", {Key{0xB0, 0}}},
        Case{"no_cp437_form_refused", "\xe2\x82\xac", {kRefused}},
        // Bytes that are no UTF-8 are refused, each one, never lost unheard.
        Case{"stray_continuation_refused", "\x80x", {kRefused, Key{'x', 0x2D}}},
        Case{"broken_sequence_then_ascii", "\xc3(", {kRefused, Key{'(', 0x0A}}},
        Case{"ff_byte_refused", "\xff", {kRefused}}, Case{"lone_latin1_e_acute_refused", "\xe9", {kRefused}},
        Case{"surrogate_refused_whole", "\xed\xa0\x80", {kRefused}},
        Case{"overlong_refused_whole", "\xc0\xaf", {kRefused}},
        // Cursor block, xterm and friends.
        Case{"up", E + "[A", {ext(0x48)}}, Case{"down", E + "[B", {ext(0x50)}}, Case{"right", E + "[C", {ext(0x4D)}},
        Case{"left", E + "[D", {ext(0x4B)}}, Case{"up_application", E + "OA", {ext(0x48)}},
        Case{"home", E + "[H", {ext(0x47)}}, Case{"end", E + "[F", {ext(0x4F)}},
        Case{"home_ss3", E + "OH", {ext(0x47)}}, Case{"home_vt220", E + "[1~", {ext(0x47)}},
        Case{"end_vt220", E + "[4~", {ext(0x4F)}}, Case{"home_rxvt", E + "[7~", {ext(0x47)}},
        Case{"end_rxvt", E + "[8~", {ext(0x4F)}}, Case{"insert", E + "[2~", {ext(0x52)}},
        Case{"delete", E + "[3~", {ext(0x53)}}, Case{"pgup", E + "[5~", {ext(0x49)}},
        Case{"pgdn", E + "[6~", {ext(0x51)}}, Case{"keypad5", E + "[E", {ext(0x4C)}},
        Case{"keypad5_linux", E + "[G", {ext(0x4C)}}, Case{"shift_tab", E + "[Z", {ext(0x0F)}},
        // Function keys.
        Case{"f1_ss3", E + "OP", {ext(0x3B)}}, Case{"f4_ss3", E + "OS", {ext(0x3E)}},
        Case{"f1_old_xterm", E + "[11~", {ext(0x3B)}}, Case{"f5", E + "[15~", {ext(0x3F)}},
        Case{"f6", E + "[17~", {ext(0x40)}}, Case{"f10", E + "[21~", {ext(0x44)}}, Case{"f11", E + "[23~", {ext(0x85)}},
        Case{"f12", E + "[24~", {ext(0x86)}}, Case{"f1_linux", E + "[[A", {ext(0x3B)}},
        Case{"f5_linux", E + "[[E", {ext(0x3F)}},
        // xterm modifiers.
        Case{"ctrl_left", E + "[1;5D", {ext(0x73)}}, Case{"alt_up", E + "[1;3A", {ext(0x98)}},
        Case{"shift_up_plain", E + "[1;2A", {ext(0x48)}}, Case{"ctrl_pgup", E + "[5;5~", {ext(0x84)}},
        Case{"shift_f5", E + "[15;2~", {ext(0x58)}}, Case{"alt_f12", E + "[24;3~", {ext(0x8C)}},
        Case{"shift_f1", E + "[1;2P", {ext(0x54)}}, Case{"alt_f1", E + "[1;3P", {ext(0x68)}},
        Case{"ctrl_f1", E + "[1;5P", {ext(0x5E)}}, Case{"ctrl_f10", E + "[21;5~", {ext(0x67)}},
        Case{"meta_counts_as_alt", E + "[1;9B", {ext(0xA0)}}, Case{"ctrl_alt_is_alt", E + "[1;7C", {ext(0x9D)}},
        // rxvt.
        Case{"ss3_modifier_alone", E + "O5D", {ext(0x73)}}, Case{"ss3_modifier_after_1", E + "O1;3P", {ext(0x68)}},
        Case{"rxvt_shift_up", E + "[a", {ext(0x48)}}, Case{"rxvt_ctrl_left", E + "Od", {ext(0x73)}},
        Case{"rxvt_ctrl_pgup", E + "[5^", {ext(0x84)}}, Case{"rxvt_shift_insert", E + "[2$", {ext(0x52)}},
        Case{"rxvt_ctrl_f1", E + "[11^", {ext(0x5E)}}, Case{"rxvt_ctrl_shift_del", E + "[3@", {ext(0x93)}},
        Case{"alt_then_sequence", E + E + "[A", {ext(0x98)}},
        // Alt as an Esc prefix.
        Case{"alt_x", E + "x", {ext(0x2D)}}, Case{"alt_shift_x", E + "X", {ext(0x2D)}},
        Case{"alt_1", E + "1", {ext(0x78)}}, Case{"alt_equals", E + "=", {ext(0x83)}},
        Case{"alt_backspace", E + "\x7f", {ext(0x0E)}}, Case{"two_escs", E + E, {Key{0x1B, 0x01}, Key{0x1B, 0x01}}},
        // kitty's CSI u and xterm's modifyOtherKeys.
        Case{"kitty_alt_a", E + "[97;3u", {ext(0x1E)}}, Case{"kitty_enter", E + "[13u", {Key{0x0D, 0x1C}}},
        Case{"kitty_ctrl_b", E + "[98;5u", {Key{0x02, 0x30}}}, Case{"kitty_esc", E + "[27u", {Key{0x1B, 0x01}}},
        // A key named with Ctrl is that key, though its control code is also a key's byte.
        Case{"kitty_ctrl_h_is_the_h_key", E + "[104;5u", {Key{0x08, 0x23}}},
        Case{"kitty_ctrl_m_is_the_m_key", E + "[109;5u", {Key{0x0D, 0x32}}},
        Case{"kitty_ctrl_space_is_nul", E + "[32;5u", {ext(0x03)}}, Case{"kitty_e_acute", E + "[233u", {Key{0x82, 0}}},
        Case{"kitty_heart_refused", E + "[9829u", {kRefused}},
        Case{"modify_other_ctrl_a", E + "[27;5;97~", {Key{0x01, 0x1E}}},
        // Keypad in application mode.
        Case{"keypad_enter", E + "OM", {Key{0x0D, 0x1C}}}, Case{"keypad_7", E + "Ow", {Key{'7', 0x08}}},
        // Reports and unknown sequences are dropped whole.
        Case{"unknown_tilde", E + "[99~", {}}, Case{"mouse_report", E + "[<0;10;5M", {}},
        Case{"x10_mouse_report_whole", E + "[M !!z", {Key{'z', 0x2C}}},
        Case{"x10_mouse_report_high_bytes", E + "[M\xe2\x96\x91\x03", {Key{0x03, 0x2E}}},
        Case{"x10_mouse_report_cut_off", E + "[M !", {}}, Case{"urxvt_mouse_report", E + "[32;10;5M", {}},
        Case{"focus_in", E + "[I", {}}, Case{"intermediate", E + "[1 q", {}},
        Case{"control_breaks_sequence", E + "[1\ra", {Key{0x0D, 0x1C}, Key{'a', 0x1E}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A character typed as itself never acts as a control key: the glyphs of
// control codes and the characters code page 437 lacks are refused, while the
// keys that make control codes still make them.
TEST(TypedGlyphs, AreNeverControlKeys) {
  struct {
    const char* typed;
    std::vector<Key> keys;
  } cases[] = {
      {"\u2665", {kRefused}},       // ♥, 03h: Ctrl-C
      {"\u263A", {kRefused}},       // ☺, 01h
      {"\u266A", {kRefused}},       // ♪, 0Dh: Enter
      {"\u2190", {kRefused}},       // ←, 1Bh: Esc
      {"\u2192", {kRefused}},       // →, 1Ah: Ctrl-Z
      {"\u2191", {kRefused}},       // ↑, 18h
      {"\u2193", {kRefused}},       // ↓, 19h
      {"\u2302", {kRefused}},       // ⌂, 7Fh: Backspace
      {"\u25D8", {kRefused}},       // ◘, 08h: Backspace
      {"\u25CB", {kRefused}},       // ○, 09h: Tab
      {"\u65E5", {kRefused}},       // 日: no code page 437 form
      {"\U0001F600", {kRefused}},   // an emoji
      {"\x1b\u2665", {kRefused}},   // Alt with it
      {"\x03", {Key{0x03, 0x2E}}},  // Ctrl-C
      {"\x1a", {Key{0x1A, 0x2C}}},  // Ctrl-Z
      {"\r", {Key{0x0D, 0x1C}}},    // Enter
      {"\x1b", {Key{0x1B, 0x01}}},  // Esc
      {"\t", {Key{0x09, 0x0F}}},    // Tab
      {"\x7f", {Key{0x08, 0x0E}}},  // Backspace
      {"\u00E9", {Key{0x82, 0}}},   // é
      {"\u00FC", {Key{0x81, 0}}},   // ü
      {"\u00DC", {Key{0x9A, 0}}},   // Ü
      {"\u2591", {Key{0xB0, 0}}},   // ░
      {"A\u266AB", {Key{'A', 0x1E}, kRefused, Key{'B', 0x30}}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_all(c.typed), c.keys) << testing::PrintToString(std::string(c.typed));
}

// The keys of DOS's line editor, as xterm sends them, reach line input as
// the PC keys: F1-F7, Ins, Del and the arrows as extended keys, Ctrl-Z and
// Ctrl-J as their bytes.
TEST(LineEditorKeys, ArriveAsThePcKeys) {
  const struct {
    const char* name;
    std::string bytes;
    Key key;
  } cases[] = {
      {"F1", E + "OP", ext(0x3B)},         {"F2", E + "OQ", ext(0x3C)},       {"F3", E + "OR", ext(0x3D)},
      {"F4", E + "OS", ext(0x3E)},         {"F5", E + "[15~", ext(0x3F)},     {"F6", E + "[17~", ext(0x40)},
      {"F7", E + "[18~", ext(0x41)},       {"Ins", E + "[2~", ext(0x52)},     {"Del", E + "[3~", ext(0x53)},
      {"Left", E + "[D", ext(0x4B)},       {"Right", E + "[C", ext(0x4D)},    {"Esc", E, Key{0x1B, 0x01}},
      {"Ctrl-Z", "\x1a", Key{0x1A, 0x2C}}, {"Ctrl-J", "\n", Key{0x0A, 0x1C}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), std::vector<Key>{c.key}) << c.name;
}

TEST(EscTimeout, ALoneEscIsTheEscKeyOnceItsTimeIsUp) {
  InputDecoder d;
  EXPECT_TRUE(feed(d, "\x1b", 1000).empty());
  ASSERT_TRUE(d.deadline().has_value());
  EXPECT_EQ(*d.deadline(), 1000 + kEscTimeoutMicros);
  std::vector<Key> keys;
  d.expire(1000 + kEscTimeoutMicros - 1, keys);
  EXPECT_TRUE(keys.empty());
  d.expire(1000 + kEscTimeoutMicros, keys);
  EXPECT_EQ(keys, (std::vector<Key>{Key{0x1B, 0x01}}));
  EXPECT_FALSE(d.deadline().has_value());
}

TEST(EscTimeout, ASequenceSplitAcrossReadsStillDecodes) {
  InputDecoder d;
  EXPECT_TRUE(feed(d, "\x1b", 0).empty());
  EXPECT_TRUE(feed(d, "[1;", 10'000).empty());
  EXPECT_EQ(feed(d, "5D", 20'000), (std::vector<Key>{Key{0, 0x73}}));
  EXPECT_FALSE(d.deadline().has_value());
}

TEST(EscTimeout, WhatWaitsWhenTimeIsUp) {
  struct {
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b[", {Key{0, 0x1A}}},  // Alt-[
      {"\x1bO", {Key{0, 0x18}}},  // Alt-O
      {"\x1b[1;", {}},            // a sequence cut off: dropped
      {"\x1b[[", {}},             // a Linux console function key cut off
      {"\xe2\x96", {kRefused}},   // a character cut off: refused
      {"\x1b\x1b", {Key{0x1B, 0x01}, Key{0x1B, 0x01}}},
  };
  for (const auto& c : cases) {
    InputDecoder d;
    std::vector<Key> keys = feed(d, c.bytes, 0);
    d.expire(kEscTimeoutMicros, keys);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.bytes);
    EXPECT_EQ(feed(d, "z", kEscTimeoutMicros), (std::vector<Key>{Key{'z', 0x2C}})) << "the decoder goes on after it";
  }
}

// What answers a query another program made, typed between two letters
// and split at every point: never a key, never a report of ours.
TEST(ForeignReplies, AreNeitherKeysNorReports) {
  struct {
    const char* name;
    std::string reply;
  } cases[] = {
      {"background colour, OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07"},
      {"foreground colour, OSC ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\"},
      {"a setting, DCS", "\x1bP1$r0m\x1b\\"},
      {"a version, DCS", "\x1bP>|xterm(390)\x1b\\"},
      {"a private mode, DECRPM", "\x1b[?2026;2$y"},
      {"an ANSI mode, DECRPM", "\x1b[4;2$y"},
      {"another APC", "\x1b_Zsomething\x1b\\"},
      {"a PM", "\x1b^privacy\x1b\\"},
      {"an SOS", "\x1bXstart of string\x1b\\"},
  };
  const std::vector<Key> ab = {Key{'a', 0x1E}, Key{'b', 0x30}};
  for (const auto& c : cases) {
    std::string bytes = "a" + c.reply + "b";
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
      InputDecoder d;
      std::vector<Key> keys = feed(d, bytes.substr(0, cut), 0);
      std::vector<Key> rest = feed(d, bytes.substr(cut), 1'000);
      keys.insert(keys.end(), rest.begin(), rest.end());
      d.expire(1'000 + kEscTimeoutMicros, keys);
      EXPECT_EQ(keys, ab) << c.name << ", cut at " << cut;
      EXPECT_TRUE(d.take_reports().empty()) << c.name;
    }
  }
}

TEST(ForeignReplies, TheirIntroducersTypedAloneStayAltKeys) {
  struct {
    std::string bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"\x1b]", {Key{0, 0x1B}}},                     // Alt-]
      {"\x1bP", {Key{0, 0x19}}},                     // Alt-P
      {"\x1bP\x1bP", {Key{0, 0x19}, Key{0, 0x19}}},  // held down
      {"\x1b]\r", {Key{0, 0x1B}, Key{0x0D, 0x1C}}},  // and then Enter
  };
  for (const auto& c : cases) EXPECT_EQ(decode_all(c.bytes), c.keys) << testing::PrintToString(c.bytes);
}

// While the terminal's answers are still to come, an answer split after its
// Esc by a slow link is an answer: the Esc waits as long as the queries'
// bound. Once the last answer (the device attributes) has come, an Esc is
// the key after the usual timeout again.
TEST(LateAnswers, AnAnswerSplitAfterItsEscIsNoKey) {
  InputDecoder d;
  d.expect_answers(10'000'000);
  std::vector<Key> keys = feed(d, "\x1b", 1'000);
  ASSERT_TRUE(d.deadline().has_value());
  EXPECT_EQ(*d.deadline(), 1'000 + kAnswerEscTimeoutMicros);
  d.expire(1'000 + 60'000, keys);
  EXPECT_TRUE(keys.empty()) << "the Esc still waits";
  keys = feed(d, "[2;2R", 61'000);
  EXPECT_TRUE(keys.empty());
  std::vector<TerminalReport> reports = d.take_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, TerminalReport::Kind::cursor_position);

  keys = feed(d, "\x1b[?62;c\x1b", 100'000);
  EXPECT_EQ(*d.deadline(), 100'000 + kEscTimeoutMicros) << "no answer is still to come";
  d.expire(100'000 + kEscTimeoutMicros, keys);
  EXPECT_EQ(keys, (std::vector<Key>{Key{0x1B, 0x01}}));
}

TEST(LateAnswers, AfterTheirTimeAnEscIsTheKeyAtOnce) {
  InputDecoder d;
  d.expect_answers(50'000);
  std::vector<Key> keys = feed(d, "\x1b", 60'000);
  EXPECT_EQ(*d.deadline(), 60'000 + kEscTimeoutMicros);
  d.expire(60'000 + kEscTimeoutMicros, keys);
  EXPECT_EQ(keys, (std::vector<Key>{Key{0x1B, 0x01}}));
}

TEST(BadInput, AnOverLongSequenceIsDroppedToItsEnd) {
  std::string bytes = "\x1b[" + std::string(500, '1') + "A" + "z";
  EXPECT_EQ(decode_all(bytes), (std::vector<Key>{Key{'z', 0x2C}}));
}

TEST(BadInput, APasteOfThousandsOfCharactersArrivesWholeAndInOrder) {
  std::string text;
  std::vector<Key> want;
  for (int i = 0; i < 5000; ++i) {
    if (i % 10 == 9) {
      text += "\xc3\xa9";  // é
      want.push_back(Key{0x82, 0});
    } else {
      char c = static_cast<char>('a' + i % 26);
      text += c;
      want.push_back(Key{static_cast<std::uint8_t>(c), 0});
    }
  }
  InputDecoder d;
  std::vector<Key> got;
  // In reads of 4096 bytes, as the host makes them, cutting a character in two.
  for (std::size_t pos = 0; pos < text.size(); pos += 4096) {
    std::vector<Key> part = feed(d, std::string_view(text).substr(pos, 4096), pos);
    got.insert(got.end(), part.begin(), part.end());
  }
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i].ascii, want[i].ascii) << i;
}

TEST(BadInput, EveryShortSequenceSettlesWithNothingLeftWaiting) {
  // Every byte after Esc and after Esc [, alone and followed by a letter.
  for (int b = 0; b < 256; ++b) {
    for (const std::string& prefix : {std::string("\x1b"), std::string("\x1b["), std::string("\x1bO"), std::string()}) {
      std::string bytes = prefix + static_cast<char>(b);
      InputDecoder d;
      std::vector<Key> keys = feed(d, bytes, 0);
      d.expire(kEscTimeoutMicros, keys);
      EXPECT_FALSE(d.deadline().has_value()) << testing::PrintToString(bytes);
    }
  }
}

}  // namespace
