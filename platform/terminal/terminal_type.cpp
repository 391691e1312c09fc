/*
 * Judges the terminal from strings handed in by the caller and from compiled terminfo files. The
 * folder list built from the environment values is walked by the cursor check, which passes each
 * file's bytes to the entry parser and takes the first definite answer. Doubt counts in the
 * terminal's favour: no type, no entry or an unreadable one all mean the cursor is taken to be
 * addressable.
 */
#include "platform/terminal/terminal_type.h"

#include <cstdint>
#include <fstream>

namespace platform::terminal {

namespace {

// The compiled format (term(5)): a header of six little-endian 16-bit
// numbers, the names, the booleans, the numbers, the string offsets.
constexpr int kLegacyMagic = 0432;     // 16-bit numbers
constexpr int kExtendedMagic = 01036;  // 32-bit numbers
constexpr int kCursorAddress = 10;     // cup's index among the strings
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

// The caller must have checked that `at + 1` is inside `bytes`. Going through uint8_t avoids sign
// extension, so the result is 0 to 65535: bytes 1A 01 give 0x011A, which is 0432.
int short_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
}

}  // namespace

std::optional<bool> terminfo_has_cursor_addressing(std::string_view entry) {
  constexpr std::size_t kHeader = 12;
  if (entry.size() < kHeader) return std::nullopt;
  int magic = short_at(entry, 0);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
  std::size_t names = static_cast<std::size_t>(short_at(entry, 2)),
              booleans = static_cast<std::size_t>(short_at(entry, 4));
  std::size_t numbers = static_cast<std::size_t>(short_at(entry, 6)),
              strings = static_cast<std::size_t>(short_at(entry, 8));
  std::size_t at = kHeader + names + booleans;
  // With 5 bytes of names and 2 booleans, 12 + 5 + 2 = 19 becomes 20; three 16-bit numbers then
  // put the string offsets at 26, and cup's at 46.
  at += at % 2;  // the numbers start on an even byte
  at += numbers * (magic == kExtendedMagic ? 4 : 2);
  // A table too short to reach cup means the entry lacks it, which is an answer and not a
  // malformed entry.
  if (strings <= kCursorAddress) return false;
  at += kCursorAddress * 2;
  // The counts come from the file itself, so a truncated entry must be caught before the offset is
  // read.
  if (at + 2 > entry.size()) return std::nullopt;
  int offset = short_at(entry, at);
  return offset < 0x8000;  // 0xFFFF absent, 0xFFFE cancelled
}

std::vector<std::string> terminfo_folders(const char* terminfo, const char* home, const char* terminfo_dirs) {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  std::vector<std::string> folders;
  if (terminfo != nullptr && *terminfo != '\0') folders.emplace_back(terminfo);
  if (home != nullptr && *home != '\0') folders.push_back(std::string(home) + "/.terminfo");
  if (terminfo_dirs != nullptr && *terminfo_dirs != '\0') {
    std::string_view dirs = terminfo_dirs;
    for (;;) {
      std::size_t colon = dirs.find(':');
      std::string_view part = dirs.substr(0, colon);
      // "a::b" gives a, the system's folders, b; a trailing colon adds the system's folders too.
      if (part.empty())
        folders.insert(folders.end(), system.begin(), system.end());
      else
        folders.emplace_back(part);
      if (colon == std::string_view::npos) break;
      dirs.remove_prefix(colon + 1);
    }
  }
  folders.insert(folders.end(), system.begin(), system.end());
  return folders;
}

bool cannot_address_cursor(const char* term, const std::vector<std::string>& folders) {
  if (term == nullptr || *term == '\0') return false;
  std::string_view name = term;
  if (name == "dumb") return true;
  // TERM names a file below each folder: never a path of its own.
  if (name.find('/') != std::string_view::npos || name.starts_with('.') || name.size() > 255) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string first(1, name[0]);
  // 'x' is 0x78, so its subfolder is "78". The unsigned cast keeps the index in range for bytes
  // above 0x7F.
  const std::string hex = {kHex[static_cast<unsigned char>(name[0]) >> 4], kHex[name[0] & 0x0F]};
  for (const std::string& folder : folders) {
    for (const std::string& sub : {first, hex}) {  // Linux names the subfolder by the letter, macOS in hex
      std::ifstream file(folder + "/" + sub + "/" + std::string(name), std::ios::binary);
      if (!file) continue;
      std::string bytes;
      bytes.resize(kMaxEntryBytes);
      file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      bytes.resize(static_cast<std::size_t>(file.gcount()));
      // Bytes that are no entry let the search go on.
      if (std::optional<bool> cup = terminfo_has_cursor_addressing(bytes)) return !*cup;
    }
  }
  return false;
}

bool multiplexer_in_between(const char* term, const char* tmux, const char* sty) {
  if ((tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0')) return true;
  std::string_view t = term != nullptr ? term : "";
  return t.starts_with("screen") || t.starts_with("tmux");
}

}  // namespace platform::terminal
