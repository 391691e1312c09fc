// What the terminal's type (TERM) and the environment tell before a byte is
// sent: whether the terminal can address its cursor at all, which a full
// screen needs, and whether a terminal multiplexer (tmux, screen) sits in
// between, which passes no picture protocol on by default.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::terminal {

// Whether the compiled terminfo entry `entry` (its file's bytes) has
// cursor addressing (the cup string); nothing when the bytes are no entry.
std::optional<bool> terminfo_has_cursor_addressing(std::string_view entry);

// The folders terminfo entries are looked for in, in order: $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS (an empty part: the system's), the system's.
std::vector<std::string> terminfo_folders(const char* terminfo, const char* home, const char* terminfo_dirs);

// Whether a terminal of type `term` cannot move its cursor: "dumb", or a
// type whose terminfo entry (the first found in `folders`) lacks cursor
// addressing. A type without an entry, or none given, is taken for the ANSI
// terminal every emulator of today is. A name that is not a plain file name
// is never looked up.
bool cannot_address_cursor(const char* term, const std::vector<std::string>& folders);

// Whether tmux or screen runs between the program and the terminal.
bool multiplexer_in_between(const char* term, const char* tmux, const char* sty);

}  // namespace platform::terminal
