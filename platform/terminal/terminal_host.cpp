#include "platform/terminal/terminal_host.h"

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include "platform/display/real_clock.h"
#include "platform/terminal/kitty_graphics.h"
#include "platform/terminal/sequences.h"

namespace platform::terminal {

namespace {

constexpr short kReadable = POLLIN | POLLHUP | POLLERR;

// How long after the queries their answers may still come, over a slow link,
// and be told from keys: an Esc waits for the rest of an answer meanwhile, as
// long as the queries' bound.
constexpr std::uint64_t kAnswersAwaitedMicros = 30'000'000;
static_assert(kAnswerEscTimeoutMicros == kProbeMicros);

}  // namespace

TerminalHost::TerminalHost(int tty_fd, int out_fd, ColourDepth depth, std::string name)
    : name_(std::move(name)), terminal_(tty_fd, out_fd), input_(terminal_), cells_(depth) {
  out_.reserve(64 * 1024);
}

void TerminalHost::start() {
  input_.start();
  terminal_.take();
  started_ = true;
  probe();
  set_charset(choose_charset(abilities_.utf8, text::locale_codeset()));
  grow();
}

void TerminalHost::grow() {
  int columns = terminal_.columns(), rows = terminal_.rows();
  if (!growing_allowed_ || (columns >= machine::kColumns && rows >= machine::kRows)) return;
  std::pair<int, int> wanted{std::max(columns, machine::kColumns), std::max(rows, machine::kRows)};
  std::string request;
  seq::append_resize_request(request, wanted.first, wanted.second);
  if (!terminal_.write_patiently(request, kProbeMicros)) return;
  terminal_.grown({columns, rows}, wanted);
  // A terminal that grows says so by SIGWINCH, which is left for the first
  // wait to act on; its size is read here.
  pollfd fd{input_.signal_fd(), POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(kGrowMicros / 1000)) > 0) terminal_.resized();
}

std::vector<std::string> TerminalHost::notice_lines() const {
  const int columns = terminal_.columns(), rows = terminal_.rows();
  std::string missing;
  if (columns < machine::kColumns) missing = std::to_string(machine::kColumns - columns) + " columns wider";
  if (rows < machine::kRows) {
    if (!missing.empty()) missing += " and ";
    missing += std::to_string(machine::kRows - rows) + (machine::kRows - rows == 1 ? " row" : " rows") + " taller";
  }
  std::vector<std::string> lines = {
      name_ + ": the terminal is " + std::to_string(columns) + "x" + std::to_string(rows) + "; 80x25 is needed.",
      "Make it " + missing + ".",
      "Keys typed are ignored until it is larger.",
  };
  PixelSize cell = cell_size();
  if (picture_ && cell.known()) {
    // The cells that hold the picture in this terminal's font (sixel keeps
    // the last row free).
    int picture_columns = (picture::kWidth + cell.width - 1) / cell.width;
    int picture_rows = (picture::kHeight + cell.height - 1) / cell.height + (sixel_ != nullptr ? 1 : 0);
    lines.push_back("The VGA picture needs 720x400 pixels: " + std::to_string(picture_columns) + "x" +
                    std::to_string(picture_rows) + " cells here.");
  }
  return lines;
}

void TerminalHost::probe() {
  if (!terminal_.write_patiently(probe_queries(pictures_allowed_), kProbeMicros)) return;
  input_.expect_answers(now_us() + kAnswersAwaitedMicros);
  std::uint64_t deadline = now_us() + kProbeMicros;
  bool ended = false;  // the device attributes came: no answer is still to come
  while (!ended) {
    std::uint64_t now = now_us();
    if (now >= deadline) break;
    pollfd fd{terminal_.tty_fd(), POLLIN, 0};
    int ready = poll(&fd, 1, static_cast<int>((deadline - now + 999) / 1000));
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && !input_.read_answers(now_us())) break;  // gone: the first wait tells
    for (const TerminalReport& r : input_.take_reports()) ended = take_probe_report(r, abilities_) || ended;
  }
  reported_area_ = abilities_.text_area;
  reported_cell_ = abilities_.cell;
  reported_limit_ = abilities_.graphics_limit;
  PictureKind kind = picture_kind(abilities_, pictures_allowed_);
  if (kind == PictureKind::kitty) {
    picture_ = std::make_unique<PicturePainter>(std::make_unique<KittyGraphics>());
  } else if (kind == PictureKind::sixel) {
    auto sixel = std::make_unique<SixelGraphics>(cell_size());
    sixel_ = sixel.get();
    picture_ = std::make_unique<PicturePainter>(std::move(sixel));
  }
}

TerminalHost::Showing TerminalHost::showing() const {
  if (painter_ == &cells_) return Showing::cells;
  return sixel_ != nullptr ? Showing::sixel_picture : Showing::kitty_picture;
}

void TerminalHost::take_report(const TerminalReport& report) {
  using Kind = TerminalReport::Kind;
  auto param = [&report](int i) { return report.params[static_cast<std::size_t>(i)]; };
  switch (report.kind) {
    case Kind::text_area_pixels:
      reported_area_ = reported_size(param(1), param(2));
      break;
    case Kind::cell_pixels:
      reported_cell_ = reported_size(param(1), param(2));
      break;
    case Kind::graphics_limit:  // a late answer to the probe
      if (PixelSize limit = graphics_limit_of(report); limit.known()) reported_limit_ = limit;
      break;
    case Kind::graphics:
      // The terminal could not take our image after all: cells from now on.
      if (picture_ && sixel_ == nullptr && is_kitty_image_error(report.text)) pictures_failed_ = true;
      break;
    case Kind::device_attributes:  // late answers to the probe: text it stays
    case Kind::cursor_position:
      break;
  }
}

TerminalSize TerminalHost::size() const {
  return TerminalSize{terminal_.columns(), terminal_.rows(), terminal_.pixels(), reported_area_, reported_cell_};
}

PixelSize TerminalHost::cell_size() const { return size().cell(); }

PixelSize TerminalHost::text_area() const { return size().text_area(); }

void TerminalHost::choose_painter() {
  ScreenPainter* wanted = &cells_;
  bool rescaled = false;
  if (picture_ && !pictures_failed_) {
    if (sixel_ != nullptr) sixel_->set_cell(cell_size());
    int scale = picture_scale(within_limit(picture_->room(text_area()), reported_limit_));
    rescaled = scale != picture_->scale();
    picture_->set_scale(scale);
    if (picture_->scale() > 0) wanted = picture_.get();
  }
  terminal_.set_picture_fits(wanted != &cells_);
  // A picture of another size (an answer that came after the frame, a
  // limit told anew) replaces the one shown at once, as a new painter does.
  if (rescaled && wanted == painter_ && wanted != &cells_) pacer().repaint();
  if (wanted == painter_) return;
  painter_ = wanted;
  pacer().repaint();
}

void TerminalHost::set_charset(const TerminalCharset& charset) {
  cells_.set_charset(charset);
  input_.set_charset(charset);
}

void TerminalHost::finish() {
  if (!started_) return;
  started_ = false;
  // The last frame and the restore sequence go if the terminal takes them;
  // its modes are given back in any case.
  if (attached()) send_frame(false, nullptr);
  int bottom_row = machine::kRows;
  if (painter_ == picture_.get() && cell_size().known()) {
    int height = picture::kHeight * picture_->scale();
    bottom_row = std::min(terminal_.rows(), (height + cell_size().height - 1) / cell_size().height);
  }
  // (A terminal grown for the screen gets its size back there, unless its
  // size has been changed since by someone else.)
  terminal_.give_back(kLastWordsPatienceMicros, bottom_row);
  input_.stop();
}

std::uint64_t TerminalHost::now_us() { return display::monotonic_micros(); }

machine::WallClock TerminalHost::local_time() { return display::local_time_now(); }

// Paced frames come at most once per display refresh; the last frame before
// the terminal is given back is not. The renderer holds what the terminal
// shows, so a screen that stands still sends nothing and counts no frame.
void TerminalHost::send_frame(bool paced, machine::Keyboard* keyboard) {
  // A frame cut off in a string is closed before anything else.
  out_.clear();
  out_ += terminal_.closer();
  // What the terminal answered meanwhile, however it was read (in a wait, or
  // while a frame went out), decides this frame.
  for (const TerminalReport& r : input_.take_reports()) take_report(r);
  if (terminal_.take_lost()) {
    pacer().repaint();
    // A new size: the text area in pixels is asked again where the system
    // does not tell it and no cell size is known to reckon it from.
    reported_area_ = {};
    if (picture_ && !terminal_.pixels().known() && !reported_cell_.known()) out_ += seq::kTextAreaPixelsQuery;
  }
  choose_painter();
  pacer().set_fits(terminal_.fits());
  std::uint64_t now = now_us();
  std::optional<display::FramePacer::Frame> frame = pacer().begin(now, paced);
  if (!frame) {
    if (!out_.empty() && keyboard != nullptr) send(out_, *keyboard);
    return;
  }
  bool picture_frame = painter_ != &cells_ && !frame->too_small;
  if (picture_shown_ && !picture_frame) {
    picture_->remove(out_);  // the cells or the notice come back
    picture_shown_ = false;
  }
  if (frame->repaint) {
    out_ += seq::kClearScreen;
    painter_->invalidate();
  }
  if (frame->draw_notice) {
    // One line each, cut to the terminal's width, as many as it has rows.
    const std::vector<std::string> lines = notice_lines();
    out_ += seq::kClearScreen;
    for (int i = 0; i < static_cast<int>(lines.size()) && i < terminal_.rows(); ++i) {
      if (i > 0) out_ += "\r\n";
      out_.append(lines[static_cast<std::size_t>(i)], 0, static_cast<std::size_t>(terminal_.columns()));
    }
  } else if (!frame->too_small) {
    cells_.set_terminal_columns(terminal_.columns());
    painter_->paint(screen(), now, out_);
    picture_shown_ = picture_shown_ || picture_frame;
  }
  if (frame->bell) out_ += '\a';
  if (!out_.empty()) {
    bool sent = keyboard != nullptr ? send(out_, *keyboard) : terminal_.write_patiently(out_, kLastWordsPatienceMicros);
    if (!sent) {
      // What the terminal shows is no longer known.
      painter_->invalidate();
      pacer().repaint();
    }
  }
  pacer().end(now, !out_.empty());
  // What the terminal answered while the frame went out (a write it did not
  // take at once reads the keys meanwhile) is acted on now, not only when the
  // next key comes: the text area that answers a resize's query, say.
  act_on_reports();
}

void TerminalHost::act_on_reports() {
  std::vector<TerminalReport> reports = input_.take_reports();
  if (reports.empty()) return;
  for (const TerminalReport& r : reports) take_report(r);
  choose_painter();
}

bool TerminalHost::send(std::string_view bytes, machine::Keyboard& keyboard) {
  // A stop that comes meanwhile (a signal, Ctrl-Z, the break key) is acted
  // on at the end of the graphics command's chunk being sent, a few
  // kilobytes at most, which kitty then takes whole; anywhere else (in the
  // cells, in a sixel image of megabytes) at once. A terminal that takes
  // nothing for kLastWordsPatienceMicros while a stop waits is cut off all
  // the same. What closes a string cut off goes first in whatever is written
  // next.
  struct Hold {
    TerminalInput& input;
    ~Hold() { input.hold_stops(false); }
  } hold{input_};
  input_.hold_stops(true);
  std::uint64_t give_up_at = 0;  // while a stop waits
  // Acts on what was held (an end throws); true when it stopped the program.
  auto act_on_held = [this] {
    input_.hold_stops(false);
    return input_.release_stops();
  };
  // The frame given up: what was held is acted on all the same.
  auto give_up = [&act_on_held] {
    act_on_held();
    return false;
  };
  try {
    for (;;) {
      ssize_t n = terminal_.write_now(bytes);
      if (n < 0) return give_up();  // the terminal is gone
      bytes.remove_prefix(static_cast<std::size_t>(n));
      if (input_.stop_held() || input_.break_typed()) {
        std::uint64_t now = now_us();
        if (n > 0 || give_up_at == 0) give_up_at = now + kLastWordsPatienceMicros;
        if (!terminal_.inside_chunk() || now >= give_up_at) {
          bool suspended = act_on_held();
          return bytes.empty() && !suspended;  // the rest of a frame cut short is not sent
        }
      }
      if (bytes.empty()) return true;
      // The terminal is not reading: wait for room, still serving signals and
      // keys, so that a signal or the break key can end the program meanwhile.
      pollfd fds[3] = {
          {terminal_.out_fd(), POLLOUT, 0}, {input_.signal_fd(), POLLIN, 0}, {terminal_.tty_fd(), POLLIN, 0}};
      int timeout_ms = -1;
      if (give_up_at != 0) {
        std::uint64_t now = now_us();
        timeout_ms = static_cast<int>(give_up_at > now ? (give_up_at - now + 999) / 1000 : 0);
      }
      int ready = poll(fds, 3, timeout_ms);
      if (ready < 0 && errno != EINTR) return give_up();
      if (ready > 0 && (fds[1].revents & kReadable) != 0) input_.handle_signals();
      if (ready > 0 && (fds[2].revents & kReadable) != 0) input_.read_keys(keyboard, now_us());
    }
  } catch (...) {
    painter_->invalidate();  // a frame cut short
    throw;
  }
}

std::optional<std::uint64_t> TerminalHost::next_wake(std::uint64_t now) {
  std::optional<std::uint64_t> wake = input_.deadline();
  auto sooner = [&wake](std::optional<std::uint64_t> t) {
    if (t) wake = wake ? std::min(*wake, *t) : *t;
  };
  sooner(pacer().wake_at(now, false));
  sooner(painter_->next_change_us(now));
  return wake;
}

bool TerminalHost::block(const machine::Wait& w, std::optional<std::uint64_t> until_us) {
  pollfd fds[3] = {{terminal_.tty_fd(), POLLIN, 0}, {input_.signal_fd(), POLLIN, 0}, {w.watch_fd, POLLIN, 0}};
  timespec timeout{};
  timespec* timeout_p = nullptr;
  if (until_us) {
    std::uint64_t now = now_us();
    std::uint64_t wait = *until_us > now ? *until_us - now : 0;
    timeout.tv_sec = static_cast<time_t>(wait / 1'000'000);
    timeout.tv_nsec = static_cast<long>(wait % 1'000'000) * 1000;
    timeout_p = &timeout;
  }
  int ready = ppoll(fds, w.watch_fd >= 0 ? 3 : 2, timeout_p, nullptr);
  if (ready < 0) return errno != EINTR;
  read_input((fds[1].revents & kReadable) != 0, (fds[0].revents & kReadable) != 0);
  return w.watch_fd >= 0 && (fds[2].revents & kReadable) != 0;
}

void TerminalHost::read_input(bool signalled, bool typed) {
  if (signalled) input_.handle_signals();
  if (!typed) return;
  input_.read_keys(keyboard(), now_us());
  // What the terminal answered is acted on as it comes, whether or not a
  // frame follows before the program goes on.
  act_on_reports();
}

bool TerminalHost::take_input() {
  input_.expire(keyboard(), now_us());
  return input_.take_break();
}

void TerminalHost::work_turn() {
  // A slower terminal gets fewer frames instead of a queue of them to work
  // through before it shows the end.
  if (!terminal_.output_waiting()) send_frame(true, &keyboard());
  pollfd fds[2] = {{terminal_.tty_fd(), POLLIN, 0}, {input_.signal_fd(), POLLIN, 0}};
  if (poll(fds, 2, 0) > 0) read_input((fds[1].revents & kReadable) != 0, (fds[0].revents & kReadable) != 0);
}

int TerminalHost::pending_ending_signal() {
  try {
    input_.handle_signals();
  } catch (const machine::DisplayEnded& e) {
    return e.sig;
  }
  return 0;
}

}  // namespace platform::terminal
