// The page's key table: a small module of its own that runs on the page's
// thread, beside the program's worker, because the page must know at once,
// while a key event is dispatched, whether the program takes the key (and
// the browser must then not act on it) or the browser keeps it.
#include <emscripten.h>

#include <optional>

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
}
