#include "platform/text/locale_codeset.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace platform::text {

std::string codeset_of_locale_name(const std::string& name, const std::string& supported) {
  std::size_t dot = name.find('.');
  if (dot != std::string::npos) return name.substr(dot + 1, name.find('@', dot) - dot - 1);
  if (name.empty()) return {};
  std::size_t at = 0;
  while (at < supported.size()) {
    std::size_t end = supported.find('\n', at);
    if (end == std::string::npos) end = supported.size();
    std::string_view line(supported.data() + at, end - at);
    at = end + 1;
    if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == ' ') {
      std::string_view set = line.substr(name.size() + 1);
      return std::string(set.substr(0, set.find_first_of(" \t\r")));
    }
  }
  return {};
}

namespace {

// The locale's name for LC_CTYPE, as the C library picks it from the
// environment: LC_ALL, else LC_CTYPE, else LANG, the first that is set.
std::string ctype_locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// The system's table of the locales it can make, with each one's set.
std::string supported_locales() {
  std::ifstream table("/usr/share/i18n/SUPPORTED");
  std::string text, line;
  while (std::getline(table, line))
    if (!line.starts_with('#')) text += line + '\n';
  return text;
}

}  // namespace

std::string locale_codeset() {
  // The environment's locale, read without making it the process's own.
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) {
    // Not installed: the set its name gives, so that what is read and shown
    // in it is taken in that set.
    std::string named = codeset_of_locale_name(ctype_locale_name(), supported_locales());
    return named.empty() ? "ANSI_X3.4-1968" : named;
  }
  std::string name = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return name;
}

}  // namespace platform::text
