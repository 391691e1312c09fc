#include "platform/text/shown_name.h"

#include <cstdint>
#include <cstdio>

#include "platform/text/locale_codeset.h"
#include "platform/text/utf8.h"

namespace platform::text {

namespace {

// True for a character that a terminal would not show as a mark of its own:
// a format character (soft hyphen, the Arabic letter mark, the Mongolian
// vowel separator, zero-width spaces and joiners, direction marks,
// embeddings, overrides and isolates, the line and paragraph separators,
// the byte order mark, interlinear annotations, tags) or a noncharacter.
bool hidden(char32_t c) {
  return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) ||
         (c >= 0xE0000 && c <= 0xE007F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

void add_control(std::string& out, std::uint8_t b) {
  out += '^';
  out += static_cast<char>(b ^ 0x40);
}

void add_code(std::string& out, char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "[U+%04X]", static_cast<unsigned>(c));
  out += code;
}

}  // namespace

ShownSet shown_set_of(std::string_view codeset) {
  std::string plain;
  for (char c : codeset) {
    if (c == '-' || c == '_') continue;
    plain += c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
  }
  if (plain == "utf8") return ShownSet::utf8;
  if (plain == "iso88591" || plain == "iso885915") return ShownSet::latin1;
  return ShownSet::ascii;
}

ShownSet locale_shown_set() {
  static const ShownSet set = shown_set_of(locale_codeset());
  return set;
}

std::string shown_name(std::string_view name, ShownSet set) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    auto b = static_cast<std::uint8_t>(name[i]);
    if (b < 0x20 || b == 0x7F) {
      add_control(out, b);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out += name[i++];
      continue;
    }
    if (set == ShownSet::utf8) {
      std::size_t used = 0;
      char32_t c = utf8::decode(name.data() + i, name.size() - i, used);
      // U+FFFD written as itself is a character like any other.
      bool malformed = used == 0 || (c == utf8::kReplacement && name.substr(i, used) != "\xEF\xBF\xBD");
      if (malformed) {
        out += '?';  // each byte of it, each taken alone
        ++i;
      } else if (c < 0xA0 || hidden(c)) {
        add_code(out, c);
        i += used;
      } else {
        out.append(name.substr(i, used));
        i += used;
      }
      continue;
    }
    // An 8-bit set: never a byte of 80h-9Fh, the C1 control codes.
    out += set == ShownSet::latin1 && b >= 0xA0 && b != 0xAD ? name[i] : '?';
    ++i;
  }
  return out;
}

}  // namespace platform::text
