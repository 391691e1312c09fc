// The character set of the locale the environment names, as the terminal
// it runs in is taken to show and send.
#pragma once

#include <string>

namespace platform::text {

// The character set of the locale's LC_CTYPE, as iconv names it (what the
// environment's LC_ALL, LC_CTYPE or LANG say); "ANSI_X3.4-1968" when none.
// A locale that is not installed has the set its name gives, as
// codeset_of_locale_name finds it in the system's table of locales.
std::string locale_codeset();

// The character set a locale's name gives without the locale at hand: its
// part after the '.' ("xx_YY.ISO-8859-1", "de_DE.iso885915@euro"), else the
// set `supported`, a table of "name set" lines as /usr/share/i18n/SUPPORTED
// holds, lists for the name ("ru_RU ISO-8859-5"); empty when neither tells.
std::string codeset_of_locale_name(const std::string& name, const std::string& supported);

}  // namespace platform::text
