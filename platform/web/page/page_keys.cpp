// The page's key table: a small module of its own that runs on the page's
// thread, beside the program's worker, because the page must know at once,
// while a key event is dispatched, whether the program takes the key (and
// the browser must then not act on it) or the browser keeps it. It also
// reads a file the program wrote as text, for a page that cannot offer the
// file itself.
#include <emscripten.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/cp437.h"
#include "platform/web/browser_keys.h"
#include "platform/web/packed_key.h"

extern "C" {

// The keystroke a key event gives, packed, or kNoKeystroke. The Meta
// (Command) shortcuts stay the browser's.
EMSCRIPTEN_KEEPALIVE int zelk_page_keystroke(const char* code, const char* key, int shift, int ctrl, int alt,
                                             int meta) {
  using namespace platform::web;
  if (meta) return kNoKeystroke;
  std::optional<platform::machine::Key> k = browser_keystroke({code, key, shift != 0, ctrl != 0, alt != 0});
  return k ? pack_key(*k) : kNoKeystroke;
}

// The `length` bytes at `bytes`, a DOS text file, as its lines in UTF-8;
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* zelk_page_readable_lines(const char* bytes, int length) {
  static std::string lines;
  lines = platform::text::cp437::readable_lines(std::string_view(bytes, static_cast<std::size_t>(length)));
  return lines.c_str();
}
}
