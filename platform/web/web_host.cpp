#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <ctime>

#include "platform/picture/picture.h"

// The page's side, in web_display.js.
extern "C" {
void zelk_web_present(const std::uint8_t* rgba, int width, int height);
void zelk_web_wait(int timeout_ms);  // returns to the event loop; -1 waits for a key
void zelk_web_wake();
void zelk_web_bell();
}

namespace platform::web {

namespace {

// Whether two screens make the same picture at the same blink phase.
bool same_screen(const VgaText& a, const VgaText& b) {
  return a.cells == b.cells && a.palette == b.palette && a.dac == b.dac && a.cursor_col == b.cursor_col &&
         a.cursor_row == b.cursor_row && a.cursor_shape == b.cursor_shape && a.mode == b.mode &&
         a.blink_enabled == b.blink_enabled;
}

// The first microsecond of display frame `frame`.
std::uint64_t frame_start_us(std::uint64_t frame) {
  return (frame * 1'000'000 + picture::kFramesPerSecond - 1) / picture::kFramesPerSecond;
}

}  // namespace

WebHost::WebHost()
    : start_ms_(emscripten_get_now()), pixels_(static_cast<std::size_t>(picture::kWidth * picture::kHeight) * 4) {}

std::uint64_t WebHost::now_us() { return static_cast<std::uint64_t>((emscripten_get_now() - start_ms_) * 1000.0); }

WallClock WebHost::wall_clock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm t{};
  localtime_r(&ts.tv_sec, &t);
  return WallClock{t.tm_year + 1900,
                   t.tm_mon + 1,
                   t.tm_mday,
                   t.tm_hour,
                   t.tm_min,
                   t.tm_sec,
                   static_cast<int>(ts.tv_nsec / 10'000'000)};
}

void WebHost::idle(const VgaText& screen, Keyboard& keyboard) { pump(screen, keyboard, now_us() + kFrameMicros, true); }

void WebHost::wait_for_key(const VgaText& screen, Keyboard& keyboard) { pump(screen, keyboard, std::nullopt, true); }

void WebHost::sleep(const VgaText& screen, Keyboard& keyboard, std::uint32_t ms) {
  pump(screen, keyboard, now_us() + static_cast<std::uint64_t>(ms) * 1000, false);
}

void WebHost::key_from_page(Key key) {
  keys_.push_back(key);
  zelk_web_wake();
}

void WebHost::finish(const VgaText& screen) { present(screen, false); }

void WebHost::pump(const VgaText& screen, Keyboard& keyboard, std::optional<std::uint64_t> until_us, bool for_key) {
  for (;;) {
    for (Key k : keys_) keyboard.push(k);
    keys_.clear();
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
  bool changed = !shown_ || !same_screen(*shown_, screen) || picture::phase_change_shows(screen, shown_frame_, frame);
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
  std::uint64_t turn = (frame / picture::kCursorBlinkFrames + 1) * picture::kCursorBlinkFrames;
  if (picture::phase_change_shows(screen, frame, turn) && (!wake || frame_start_us(turn) < *wake))
    wake = frame_start_us(turn);
  return wake;
}

}  // namespace platform::web
