// Names from outside as a message shows them, in a UTF-8, a Latin-1 and a
// plain ASCII locale: what shows as it is, what is spelt out, and that no
// name, however made, puts a control byte in the message.
#include "platform/text/shown_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/utf8.h"

using platform::text::shown_name;
using platform::text::shown_set_of;
using platform::text::ShownSet;

namespace {

// One name with the text expected in each of the three sets; what labels the case when it fails.
struct Case {
  const char* what;
  std::string name;
  const char* in_utf8;
  const char* in_latin1;
  const char* in_ascii;
};

TEST(ShownName, EachSetShowsWhatItCanAndSpellsOutTheRest) {
  // In UTF-8 a name is judged by character, in the other two sets byte by byte. C3 9C is one
  // letter in UTF-8; in Latin-1 C3 is printable and stays, while 9C lies in 80h-9Fh and becomes
  // '?'; in ASCII both become '?'. Controls below 20h show as '^' and the byte plus 40h, so 1Bh
  // gives "^[", and 7Fh gives "^?". A well-formed character that must not show is spelt as its
  // code point, such as [U+202E]; bytes that form no character give one '?' each.
  const Case cases[] = {
      {"ASCII", "KA-01.ANS ~/art", "KA-01.ANS ~/art", "KA-01.ANS ~/art", "KA-01.ANS ~/art"},
      {"U+00DC in UTF-8", "Kunstpaket-\xC3\x9C", "Kunstpaket-\xC3\x9C", "Kunstpaket-\xC3?", "Kunstpaket-??"},
      {"U+00DC in Latin-1", "Kunstpaket-\xDC", "Kunstpaket-?", "Kunstpaket-\xDC", "Kunstpaket-?"},
      {"CJK", "\xE3\x82\xA2\xE3\x83\xBC\xE3\x83\x88", "\xE3\x82\xA2\xE3\x83\xBC\xE3\x83\x88",
       "\xE3?\xA2\xE3?\xBC\xE3??", "?????????"},
      {"emoji", "a\xF0\x9F\x8E\xA8", "a\xF0\x9F\x8E\xA8", "a\xF0??\xA8", "a????"},
      {"U+009B written in UTF-8", "x\xC2\x9Bz", "x[U+009B]z", "x\xC2?z", "x??z"},
      {"a lone 9Bh", "x\x9Bz", "x?z", "x?z", "x?z"},
      {"an overlong '/'", "a\xC0\xAFz", "a??z", "a\xC0\xAFz", "a??z"},
      {"a character cut short", "a\xE3\x82", "a??", "a\xE3?", "a??"},
      {"a surrogate", "\xED\xA0\x80", "???", "\xED\xA0?", "???"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "????", "\xF4???", "????"},
      {"an escape", "evil\x1B]0;PWNED\x07\x1B[2J", "evil^[]0;PWNED^G^[[2J", "evil^[]0;PWNED^G^[[2J",
       "evil^[]0;PWNED^G^[[2J"},
      {"a line end", "two\nlines\r", "two^Jlines^M", "two^Jlines^M", "two^Jlines^M"},
      {"NUL and DEL", std::string("a\0b\x7F", 4), "a^@b^?", "a^@b^?", "a^@b^?"},
      {"a right-to-left override", "evil\xE2\x80\xAEpiz.exe", "evil[U+202E]piz.exe", "evil\xE2?\xAEpiz.exe",
       "evil???piz.exe"},
      {"a soft hyphen", "a\xC2\xADz\xAD", "a[U+00AD]z?", "a\xC2?z?", "a??z?"},
      {"a zero-width space and a byte order mark", "\xE2\x80\x8B\xEF\xBB\xBF", "[U+200B][U+FEFF]", "\xE2??\xEF\xBB\xBF",
       "??????"},
      {"U+FFFD itself", "\xEF\xBF\xBD", "\xEF\xBF\xBD", "\xEF\xBF\xBD", "???"},
      {"a noncharacter", "\xEF\xBF\xBE", "[U+FFFE]", "\xEF\xBF\xBE", "???"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown_name(c.name, ShownSet::utf8), c.in_utf8) << c.what;
    EXPECT_EQ(shown_name(c.name, ShownSet::latin1), c.in_latin1) << c.what;
    EXPECT_EQ(shown_name(c.name, ShownSet::ascii), c.in_ascii) << c.what;
  }
}

TEST(ShownName, TheLocalesSetDecidesWhatShows) {
  struct SetCase {
    const char* codeset;
    ShownSet set;
  };
  // Case and punctuation in the codeset's name do not matter. A set that is neither UTF-8 nor one
  // of the Latin ones listed falls back to ASCII, since its high bytes stand for other characters.
  for (const SetCase& c :
       {SetCase{"UTF-8", ShownSet::utf8}, SetCase{"utf8", ShownSet::utf8}, SetCase{"ISO-8859-1", ShownSet::latin1},
        SetCase{"iso885915", ShownSet::latin1}, SetCase{"ISO-8859-5", ShownSet::ascii},
        SetCase{"KOI8-R", ShownSet::ascii}, SetCase{"EUC-JP", ShownSet::ascii},
        SetCase{"ANSI_X3.4-1968", ShownSet::ascii}, SetCase{"", ShownSet::ascii}}) {
    EXPECT_EQ(shown_set_of(c.codeset), c.set) << c.codeset;
  }
}

// A terminal takes C0, DEL and, in an 8-bit set, 80h-9Fh as controls; a UTF-8
// terminal takes U+0080-U+009F so. No name of up to three bytes, each byte
// one that matters to a decoder, gives any of them.
TEST(ShownName, NoNameReachesTheTerminalAsAControl) {
  // 24 bytes in three places make 13,824 names, each tried in all three sets.
  const unsigned char bytes[] = {0x00, 0x07, 0x0A, 0x1B, 0x20, 0x5B, 0x7F, 0x80, 0x85, 0x9B, 0x9F, 0xA0,
                                 0xAD, 0xBF, 0xC0, 0xC2, 0xDC, 0xE2, 0xE3, 0xED, 0xEF, 0xF0, 0xF4, 0xFF};
  for (unsigned char a : bytes)
    for (unsigned char b : bytes)
      for (unsigned char c : bytes) {
        // The braces make a string of exactly three characters, so a 00h byte is kept and does not
        // end the name.
        const std::string name{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
        for (ShownSet set : {ShownSet::utf8, ShownSet::latin1, ShownSet::ascii}) {
          const std::string shown = shown_name(name, set);
          for (std::size_t i = 0; i < shown.size();) {
            auto byte = static_cast<unsigned char>(shown[i]);
            // Holds in every set, and before any decoding, since bytes below 80h are themselves in
            // all three.
            ASSERT_TRUE(byte >= 0x20 && byte != 0x7F) << std::hex << +a << ' ' << +b << ' ' << +c;
            if (set != ShownSet::utf8) {
              // Latin-1 may show A0h and above; ASCII nothing from 80h up.
              ASSERT_TRUE(byte < 0x80 || (set == ShownSet::latin1 && byte >= 0xA0));
              ++i;
              continue;
            }
            std::size_t used = 0;
            char32_t cp = platform::text::utf8::decode(shown.data() + i, shown.size() - i, used);
            // Also keeps the loop moving: i advances by used.
            ASSERT_GT(used, 0u) << "no character cut short";
            // Bytes 80h-9Fh are allowed inside a UTF-8 character, so the character is tested and
            // not the byte: C2 9B would decode to U+009B and fail.
            ASSERT_TRUE(cp < 0x80 || cp >= 0xA0) << std::hex << +a << ' ' << +b << ' ' << +c;
            // The decoder's replacement value can stand for malformed bytes as well as for U+FFFD,
            // so it passes only where the text really holds EF BF BD.
            ASSERT_TRUE(cp != platform::text::utf8::kReplacement || shown.substr(i, used) == "\xEF\xBF\xBD");
            i += used;
          }
        }
      }
}

}  // namespace
