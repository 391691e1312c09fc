#include "platform/web/worker/web_host.h"

#include <emscripten.h>
#include <signal.h>

#include <algorithm>
#include <string>

#include "platform/display/real_clock.h"
#include "platform/display/typed_keys.h"
#include "platform/web/browser_keys.h"
#include "platform/web/packed_key.h"

// The page's side, in web_display.js.
extern "C" {
// The picture's pixel rows `top` up to `bottom` changed, and the text of
// the screen's rows `text_first` up to `text_end` (their lines, '\n' between
// them); `say` is what to tell a screen reader, or null.
void zelk_web_present(const std::uint8_t* rgba, int width, int height, int top, int bottom, int text_first,
                      int text_end, const char* text, const char* say);
void zelk_web_wait(int timeout_ms);  // returns to the event loop; -1 waits for a key
void zelk_web_wake();
void zelk_web_bell();
void zelk_web_ended(int status, const char* messages);
}

namespace platform::web {

namespace {

constexpr std::size_t kStride = static_cast<std::size_t>(picture::kWidth) * 4;

// The host of the run on the page, for its own keys, its field's text and
// the pack a visitor links, drops or picks.
WebHost* page_host = nullptr;

}  // namespace

WebHost::WebHost(ScreenGuide guide)
    : pixels_(static_cast<std::size_t>(picture::kWidth * picture::kHeight) * 4), reader_(std::move(guide)) {
  page_host = this;
}

WebHost::~WebHost() {
  if (page_host == this) page_host = nullptr;
}

std::uint64_t WebHost::now_us() { return display::monotonic_micros(); }

machine::WallClock WebHost::local_time() { return display::local_time_now(); }

void WebHost::work_turn() {
  std::uint64_t now = now_us();
  if (now < last_yield_us_ + machine::kFrameMicros) return;
  present(true);
  zelk_web_wait(0);
  last_yield_us_ = now_us();
}

bool WebHost::take_input() { return display::push_up_to_break(keys_, keyboard()); }

void WebHost::key_from_page(machine::Key key) {
  keys_.push_back(key);
  zelk_web_wake();
}

void WebHost::finish() {
  if (attached()) present(false);
  page_host = nullptr;
}

void WebHost::tell_page_ended(int status, const std::string& messages) { zelk_web_ended(status, messages.c_str()); }

bool WebHost::block(const machine::Wait&, std::optional<std::uint64_t> until_us) {
  std::uint64_t now = now_us();
  // Whole milliseconds, rounded up, so that the timer never fires early.
  zelk_web_wait(until_us ? static_cast<int>((std::max(*until_us, now) - now + 999) / 1000) : -1);
  return false;
}

void WebHost::present(bool paced) {
  const machine::VgaText& screen = this->screen();
  std::uint64_t now = now_us();
  std::uint64_t frame = picture::frame_at(now);
  std::optional<display::FramePacer::Frame> f = pacer().begin(now, paced);
  if (!f) return;
  if (f->bell) zelk_web_bell();
  picture::Rows rows = shown_.rows_to_draw(screen, frame);
  if (!rows.empty()) {
    // The page keeps the last picture: only the rows that changed are
    // drawn again (the clock's second, the marker's two rows).
    picture::render(screen, frame, pixels_.data(), kStride, picture::PixelFormat::kRgba, rows);
    ScreenReaderFeed::Update text = reader_.update(screen, rows);
    zelk_web_present(pixels_.data(), picture::kWidth, picture::kHeight, rows.first * picture::kCellHeight,
                     rows.end * picture::kCellHeight, text.first, text.end, text.lines.c_str(),
                     text.say ? text.say->c_str() : nullptr);
    shown_.drawn(screen, frame);
  }
  pacer().end(now, !rows.empty());
}

// A frame held back by the pace falls due at the next refresh; blinking text
// and the cursor change phase every few frames, which wakes the page only if
// what it shows has them.
std::optional<std::uint64_t> WebHost::next_wake(std::uint64_t now) {
  std::optional<std::uint64_t> wake = pacer().wake_at(now, false);
  if (std::optional<std::uint64_t> turn = shown_.next_turn_us(now)) wake = wake ? std::min(*wake, *turn) : *turn;
  return wake;
}

}  // namespace platform::web

// What the page sends the program's worker (program_worker.js): the
// keystrokes of its keyboard, its on-screen keys and the text its field was
// given (page/page.js), the pack a visitor gave it (page/pack.js), while a
// run is on it.
extern "C" {

// A keystroke the page's key table made of a key event, packed as
// platform/web/packed_key.h packs it (page/page_keys.cpp).
EMSCRIPTEN_KEEPALIVE void zelk_web_key(int packed) {
  using platform::web::page_host;
  if (page_host) page_host->key_from_page(platform::web::unpack_key(packed));
}

// A key as a script names it: "Down", "Enter", "Q", "Ctrl-C".
EMSCRIPTEN_KEEPALIVE void zelk_web_press(const char* name) {
  using platform::web::page_host;
  std::optional<platform::machine::Key> key = platform::machine::keystroke_named(name);
  if (page_host && key) page_host->key_from_page(*key);
}

EMSCRIPTEN_KEEPALIVE void zelk_web_type(const char* utf8) {
  using platform::web::page_host;
  if (!page_host) return;
  for (const platform::machine::Key& key : platform::web::browser_text(utf8)) page_host->key_from_page(key);
}

// A file the worker put in the program's file system at `path` (a pack
// linked, dropped or picked): taken as the pack when the running program
// reads one. Returns what is wrong with it, or an empty string, which the
// worker reads before it gives the program anything else.
EMSCRIPTEN_KEEPALIVE const char* zelk_web_pack_given(const char* path) {
  using platform::web::page_host;
  static std::string said;
  said = "the program is not running, or reads no pack";
  if (page_host != nullptr && page_host->pack_given) said = page_host->pack_given(path);
  return said.c_str();
}
}
