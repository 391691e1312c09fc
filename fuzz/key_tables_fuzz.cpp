// The window's and the browser's keys on any events: every keystroke is a
// real one (a refused character, an extended key with its scan code, or a
// character), a control code comes only with the scan code of the key that
// makes it (or from Alt with keypad digits, as the BIOS composes it), a key
// going down without text gives the PC table's keystroke for its key and
// modifiers or nothing, and no event gives more keys than it could.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/pc_keyboard.h"
#include "platform/web/browser_keys.h"
#ifdef ZELK_FUZZ_WINDOW
#include "platform/window/window_keyboard.h"
#endif

using namespace platform;

namespace {

bool is_control(std::uint8_t c) { return (c != 0 && c < 0x20) || c == 0x7F; }

// A keystroke as the keyboard queue can hold it; `composed` for Alt with
// keypad digits, whose codes come without a scan code.
void check(const machine::Key& k, bool composed) {
  if (k.refused) {
    if (k.ascii != 0 || k.scan != 0) std::abort();
    return;
  }
  if (k.ascii == 0 && k.scan == 0) std::abort();  // no key gives 0 then 0
  if (is_control(k.ascii) && k.scan == 0 && !composed) std::abort();
}

// Reads the fuzzer's bytes as events.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool more() const { return pos_ < size_; }
  std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::string_view text() {
    std::size_t n = std::min<std::size_t>(byte() % 16, size_ - pos_);
    std::string_view s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

void browser_event(Reader& in) {
  std::uint8_t flags = in.byte();
  std::string code(in.text()), key(in.text());
  web::BrowserKeyEvent e{code, key, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0};
  std::optional<machine::Key> k = web::browser_keystroke(e);
  if (!k) return;
  check(*k, false);
  std::optional<machine::Key> again = web::browser_keystroke(e);
  if (!again || again->ascii != k->ascii || again->scan != k->scan || again->refused != k->refused) std::abort();
}

#ifdef ZELK_FUZZ_WINDOW
void window_event(Reader& in, window::WindowKeyboard& keyboard) {
  std::vector<machine::Key> keys;
  std::uint8_t kind = in.byte() % 5;
  bool composed = false;
  std::size_t most = 0;
  switch (kind) {
    case 0: {  // a key goes down: first what was waiting settles
      keyboard.events_done(keys);
      std::size_t before = keys.size();
      auto code = static_cast<SDL_Scancode>(in.byte() | (in.byte() & 1) << 8);
      auto mod = static_cast<std::uint16_t>(in.byte() | in.byte() << 8);
      keyboard.key_down(code, mod, (in.byte() & 1) != 0, keys);
      if (keys.size() > before + 1) std::abort();
      if (keys.size() == before + 1) {
        std::optional<machine::PcKey> pc = window::pc_key_at(code);
        std::optional<machine::Key> table = pc ? keystroke(*pc, window::modifiers_of(mod)) : std::nullopt;
        const machine::Key& k = keys.back();
        if (!table || table->ascii != k.ascii || table->scan != k.scan) std::abort();
      }
      most = keys.size();
      break;
    }
    case 1:
      keyboard.key_up(static_cast<SDL_Scancode>(in.byte()), keys);
      composed = true;
      most = 1;
      break;
    case 2: {
      std::string_view text = in.text();
      keyboard.text(text, keys);
      most = text.size();  // a character a byte at most, malformed ones too
      break;
    }
    case 3:
      keyboard.events_done(keys);
      most = 1;
      break;
    default:
      keyboard.focus_lost();
      break;
  }
  if (keys.size() > most) std::abort();
  for (const machine::Key& k : keys) check(k, composed);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
#ifdef ZELK_FUZZ_WINDOW
  window::WindowKeyboard keyboard;
#endif
  while (in.more()) {
    std::uint8_t which = in.byte();
#ifdef ZELK_FUZZ_WINDOW
    if (which & 1) {
      window_event(in, keyboard);
      continue;
    }
#endif
    (void)which;
    browser_event(in);
  }
  return 0;
}
