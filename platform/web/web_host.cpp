#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/display/real_clock.h"
#include "platform/picture/picture.h"
#include "platform/text/ascii.h"

// The page's side, in web_display.js.
extern "C" {
void zelk_web_present(const std::uint8_t* rgba, int width, int height);
void zelk_web_wait(int timeout_ms);  // returns to the event loop; -1 waits for a key
void zelk_web_wake();
void zelk_web_bell();
}

namespace platform::web {

WebHost::WebHost() : pixels_(static_cast<std::size_t>(picture::kWidth * picture::kHeight) * 4) {}

std::uint64_t WebHost::now_us() { return monotonic_micros(); }

WallClock WebHost::local_time() { return local_time_now(); }

void WebHost::idle_until(const VgaText& screen, Keyboard& keyboard, std::uint64_t until_us) {
  pump(screen, keyboard, until_us, true);
}

void WebHost::wait_for_key(const VgaText& screen, Keyboard& keyboard) { pump(screen, keyboard, std::nullopt, true); }

void WebHost::sleep(const VgaText& screen, Keyboard& keyboard, std::uint32_t ms) {
  pump(screen, keyboard, now_us() + static_cast<std::uint64_t>(ms) * 1000, false);
}

bool WebHost::serve(const VgaText& screen, Keyboard& keyboard) {
  // The page has one thread: long work gives the browser its turn once a
  // frame, to draw and to take keys, as a wait would.
  std::uint64_t now = now_us();
  if (now >= last_yield_us_ + kFrameMicros) {
    present(screen, true);
    zelk_web_wait(0);
    last_yield_us_ = now_us();
  }
  return push_keys(keyboard);
}

void WebHost::key_from_page(Key key) {
  keys_.push_back(key);
  zelk_web_wake();
}

void WebHost::finish(const VgaText& screen) { present(screen, false); }

bool WebHost::push_keys(Keyboard& keyboard) {
  bool typed_break = false;
  for (const Key& k : keys_) {
    if (k.ascii == ascii::kCtrlC) {
      typed_break = true;
      break;
    }
    keyboard.push(k);
  }
  keys_.clear();
  return typed_break;
}

void WebHost::pump(const VgaText& screen, Keyboard& keyboard, std::optional<std::uint64_t> until_us, bool for_key) {
  for (;;) {
    if (push_keys(keyboard)) throw WebBreak{};
    std::optional<std::uint64_t> wake = present(screen, true);
    if (for_key && keyboard.has_input()) return;
    std::uint64_t now = now_us();
    if (until_us && now >= *until_us) return;
    if (until_us && (!wake || *until_us < *wake)) wake = until_us;
    // Whole milliseconds, rounded up, so that the timer never fires early.
    zelk_web_wait(wake ? static_cast<int>((std::max(*wake, now) - now + 999) / 1000) : -1);
  }
}

std::optional<std::uint64_t> WebHost::present(const VgaText& screen, bool paced) {
  std::uint64_t now = now_us();
  std::uint64_t frame = picture::frame_at(now);
  bool changed = !shown_ || *shown_ != screen || picture::phase_change_shows(screen, shown_frame_, frame);
  std::optional<std::uint64_t> wake;
  if (std::optional<FramePacer::Frame> f = pacer_.begin(now, paced)) {
    if (f->bell) zelk_web_bell();
    if (changed) {
      picture::render(screen, frame, pixels_.data(), static_cast<std::size_t>(picture::kWidth) * 4,
                      picture::PixelFormat::kRgba);
      zelk_web_present(pixels_.data(), picture::kWidth, picture::kHeight);
      shown_ = screen;
      shown_frame_ = frame;
    }
    pacer_.end(now, changed);
  } else {
    wake = pacer_.wake_at(now, false);  // held back: at the end of the pace
  }
  // Blinking text and the cursor change phase every few frames: wake then
  // only if the screen shows it.
  if (std::optional<std::uint64_t> turn = picture::next_phase_change(screen, frame)) {
    std::uint64_t at = picture::frame_start(*turn);
    if (!wake || at < *wake) wake = at;
  }
  return wake;
}

}  // namespace platform::web
