#include "platform/window/window_host.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "platform/display/real_clock.h"
#include "platform/display/typed_keys.h"
#include "platform/text/shown_name.h"
#include "platform/window/bell_tone.h"

namespace platform::window {

namespace {

constexpr std::uint64_t kFlashMicros = 100'000;
constexpr int kAudioRate = 44100;

// The X server gone (killed, its connection cut): Xlib would print lines of
// its own and exit with 1, as if Esc had been typed. Noted instead; the wait
// in progress ends the run as a hang-up, as a closed terminal does.
bool x_connection_lost = false;

int note_x_connection_lost(Display*) {
  x_connection_lost = true;
  return 0;
}

void stay_after_x_connection_lost(Display*, void*) { x_connection_lost = true; }

}  // namespace

WindowHost::WindowHost(const WindowOptions& options)
    : shape_(options.four_by_three ? Shape::four_by_three : Shape::square_pixels) {
  // Signals stay the process's own: SDL would turn Ctrl-C in the starting
  // terminal into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Alt-Tab and the like belong to the desktop; losing focus must not iconify.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The window's own pixels, sent to the desktop a changed rectangle at a
  // time: a renderer behind the surface would redraw the whole window.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The desktop the environment names, and only that: not the off-screen or
  // dummy drivers SDL falls back to, which would run the program unseen.
  // SDL_VIDEODRIVER still wins.
  std::string drivers, where;
  for (auto [var, driver] : {std::pair{"DISPLAY", "x11"}, std::pair{"WAYLAND_DISPLAY", "wayland"}}) {
    const char* v = std::getenv(var);
    if (v == nullptr || *v == '\0') continue;
    // Appended piece by piece: GCC 12 at -O2 takes `"" + std::string` for a
    // memcpy that may overlap (-Wrestrict, a false positive).
    if (!drivers.empty()) drivers += ',';
    drivers += driver;
    if (!where.empty()) where += " or ";
    where += var;
    where += '=';
    where += v;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  const std::vector<int> sockets_before = open_sockets();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw WindowError{"no desktop answers at " + where + " (" + SDL_GetError() + ")"};
  Rect base = picture_size(shape_);
  int factor = 1;
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) factor = first_window_factor(usable.w, usable.h * 9 / 10, shape_);
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, base.w * factor,
                             base.h * factor, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    std::string why = SDL_GetError();
    SDL_Quit();
    throw WindowError{why};
  }
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    ::Display* display = info.info.x11.display;  // X11's, not the base class
    x_fd_ = ConnectionNumber(display);
    display_name_ = DisplayString(display);
    XSetIOErrorHandler(note_x_connection_lost);
    XSetIOErrorExitHandler(display, stay_after_x_connection_lost, nullptr);
    side_ = SideConnections::opened_since(sockets_before, x_fd_);
    x_put_.open(display, info.info.x11.window);
  }
  program_name_ = options.title;
  pixels_.resize(static_cast<std::size_t>(picture::kWidth) * picture::kHeight);
  changed_columns_.assign(picture::kHeight, Columns{0, picture::kWidth});
  SDL_StartTextInput();
  // Black until the program's first frame.
  if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
  }
}

WindowHost::~WindowHost() {
  if (audio_ != 0) SDL_CloseAudioDevice(audio_);
  if (x_connection_lost) return;  // nothing more can be asked of the X server
  x_put_.close();
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

std::uint64_t WindowHost::now_us() { return display::monotonic_micros(); }

machine::WallClock WindowHost::local_time() { return display::local_time_now(); }

void WindowHost::present(bool paced) {
  const machine::VgaText& screen = this->screen();
  std::uint64_t now = now_us();
  if (flash_until_us_ && now >= *flash_until_us_) {
    flash_until_us_.reset();
    pacer().repaint();
  }
  std::optional<display::FramePacer::Frame> f = pacer().begin(now, paced);
  if (!f) return;
  bool all = f->repaint;
  if (f->bell) all = ring(now) || all;
  std::uint64_t frame = picture::frame_at(now);
  picture::Rows rows = shown_.rows_to_draw(screen, frame);
  if (rows.empty() && !all) {
    pacer().end(now, false);  // a screen standing still costs a compare
    return;
  }
  if (!rows.empty()) {
    picture::render_indexed(screen, frame, pixels_.data(), picture::kWidth, rows);
    // A DAC write: every pixel that shows a colour it changed.
    std::array<machine::Rgb, 256> colours = picture::dac_colours(screen);
    for (std::size_t i = 0; i < colours.size(); ++i) recoloured_[i] = colours[i] != colours_[i];
    colours_ = colours;
    shown_.drawn(screen, frame);
  }
  bool sent = draw(all, rows);
  drawn_since_pump_ = drawn_since_pump_ || sent;
  pacer().end(now, sent);
}

std::optional<std::uint64_t> WindowHost::next_wake(std::uint64_t now) {
  std::optional<std::uint64_t> wake = pacer().wake_at(now, false);
  auto sooner = [&wake](std::optional<std::uint64_t> t) {
    if (t) wake = wake ? std::min(*wake, *t) : *t;
  };
  sooner(shown_.next_turn_us(now));
  sooner(flash_until_us_);
  return wake;
}

bool WindowHost::draw(bool all, picture::Rows rows) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
  constexpr std::size_t kRow = picture::kWidth;
  if (drawn_.size() != pixels_.size()) {
    drawn_ = pixels_;
    all = true;
  }
  // Only the pixel lines of the text rows drawn again can differ, and of
  // each only the columns from its first difference to its last: a pixel
  // changed, or one whose colour the DAC changed.
  for (int y = 0; y < picture::kHeight; ++y) {
    auto row = static_cast<std::ptrdiff_t>(y) * static_cast<std::ptrdiff_t>(kRow);
    int text_row = y / picture::kCellHeight;
    Columns& changed = changed_columns_[static_cast<std::size_t>(y)];
    changed = {};
    if (all) {
      changed = {0, picture::kWidth};
    } else if (text_row >= rows.first && text_row < rows.end) {
      const std::uint8_t* now = pixels_.data() + row;
      const std::uint8_t* before = drawn_.data() + row;
      auto differs = [&](int x) { return now[x] != before[x] || recoloured_[now[x]]; };
      int first = 0, last = picture::kWidth;
      while (first < last && !differs(first)) ++first;
      while (last > first && !differs(last - 1)) --last;
      changed = {first, last};
    }
  }
  if (!rows.empty())
    std::copy(pixels_.begin() + static_cast<std::ptrdiff_t>(rows.first * picture::kCellHeight * kRow),
              pixels_.begin() + static_cast<std::ptrdiff_t>(rows.end * picture::kCellHeight * kRow),
              drawn_.begin() + static_cast<std::ptrdiff_t>(rows.first * picture::kCellHeight * kRow));

  const Rect r = fit_picture(surface->w, surface->h, shape_);
  // Each colour in the window's pixel format; the flash lightens them all.
  std::array<Uint32, 256> lut{};
  for (std::size_t i = 0; i < lut.size(); ++i) {
    machine::Rgb c = colours_[i];
    if (flash_until_us_)
      c = {static_cast<std::uint8_t>((c.r + 255) / 2), static_cast<std::uint8_t>((c.g + 255) / 2),
           static_cast<std::uint8_t>((c.b + 255) / 2)};
    lut[i] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
  }
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  if (all) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  // Nearest source pixel for each window pixel: whole factors give exact
  // blocks, other sizes the picture's shape.
  std::vector<int> src_x(static_cast<std::size_t>(r.w));
  for (int x = 0; x < r.w; ++x) src_x[static_cast<std::size_t>(x)] = x * picture::kWidth / r.w;
  std::vector<SDL_Rect> rects;
  for (int y = 0; y < r.h; ++y) {
    int sy = y * picture::kHeight / r.h;
    Columns span = shown_columns(changed_columns_[static_cast<std::size_t>(sy)], r.w);
    if (span.empty()) continue;
    auto* out = reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) +
                                          static_cast<std::ptrdiff_t>(r.y + y) * surface->pitch) +
                r.x;
    const std::uint8_t* in = pixels_.data() + static_cast<std::size_t>(sy) * kRow;
    for (int x = span.from; x < span.to; ++x) out[x] = lut[in[src_x[static_cast<std::size_t>(x)]]];
    // Runs of changed lines go out as one rectangle each, as wide as the
    // widest change in them: the clock's digits, not the whole row.
    if (!rects.empty() && rects.back().y + rects.back().h == r.y + y) {
      SDL_Rect& run = rects.back();
      int from = std::min(run.x, r.x + span.from), to = std::max(run.x + run.w, r.x + span.to);
      run = SDL_Rect{from, run.y, to - from, run.h + 1};
    } else {
      rects.push_back(SDL_Rect{r.x + span.from, r.y + y, span.to - span.from, 1});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (all)
    SDL_UpdateWindowSurface(window_);
  else if (!rects.empty() && !(x_put_.takes(*surface, rects) && x_put_.put(*surface, rects)))
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  return all || !rects.empty();
}

// The speaker's beep, or a short flash of the picture where no audio device
// opens; true for the flash, which the frame must draw whole.
bool WindowHost::ring(std::uint64_t now) {
  if (!audio_tried_) {
    audio_tried_ = true;
    // ALSA tells a missing sound card on standard error, line after line:
    // a machine without one gets the flash, and nothing said.
    int saved_stderr = dup(STDERR_FILENO);
    int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_stderr >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      SDL_AudioSpec want{};
      want.freq = kAudioRate;
      want.format = AUDIO_S16SYS;
      want.channels = 1;
      want.samples = 1024;
      audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      if (audio_ != 0) SDL_PauseAudioDevice(audio_, 0);
    }
    if (saved_stderr >= 0 && null_fd >= 0) dup2(saved_stderr, STDERR_FILENO);
    if (null_fd >= 0) close(null_fd);
    if (saved_stderr >= 0) close(saved_stderr);
  }
  if (audio_ != 0) {
    static const std::vector<std::int16_t> kTone = bell_samples(kAudioRate);
    if (SDL_GetQueuedAudioSize(audio_) == 0)
      SDL_QueueAudio(audio_, kTone.data(), static_cast<Uint32>(kTone.size() * sizeof(std::int16_t)));
    return false;
  }
  flash_until_us_ = now + kFlashMicros;
  return true;
}

void WindowHost::toggle_full_screen() {
  bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  pacer().repaint();
}

void WindowHost::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      throw machine::DisplayEnded{SIGHUP};
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) throw machine::DisplayEnded{SIGHUP};
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) window_keyboard_.focus_lost();
      // The window's surface follows its size when next asked for.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED)
        pacer().repaint();
      break;
    case SDL_KEYDOWN:
      if (window_keyboard_.key_down(e.key.keysym.scancode, e.key.keysym.mod, e.key.repeat != 0, keys_) ==
          WindowKeyboard::Command::toggle_full_screen)
        toggle_full_screen();
      break;
    case SDL_KEYUP:
      window_keyboard_.key_up(e.key.keysym.scancode, keys_);
      break;
    case SDL_TEXTINPUT:
      window_keyboard_.text(e.text.text, keys_);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (holding_last_screen_) dismissed_ = true;
      break;
    case SDL_DROPFILE:
      take_dropped_file(e.drop.file);
      break;
    default:
      break;
  }
}

void WindowHost::take_dropped_file(char* file) {
  std::unique_ptr<char, void (*)(void*)> owned(file, SDL_free);
  if (file == nullptr || !pack_given) return;  // a program that reads no pack
  std::string error = pack_given(file);
  if (!error.empty())
    std::fprintf(stderr, "%s: cannot read the pack '%s': %s\n", program_name_.c_str(), text::shown_name(file).c_str(),
                 error.c_str());
}

bool WindowHost::push_keys(machine::Keyboard& keyboard) {
  window_keyboard_.events_done(keys_);
  return display::push_up_to_break(keys_, keyboard);
}

void WindowHost::end_if_display_lost() {
  if (!x_connection_lost || told_display_lost_) return;
  told_display_lost_ = true;
  std::fprintf(stderr, "%s: the display %s went away\n", program_name_.c_str(),
               text::shown_name(display_name_).c_str());
  throw machine::DisplayEnded{SIGHUP};
}

bool WindowHost::take_input() {
  end_if_display_lost();
  return push_keys(keyboard());
}

bool WindowHost::block(const machine::Wait& w, std::optional<std::uint64_t> until_us) {
  int timeout_ms = -1;
  if (until_us) {
    std::uint64_t now = now_us();
    timeout_ms = static_cast<int>(*until_us > now ? (*until_us - now + 999) / 1000 : 0);
  }
  SDL_Event e;
  if (x_fd_ >= 0) {
    wait_on_x(timeout_ms, w.watch_fd);
    return extra_ready_;
  }
  if (w.watch_fd >= 0) {
    // SDL cannot wait on a file as well: wait on the file a frame at a
    // time, reading the window's events between.
    int slice = static_cast<int>(machine::kFrameMicros / 1000);
    pollfd pfd{w.watch_fd, POLLIN, 0};
    int ready = poll(&pfd, 1, timeout_ms < 0 ? slice : std::min(timeout_ms, slice));
    while (SDL_PollEvent(&e) != 0) handle(e);
    return ready > 0 || (ready < 0 && errno != EINTR);  // for the reader to see: data, its end, an error
  }
  bool got = timeout_ms < 0 ? SDL_WaitEvent(&e) != 0 : SDL_WaitEventTimeout(&e, timeout_ms) != 0;
  if (got) {
    handle(e);
    while (SDL_PollEvent(&e) != 0) handle(e);
  }
  return false;
}

// On X11 the wait is on the X connection itself, and on the other
// connections SDL opened as it started (side_connections.h), where an input
// method's messages come: SDL's own wait reads the X connection several
// times over at each wake and the buses only after an X event. SDL is pumped
// when one of them has something, after a frame (which can leave events read
// from the X connection but not yet taken), and at any wake 50 ms or more
// after it last was. A wait with no end, or a long one, still pumps it once a
// second, for what SDL does in its pump on a timer of its own (a focus change
// held back after a change of video mode).
void WindowHost::wait_on_x(int timeout_ms, int extra_fd) {
  constexpr std::uint64_t kPumpAtLeastMicros = 50'000;
  constexpr int kLongestPollMs = 1000;
  auto pump_sdl = [this] {
    SDL_PumpEvents();
    last_pump_us_ = now_us();
    drawn_since_pump_ = false;
  };
  if (drawn_since_pump_) pump_sdl();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) timeout_ms = 0;
  // A negative descriptor is left out by poll.
  std::vector<pollfd>& fds = poll_fds_;
  fds.assign({{x_fd_, POLLIN, 0}, {extra_fd, POLLIN, 0}});
  side_.add_to(fds);
  int ready = poll(fds.data(), fds.size(), timeout_ms < 0 ? kLongestPollMs : std::min(timeout_ms, kLongestPollMs));
  extra_ready_ = extra_fd >= 0 && (ready > 0 ? fds[1].revents != 0 : ready < 0 && errno != EINTR);
  bool side_ready = ready > 0 && side_.ready(fds, 2);
  if ((ready > 0 && fds[0].revents != 0) || side_ready || now_us() >= last_pump_us_ + kPumpAtLeastMicros) pump_sdl();
  if (side_ready) side_.after_pump();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
}

void WindowHost::work_turn() {
  std::uint64_t now = now_us();
  if (now < last_served_us_ + 1000) return;
  last_served_us_ = now;
  present(true);
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) handle(e);
}

// The last screen stays, the title saying the program ended, until a key, a
// click or the window's closing (Ctrl-C and a lost display end it too); the
// process then ends with the program's own status. Keys typed before the
// end were the program's: only what comes now counts.
void WindowHost::program_ended() {
  SDL_SetWindowTitle(window_, (program_name_ + " (ended)").c_str());
  keys_.clear();
  keyboard().clear();
  holding_last_screen_ = true;
  try {
    machine::Wait until_a_key;
    until_a_key.for_key = true;
    wait(until_a_key);
  } catch (const machine::DisplayEnded&) {
  }
}

}  // namespace platform::window
