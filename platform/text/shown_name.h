// A name from outside (a path given on the command line or dropped on the
// window, a folder, an entry of a zip) as a one-line message shows it, so
// that nothing in the name can reach the terminal as a control: an escape, a
// bell, a line end, an 8-bit CSI, a right-to-left override.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// The characters a terminal's set lets a message show as they are.
enum class ShownSet {
  ascii,   // printable ASCII only
  latin1,  // and the graphic characters of ISO-8859-1 or -15 (A0h-FFh)
  utf8,    // and every printable character written in well-formed UTF-8
};

// The set of a locale's character set, named as iconv names it ("UTF-8",
// "ISO-8859-1", "iso885915"): Latin-1 for ISO-8859-1 and -15, plain ASCII
// for every other set.
ShownSet shown_set_of(std::string_view codeset);

// The set of the environment's locale, read on first use.
ShownSet locale_shown_set();

// `name` as a message shows it in `set`: printable ASCII as it is; a control
// code and DEL as ^ and a letter (^[ for an escape, ^? for DEL); in UTF-8,
// a C1 control code and a character that shows nothing or turns the text
// around (a soft hyphen, a zero-width space, a bidirectional control) as
// its code in brackets, [U+202E]; any other byte that the set does not show
// as it is, a byte of malformed UTF-8 among them, as '?'.
std::string shown_name(std::string_view name, ShownSet set);

// The same in the environment's locale's set.
inline std::string shown_name(std::string_view name) { return shown_name(name, locale_shown_set()); }

}  // namespace platform::text
