// The terminal host on a pseudo-terminal: frames, keys, line input from a
// pipe, a terminal too small, and the terminal given back.
#include "platform/terminal/terminal_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include "gen/zelkgen2.h"
#include "platform/bios/video_bios.h"
#include "platform/display/real_clock.h"
#include "platform/libc/console.h"
#include "platform/picture/picture.h"
#include "platform/runner/run_program.h"
#include "platform/terminal/kitty_graphics.h"
#include "platform/terminal/sequences.h"
#include "tests/support/graphics_decoders.h"
#include "tests/support/pty_child.h"
#include "tests/support/run_body.h"
#include "tests/support/temporary_directory.h"
#include "view/zelkview.h"

using namespace platform;
using namespace platform::terminal;
using namespace platform::testing_support;

namespace {

// `out` with each CSI n C (the cursor n cells to the right) replaced by n blanks.
std::string with_moves_right_as_blanks(const std::string& out) {
  std::string shown;
  shown.reserve(out.size());
  for (std::size_t i = 0; i < out.size();) {
    if (out.compare(i, 2, "\x1b[") == 0) {
      std::size_t j = i + 2;
      while (j < out.size() && out[j] >= '0' && out[j] <= '9') ++j;
      if (j < out.size() && out[j] == 'C') {
        shown.append(j > i + 2 ? std::stoul(out.substr(i + 2, j - i - 2)) : 1, ' ');
        i = j + 1;
        continue;
      }
    }
    shown += out[i++];
  }
  return shown;
}

// A pseudo-terminal whose output a thread keeps reading, so the host never
// blocks on a full buffer; or, to play a slow terminal, reads 4 KB at a time
// with a pause after each.
class Pty {
 public:
  explicit Pty(int columns = 80, int rows = 25, std::chrono::milliseconds read_pause = {}) : read_pause_(read_pause) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    start_reading();
  }
  ~Pty() {
    hang_up();
    close(slave_);
  }

  // Closes the terminal's side, as a terminal emulator that is closed does.
  void hang_up() {
    stop_reading();
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  // fork() with the reader stopped meanwhile: a child forked while another
  // thread holds a lock of the allocator's (the reader appending what it
  // read, say) finds that lock held for ever, and hangs at its first allocation.
  // The reader goes on in the parent; the child has none.
  pid_t fork_alone() {
    stop_reading();
    EXPECT_EQ(threads(), 1) << "a thread that the child would not have";
    pid_t child = fork();
    if (child != 0) start_reading();
    return child;
  }

  // Waits until the reader has taken all that was written before the call,
  // once the writer has ended or stopped: until a wait that began after the
  // call has found nothing more to read, or the reader has ended.
  void wait_drained() {
    unsigned idle = idle_waits_;
    while (idle_waits_ < idle + 2 && !reader_ended_) usleep(5'000);
  }

  int slave() const { return slave_; }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The size in cells and, as kitty tells it, in pixels.
  void resize(int columns, int rows, int width_pixels = 0, int height_pixels = 0) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_xpixel = static_cast<unsigned short>(width_pixels);
    ws.ws_ypixel = static_cast<unsigned short>(height_pixels);
    ioctl(master_, TIOCSWINSZ, &ws);
  }
  // Reads as fast as it can from now on.
  void read_fast() { read_pause_ = std::chrono::milliseconds(0); }
  // What the host has written so far, as it came.
  std::string raw() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  std::size_t raw_size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_.size();
  }
  // Waits until `text` has come as it is after `from` in raw(); where, or
  // npos after a minute.
  std::size_t wait_for_raw(std::string_view text, std::size_t from) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        std::size_t at = output_.find(text, from);
        if (at != std::string::npos) return at;
      }
      if (std::chrono::steady_clock::now() > deadline) return std::string::npos;
      usleep(20'000);
    }
  }
  // What the host has written so far, once the pty has passed it all on,
  // with each cursor move to the right written as the blanks it passes over:
  // the renderer steps over cells that already show a blank (a frame drawn
  // after a clear screen), and a text is found whichever way it came.
  std::string output() {
    usleep(50'000);
    std::lock_guard<std::mutex> lock(mutex_);
    return with_moves_right_as_blanks(output_);
  }
  // Waits until `text` has been written after `from`; where it was found, or
  // npos. The limit is only a fail-safe: a loaded machine (two cores, the
  // sanitizers, the whole suite at once) can take many seconds for a frame.
  std::size_t wait_for(std::string_view text, std::size_t from = 0,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(60'000)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::size_t at = output().find(text, from);
      if (at != std::string::npos || std::chrono::steady_clock::now() > deadline) return at;
    }
  }

 private:
  void start_reading() {
    stop_ = false;
    reader_ended_ = false;
    reader_ = std::thread([this] {
      struct Ended {
        std::atomic<bool>& ended;
        ~Ended() { ended = true; }
      } ended{reader_ended_};
      char buf[4096];
      for (;;) {
        pollfd pfd{master_, POLLIN, 0};
        if (poll(&pfd, 1, 20) <= 0) {
          ++idle_waits_;
          if (stop_) return;
          continue;
        }
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          output_.append(buf, static_cast<std::size_t>(n));
        }
        if (read_pause_.load() > std::chrono::milliseconds(0)) std::this_thread::sleep_for(read_pause_.load());
      }
    });
  }
  void stop_reading() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
  }
  // The threads of this process.
  static int threads() {
    int n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
  }

  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<unsigned> idle_waits_{0};
  std::atomic<bool> reader_ended_{false};
  std::atomic<std::chrono::milliseconds> read_pause_;
  std::mutex mutex_;
  std::string output_;
};

struct HostRun {
  explicit HostRun(Pty& pty, std::optional<int> piped = std::nullopt, bool pictures = false, bool growing = false)
      : host(pty.slave(), pty.slave(), ColourDepth::truecolor, "test"), machine(host), piped_in(piped) {
    tcgetattr(pty.slave(), &before);
    host.allow_pictures(pictures);
    host.allow_growing(growing);
    host.start();
  }
  ~HostRun() { host.finish(); }

  // Runs `body` as the program; returns the signal that ended it, or 0.
  int run(std::function<void()> body) {
    try {
      dos::Process process(machine);
      if (piped_in) process.settings.standard_input = *piped_in;
      runner::run_program(process, testing_support::as_program(body));
    } catch (const machine::DisplayEnded& e) {
      return e.sig;
    }
    return 0;
  }

  TerminalHost host;
  machine::Machine machine;
  std::optional<int> piped_in;
  termios before{};
};

// A piece that another process keeps appending to, so that TYPE never comes
// to its end: two rows of text, then wrap off and the cursor parked at the
// end of the first row, where what is appended (NUL bytes, added as holes so
// that nothing reaches the disk however fast the file grows) piles up.
class GrowingPiece : public platform::testing_support::InTemporaryDirectory {
 protected:
  static constexpr std::string_view kRow = "GROWING PIECE, SECOND ROW";

  void SetUp() override {
    InTemporaryDirectory::SetUp();
    write_file("KA-01.ANS", "GROWING PIECE, FIRST ROW\r\n" + std::string(kRow) + "\r\n\x1b[=7l\x1b[1;80H");
    int fd = open("KA-01.ANS", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // A GiB at once and each 5 ms after, far more than TYPE reads, up to a TiB.
    off_t size = lseek(fd, 0, SEEK_END) + (off_t{1} << 30);
    ASSERT_EQ(ftruncate(fd, size), 0);
    appender_ = std::thread([this, fd, size]() mutable {
      while (!stop_) {
        usleep(5'000);
        if (size < off_t{1} << 40) size += off_t{1} << 30;
        EXPECT_EQ(ftruncate(fd, size), 0);
      }
      close(fd);
    });
  }
  void TearDown() override {
    stop_ = true;
    appender_.join();
    InTemporaryDirectory::TearDown();
  }

  // Runs the viewer on the pty and views the first slot's piece.
  int view_the_piece(HostRun& r, Pty& pty) {
    pty.type(" \r");  // past the title, then Enter on the first slot
    return r.run([] { zelkview::main(); });
  }

 private:
  std::thread appender_;
  std::atomic<bool> stop_{false};
};

TEST_F(GrowingPiece, ShowsAsItIsReadAndCtrlCEndsTheTypeAtThePrompt) {
  Pty pty;
  HostRun r(pty);
  std::size_t rows_at = std::string::npos, prompt_at = std::string::npos;
  std::thread person([&] {
    rows_at = pty.wait_for(kRow);
    pty.type("\x03");  // Ctrl-C, whether the rows came or not, so that the run can end
    if (rows_at != std::string::npos) prompt_at = pty.wait_for("Pres", rows_at);
    pty.type(" ");                                                              // the prompt's key: back to the menu
    pty.wait_for("KA-01.ANS", prompt_at == std::string::npos ? 0 : prompt_at);  // the menu again
    pty.type("q");
  });
  int ended_by = view_the_piece(r, pty);
  person.join();
  EXPECT_NE(rows_at, std::string::npos) << "the piece never showed while it was read";
  EXPECT_NE(prompt_at, std::string::npos) << "no prompt after Ctrl-C";
  EXPECT_EQ(ended_by, 0) << "Ctrl-C during TYPE ends the TYPE, not the viewer";
}

// A resize during the TYPE is followed at once: the notice while the
// terminal is too small, the piece again once it is large enough.
TEST_F(GrowingPiece, AResizeDuringTypeIsFollowed) {
  Pty pty;
  HostRun r(pty);
  std::size_t rows_at = std::string::npos, notice_at = std::string::npos, again_at = std::string::npos;
  std::thread person([&] {
    rows_at = pty.wait_for(kRow);
    pty.resize(60, 20);
    kill(getpid(), SIGWINCH);  // the pty is not our controlling terminal: no signal of its own
    notice_at = pty.wait_for("the terminal is 60x20", rows_at == std::string::npos ? 0 : rows_at);
    pty.resize(80, 25);
    kill(getpid(), SIGWINCH);
    again_at = pty.wait_for(kRow, notice_at == std::string::npos ? 0 : notice_at);
    pty.type("\x03");
    pty.wait_for("Pres", again_at == std::string::npos ? 0 : again_at);
    pty.type(" ");
    pty.wait_for("KA-01.ANS", again_at == std::string::npos ? 0 : again_at);
    pty.type("q");
  });
  int ended_by = view_the_piece(r, pty);
  person.join();
  EXPECT_NE(rows_at, std::string::npos);
  EXPECT_NE(notice_at, std::string::npos) << "the resize was not followed during the TYPE";
  EXPECT_NE(again_at, std::string::npos) << "the piece did not come back";
  EXPECT_EQ(ended_by, 0);
}

TEST_F(GrowingPiece, SigtermEndsTheProgramDuringType) {
  Pty pty;
  HostRun r(pty);
  std::size_t rows_at = std::string::npos;
  std::thread person([&] {
    rows_at = pty.wait_for(kRow);
    kill(getpid(), SIGTERM);
  });
  int ended_by = view_the_piece(r, pty);
  person.join();
  ASSERT_NE(rows_at, std::string::npos);
  EXPECT_EQ(pty.output().find("Pres", rows_at), std::string::npos) << "the TYPE was over before the signal";
  EXPECT_EQ(ended_by, SIGTERM);
  r.host.finish();
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_TRUE(testing_support::same_terminal_modes(r.before, after)) << "the terminal is given back";
  EXPECT_NE(pty.output().rfind(kRestoreSequence), std::string::npos);
}

TEST_F(GrowingPiece, AClosedTerminalEndsTheProgramDuringType) {
  Pty pty;
  HostRun r(pty);
  std::size_t rows_at = std::string::npos;
  std::thread person([&] {
    rows_at = pty.wait_for(kRow);
    pty.hang_up();
  });
  int ended_by = view_the_piece(r, pty);
  person.join();
  ASSERT_NE(rows_at, std::string::npos);
  EXPECT_EQ(pty.output().find("Pres", rows_at), std::string::npos) << "the TYPE was over before the hang-up";
  EXPECT_EQ(ended_by, SIGHUP);
}

TEST(TerminalHost, KeysTypedReachGetchAsDosCodes) {
  Pty pty;
  HostRun r(pty);
  pty.type("\x1b[Aq\xc3\xa9");
  std::vector<int> got;
  r.run([&] {
    for (int i = 0; i < 4; ++i) got.push_back(libc::getch());
  });
  EXPECT_EQ(got, (std::vector<int>{0, 0x48, 'q', 0x82}));
}

// A typed heart (03h in code page 437) is not Ctrl-C, nor a left arrow
// (1Bh) Esc: the program reads the key after them and goes on.
TEST(TerminalHost, TypedGlyphsOfControlCodesNeitherEndTheProgramNorActAsKeys) {
  Pty pty;
  HostRun r(pty);
  pty.type("\xe2\x99\xa5\xe2\x86\x90\xe2\x86\x92q");  // ♥ ← → q
  int got = -1;
  EXPECT_EQ(r.run([&] { got = libc::getch(); }), 0);
  EXPECT_EQ(got, 'q');
}

// However many BELs the program writes, the terminal's bell rings at most
// once per kBellGapMicros of the run, on the host's own clock: bursts of
// BELs, each in a frame of its own, for a second of it. Without that bound
// nearly every burst would ring; on a machine too loaded to write them
// faster than the gap, fewer bursts come and the bound still holds.
TEST(TerminalHost, ALongRunOfBellsRingsAFewTimesASecond) {
  Pty pty;
  HostRun r(pty);
  const std::string bells(1'000, '\a');
  int bursts = 0;
  const std::uint64_t start_us = display::monotonic_micros();
  r.run([&] {
    while (display::monotonic_micros() - start_us < 1'000'000) {
      libc::cprintf("%s", bells.c_str());
      libc::delay(20);
      ++bursts;
    }
  });
  const std::uint64_t run_us = display::monotonic_micros() - start_us;
  std::string out = pty.output();
  auto rung = std::count(out.begin(), out.end(), '\a');
  EXPECT_GE(rung, 1);
  EXPECT_LE(static_cast<std::uint64_t>(rung), run_us / display::kBellGapMicros + 1) << bursts << " bursts";
}

// How a child started by a test ended: its wait status, and how many times
// it stopped on the way.
struct ChildEnd {
  int status = 0;
  int stops = 0;
};
// Waits for `child` to end, continuing it whenever it stops and calling
// `after_stop` with the stops so far; nothing (the child killed) if it has
// not ended within 30 s.
std::optional<ChildEnd> wait_continuing(pid_t child, const std::function<void(int)>& after_stop = {}) {
  ChildEnd end;
  for (int waited_ms = 0;; waited_ms += 10) {
    if (waited_ms > 30'000) {
      kill(child, SIGKILL);
      waitpid(child, &end.status, 0);
      return std::nullopt;
    }
    pid_t got = waitpid(child, &end.status, WUNTRACED | WNOHANG);
    if (got < 0) return std::nullopt;
    if (got == 0) {
      usleep(10'000);
      continue;
    }
    if (!WIFSTOPPED(end.status)) return end;
    ++end.stops;
    kill(child, SIGCONT);
    if (after_stop) after_stop(end.stops);
  }
}

// Ctrl-Z three times in one read stops the program once: after it is
// continued it goes on reading keys instead of stopping again. The program
// runs in a child with a process group of its own, which the stop stops.
TEST(TerminalHost, SeveralCtrlZInOneReadSuspendOnce) {
  Pty pty;
  pid_t child = pty.fork_alone();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);
    struct sigaction tstp {};
    sigaction(SIGTSTP, nullptr, &tstp);
    if (tstp.sa_handler == SIG_IGN) _exit(2);
    int status = 3;
    {
      HostRun r(pty);
      pty.type("\x1a\x1a\x1a");  // typed in raw mode, so they reach the host as bytes
      int key = 0;
      r.run([&] { key = libc::getch(); });
      status = key == 'x' ? 0 : 1;
    }
    _exit(status);
  }
  std::optional<ChildEnd> end = wait_continuing(child, [&](int stops) {
    usleep(200'000);  // time to stop again, if it were to
    if (stops == 1) pty.type("x");
  });
  ASSERT_TRUE(end) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(end->status));
  if (WEXITSTATUS(end->status) == 2) GTEST_SKIP() << "started with stops ignored";
  EXPECT_EQ(WEXITSTATUS(end->status), 0);
  EXPECT_EQ(end->stops, 1);
}

TEST(TerminalHost, ALoneEscArrivesAfterItsTimeout) {
  Pty pty;
  HostRun r(pty);
  pty.type("\x1b");
  int got = -1;
  r.run([&] { got = libc::getch(); });
  EXPECT_EQ(got, 27);
}

TEST(TerminalHost, WhatTheProgramDrewIsShownBeforeItWaits) {
  Pty pty;
  HostRun r(pty);
  pty.type("x");
  std::string before_key;
  r.run([&] {
    libc::cprintf("drawn before the wait");
    libc::getch();
  });
  EXPECT_NE(pty.output().find("drawn before the wait"), std::string::npos);
}

// Writes to the DAC with no wait between them (a block of one register at a
// time, which takes no time) go out as one frame.
TEST(TerminalHost, ABurstOfDacWritesCostsOneFrame) {
  Pty pty;
  HostRun r(pty);
  std::uint64_t frames_before = 0, frames_after = 0;
  r.run([&] {
    libc::cprintf("pulse");
    libc::delay(40);
    frames_before = r.host.frames_sent();
    std::uint8_t* rgb = libc::place_in_data_segment<std::uint8_t>(3);
    for (int blue = 0; blue < 63; ++blue) {
      rgb[2] = static_cast<std::uint8_t>(blue);
      machine::Regs regs;
      regs.ax = 0x1012;
      regs.bx = 7;
      regs.cx = 1;
      regs.es = libc::data_segment();
      regs.dx = libc::FP_OFF(rgb);
      bios::int10(dos::current_machine(), regs);
    }
    libc::delay(40);
    frames_after = r.host.frames_sent();
  });
  EXPECT_EQ(frames_after - frames_before, 1u);
}

// A ramp of one-register writes (AX=1010h) waits for a retrace at each: it
// takes 63 frames of the clock, and the terminal is sent the steps between
// as frames come, never more than one a write.
TEST(TerminalHost, ARampOfOneRegisterWritesShowsAsFramesCome) {
  Pty pty;
  HostRun r(pty);
  std::uint64_t frames_before = 0, frames_after = 0, start_us = 0, end_us = 0;
  r.run([&] {
    libc::cprintf("pulse");
    libc::delay(40);
    frames_before = r.host.frames_sent();
    start_us = r.host.now_us();
    for (int blue = 0; blue < 63; ++blue) {
      machine::Regs regs;
      regs.ax = 0x1010;
      regs.bx = 7;
      regs.cx = static_cast<std::uint16_t>(blue);
      bios::int10(dos::current_machine(), regs);
    }
    end_us = r.host.now_us();
    libc::delay(40);
    frames_after = r.host.frames_sent();
  });
  EXPECT_GE(end_us, machine::frame_start(machine::frame_at(start_us) + 63));
  EXPECT_GT(frames_after - frames_before, 1u);
  EXPECT_LE(frames_after - frames_before, 63u);
}

TEST(TerminalHost, CtrlCEndsTheProgramAsSigint) {
  Pty pty;
  HostRun r(pty);
  pty.type("a");
  int keys = 0;
  EXPECT_EQ(r.run([&] {
    libc::getch();
    ++keys;
    pty.type(
        "\x03"
        "b");  // what follows Ctrl-C is never read
    for (;;) {
      libc::getch();
      ++keys;
    }
  }),
            SIGINT);
  EXPECT_EQ(keys, 1);
}

// In line input Ctrl-Z is DOS's end of input, stored as ^Z until Enter, and
// never the terminal's stop, whether the shell has job control (SIGTSTP
// caught) or not (started with it ignored). Each run is a child with a
// process group of its own, so that a stop, were there one, stops only it.
TEST(TerminalHost, CtrlZInLineInputIsTheEndOfInputNotAStop) {
  for (bool job_control : {true, false}) {
    SCOPED_TRACE(job_control ? "with job control" : "without job control");
    Pty pty;
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    pid_t child = pty.fork_alone();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setpgid(0, 0);
      signal(SIGTSTP, job_control ? SIG_DFL : SIG_IGN);
      std::string line = "(nothing)";
      {
        HostRun r(pty);
        pty.type("ab\x1a\r");
        r.run([&] {
          char first[10], second[10] = "";
          line = libc::gets(first) != nullptr ? first : "(end of input)";
          line += libc::gets(second) != nullptr ? "|more" : "|ended";
        });
      }
      ssize_t n = write(result[1], line.data(), line.size());
      _exit(n == static_cast<ssize_t>(line.size()) ? 0 : 1);
    }
    close(result[1]);
    std::optional<ChildEnd> end = wait_continuing(child);
    char buf[64];
    ssize_t n = read(result[0], buf, sizeof buf);
    close(result[0]);
    ASSERT_TRUE(end) << "the program did not end";
    EXPECT_EQ(end->stops, 0);
    ASSERT_TRUE(WIFEXITED(end->status));
    EXPECT_EQ(WEXITSTATUS(end->status), 0);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(std::max<ssize_t>(n, 0))), "ab|ended");
    EXPECT_NE(pty.output().find("ab^Z"), std::string::npos) << "^Z echoed";
  }
}

// What gives the terminal back is the crash handler's fixed string for the
// screen's last row, and differs from it only in the row for another.
TEST(TerminalHost, TheRestoreBelowAnyRowIsTheCrashHandlersFixedOne) {
  EXPECT_EQ(seq::restore(machine::kRows), kRestoreSequence);
  std::string below_40 = seq::restore(40);
  std::string want(kRestoreSequence);
  want.replace(want.find("[25;1H"), 6, "[40;1H");
  EXPECT_EQ(below_40, want);
}

TEST(TerminalHost, FinishGivesTheTerminalBackAsItWas) {
  Pty pty;
  termios before{};
  tcgetattr(pty.slave(), &before);
  {
    HostRun r(pty);
    termios raw{};
    tcgetattr(pty.slave(), &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    r.machine.vga.cursor_shape = machine::kCursorHidden;
  }
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_TRUE(platform::testing_support::same_terminal_modes(before, after));
  std::string out = pty.output();
  ASSERT_GE(out.size(), kRestoreSequence.size());
  EXPECT_EQ(out.substr(out.size() - kRestoreSequence.size()), kRestoreSequence);
  EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos) << "no alternate screen";
}

TEST(TerminalHost, PipedStandardInputFeedsLineInputWhileKeysComeFromTheTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const char lines[] = "first answer\nsecond\r\nlast without end";
  ASSERT_EQ(write(fds[1], lines, sizeof lines - 1), static_cast<ssize_t>(sizeof lines - 1));
  close(fds[1]);
  Pty pty;
  HostRun r(pty, fds[0]);
  pty.type("k");
  std::vector<std::string> got;
  int key = 0;
  r.run([&] {
    char buf[40];
    while (libc::gets(buf) != nullptr) got.emplace_back(buf);
    key = libc::getch();
  });
  close(fds[0]);
  EXPECT_EQ(got, (std::vector<std::string>{"first answer", "second", "last without end"}));
  EXPECT_EQ(key, 'k');
}

TEST(TerminalHost, ATerminalTooSmallIgnoresKeysAndTheScreenReturnsWhenItGrows) {
  Pty pty(60, 20);
  HostRun r(pty);
  int while_small = -1, seen_after = -1, ticks = 0;
  r.run([&] {
    libc::cprintf("the screen");
    pty.type(" \r\x1b[B");  // Space, Enter, an arrow: typed at a screen nobody sees
    // The program goes on meanwhile: its clock ticks, its waits end.
    for (int i = 0; i < 8; ++i) ticks += libc::kbhit() == 0;
    while_small = libc::kbhit();
    pty.resize(80, 25);
    raise(SIGWINCH);
    libc::delay(30);
    pty.type("k");
    seen_after = libc::getch();
  });
  EXPECT_EQ(ticks, 8);
  EXPECT_EQ(while_small, 0) << "keys typed while the terminal was too small reach nothing";
  EXPECT_EQ(seen_after, 'k') << "the first key after the resize is the first the program gets";
  std::string out = pty.output();
  std::size_t notice = out.find("test: the terminal is 60x20; 80x25 is needed.");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_NE(out.find("Make it 20 columns wider and 5 rows taller.", notice), std::string::npos);
  EXPECT_NE(out.find("Keys typed are ignored until it is larger.", notice), std::string::npos);
  std::size_t screen = out.find("the screen");
  ASSERT_NE(screen, std::string::npos);
  EXPECT_GT(screen, notice) << "nothing of the screen is drawn while it does not fit";
}

// A terminal smaller than the screen is asked to grow to 80x25 (CSI 8 ; rows
// ; columns t). One that grows (the test plays xterm with its window
// operations allowed: it resizes the pty and signals) shows the screen and
// is given its size back at the end; one that does not shows the notice, and
// one resized by someone else meanwhile keeps that size.
TEST(TerminalHost, ATerminalTooSmallIsAskedToGrowAndGivenItsSizeBack) {
  struct Case {
    const char* name;
    std::optional<std::pair<int, int>> grows_to;  // what the terminal does when asked
    std::optional<std::pair<int, int>> then;      // a resize by someone else after
    bool notice;
    bool given_back;
  };
  for (const Case& c : {Case{"grows", std::pair{80, 25}, std::nullopt, false, true},
                        Case{"refuses", std::nullopt, std::nullopt, true, false},
                        Case{"resized by the user after", std::pair{80, 25}, std::pair{100, 30}, false, false}}) {
    Pty pty(80, 24);
    std::thread terminal([&] {
      pty.wait_for("\x1b[8;25;80t");
      if (!c.grows_to) return;
      pty.resize(c.grows_to->first, c.grows_to->second);
      kill(getpid(), SIGWINCH);
    });
    HostRun r(pty, std::nullopt, false, true);
    terminal.join();
    r.run([&] {
      libc::cprintf("GROWN");
      libc::delay(60);
      if (c.then) {
        pty.resize(c.then->first, c.then->second);
        raise(SIGWINCH);
        libc::delay(60);
      }
    });
    r.host.finish();
    std::string out = pty.output();
    std::size_t asked = out.find("\x1b[8;25;80t");
    ASSERT_NE(asked, std::string::npos) << c.name;
    // (A terminal slower to grow than the start's wait shows the notice until it has.)
    if (c.notice) {
      EXPECT_NE(out.find("Make it 1 row taller."), std::string::npos) << c.name;
    }
    EXPECT_EQ(out.find("GROWN") != std::string::npos, !c.notice) << c.name;
    EXPECT_EQ(out.find("\x1b[8;24;80t", asked) != std::string::npos, c.given_back) << c.name;
  }
  // Large enough already: nothing asked.
  Pty pty(80, 25);
  {
    HostRun r(pty, std::nullopt, false, true);
    r.run([] { libc::cprintf("AS IT IS"); });
  }
  EXPECT_EQ(pty.output().find("\x1b[8;"), std::string::npos);
}

// ---- The terminal as it is: what it answered at start decides how the
// screen is shown.

// What the terminal says in answer to the start's queries, typed before the
// host starts so that they wait for it, with a key among them.
const std::string kKittyAnswers = "\x1b_Gi=31;OK\x1b\\ \x1b[4;640;1000t\x1b[6;16;10t\x1b[2;2R\x1b[?62;c";
const std::string kVt340Answers = "\x1b[4;640;1000t \x1b[6;16;10t\x1b[2;2R\x1b[?63;1;2;4;6;9;15;22c";

// A screen of text in several colours, the cursor hidden; then, after a
// key, one word more.
void draw_then_add_a_word(int& first_key) {
  libc::_setcursortype(0);
  libc::textbackground(1);
  libc::clrscr();
  for (int c = 1; c < 16; ++c) {
    libc::textcolor(c);
    libc::gotoxy(2 + c * 4, 2 + c);
    libc::cprintf("C%02d", c);
  }
  first_key = libc::getch();
  libc::textcolor(14);
  libc::gotoxy(30, 20);
  libc::cprintf("WORLD");
  libc::getch();
}

// Runs draw_then_add_a_word on `r`, typing the key for the word more once
// the first picture has gone (its end, `first_picture_end`, is written),
// and gives the terminal back so that the last frame has gone too. The key
// the program read first.
int draw_add_and_finish(HostRun& r, Pty& pty, std::string_view picture_start, std::string_view picture_end) {
  int first_key = -1;
  r.run([&] {
    std::thread typist([&] {
      pty.wait_for(picture_end, pty.wait_for(picture_start));
      pty.type("xy");
    });
    draw_then_add_a_word(first_key);
    typist.join();
  });
  r.host.finish();
  return first_key;
}

TEST(TerminalPictures, KittyGetsTheVgaPictureAndThenOnlyWhatChanged) {
  Pty pty(100, 40);
  pty.type(kKittyAnswers);
  HostRun r(pty, std::nullopt, true);
  EXPECT_TRUE(r.host.abilities().kitty_graphics);
  int first_key = draw_add_and_finish(r, pty, "a=T", "m=0;");
  EXPECT_EQ(first_key, ' ') << "the key typed among the answers reaches the program";
  EXPECT_EQ(r.host.showing(), TerminalHost::Showing::kitty_picture);
  std::string out = pty.output();
  KittyScreen kitty;
  kitty.take(out);
  EXPECT_EQ(kitty.error(), "");
  const RgbImage* img = kitty.image(kKittyImageId);
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->width, 720) << "1000x640 pixels hold the picture once";
  ASSERT_EQ(img->height, 400);
  EXPECT_GE(kitty.edits().size(), 1u) << "the word more went as an edit of the image";
  EXPECT_EQ(kitty.uploads(), 1) << "the image is uploaded once";
  EXPECT_TRUE(*img == vga_rgb(r.machine.vga, 1)) << "what kitty shows is the VGA picture, pixel for pixel";
  EXPECT_NE(out.find("a=T,i=1995,f=100,"), std::string::npos) << "the whole picture goes as a PNG";
  EXPECT_EQ(out.find("WORLD"), std::string::npos) << "no cells are drawn";
  EXPECT_EQ(out.find("C01"), std::string::npos);
}

TEST(TerminalPictures, TheLargestWholeScaleThatFitsTheTextArea) {
  Pty pty(200, 60);
  // 1900x1000 pixels: twice 720x400 fits, three times does not.
  pty.type("\x1b_Gi=31;OK\x1b\\\x1b[4;1000;1900t\x1b[?62;c");
  HostRun r(pty, std::nullopt, true);
  draw_add_and_finish(r, pty, "a=T", "m=0;");
  KittyScreen kitty;
  kitty.take(pty.output());
  EXPECT_EQ(kitty.error(), "");
  const RgbImage* img = kitty.image(kKittyImageId);
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(img->width, 1440);
  ASSERT_EQ(img->height, 800);
  EXPECT_TRUE(*img == vga_rgb(r.machine.vga, 2));
}

TEST(TerminalPictures, AVt340GetsSixelImagesOfAtMostSixteenColoursWithinOneLevel) {
  Pty pty(100, 40);
  pty.type(kVt340Answers);
  HostRun r(pty, std::nullopt, true);
  EXPECT_TRUE(r.host.abilities().sixel);
  draw_add_and_finish(r, pty, "\x1bP", "\x1b\\");
  EXPECT_EQ(r.host.showing(), TerminalHost::Showing::sixel_picture);
  SixelScreen screen(PixelSize{10, 16}, PixelRect{0, 0, 720, 400});
  screen.take(pty.output());
  EXPECT_EQ(screen.error(), "") << "a VT340 of 16 registers takes every image";
  EXPECT_GE(screen.images().size(), 2u) << "the whole picture, then the changed part";
  EXPECT_EQ(screen.outside(), 0);
  EXPECT_EQ(screen.undrawn(), 0);
  EXPECT_LE(worst_difference(screen.canvas(), vga_rgb(r.machine.vga, 1)), 1)
      << "each component within one level of 255";
}

TEST(TerminalPictures, NoAnswerWithinTheBoundMeansTextAndALateAnswerIsNoKey) {
  Pty pty;
  HostRun r(pty, std::nullopt, true);
  EXPECT_FALSE(r.host.abilities().answered);
  EXPECT_EQ(r.host.showing(), TerminalHost::Showing::cells);
  int got = -1;
  r.run([&] {
    libc::cprintf("TEXT AS EVER");
    pty.type(kKittyAnswers + "k");  // the answers after the bound, then a key
    got = libc::getch();
    got = got == ' ' ? libc::getch() : -2;  // the Space among the answers was typed
  });
  EXPECT_EQ(got, 'k');
  EXPECT_EQ(r.host.showing(), TerminalHost::Showing::cells);
  EXPECT_NE(pty.output().find("TEXT AS EVER"), std::string::npos);
}

// What a run that drew "CELLS" sent when it kept to the cells: the text, and
// neither a kitty image nor a sixel one.
void expect_cells_and_no_image(const std::string& out, const char* name) {
  EXPECT_NE(out.find("CELLS"), std::string::npos) << name;
  EXPECT_EQ(out.find("a=T"), std::string::npos) << name;
  EXPECT_EQ(out.find("\x1bP"), std::string::npos) << name;
}

TEST(TerminalPictures, TooFewPixelsAndTextOnlyKeepTheCells) {
  struct Case {
    const char* name;
    std::string answers;
    bool pictures;
  };
  for (const Case& c :
       {Case{"too few pixels", "\x1b_Gi=31;OK\x1b\\\x1b[4;399;1000t\x1b[?62;c", true},
        Case{"a claim no terminal has", "\x1b_Gi=31;OK\x1b\\\x1b[4;65535;65535t\x1b[?62;c", true},
        Case{"no size given", "\x1b_Gi=31;OK\x1b\\\x1b[?62;c", true},
        // 80x25 cells of 10x16 hold 720x400, but a sixel image that reaches
        // the last row would scroll the screen.
        Case{"sixel to the last row", "\x1b[6;16;10t\x1b[?63;4c", true}, Case{"--text", kKittyAnswers, false}}) {
    Pty pty;
    pty.type(c.answers);
    HostRun r(pty, std::nullopt, c.pictures);
    r.run([&] {
      libc::cprintf("CELLS");
      libc::delay(20);  // a wait shows the screen
    });
    EXPECT_EQ(r.host.showing(), TerminalHost::Showing::cells) << c.name;
    expect_cells_and_no_image(pty.output(), c.name);
  }
}

// xterm drops a sixel image larger than its limit (XTSMGRAPHICS; 1000x1000
// by default) whole, leaving a blank screen: the scale is the largest whose
// image fits both the text area and the limit. 200x60 cells of 10x16 hold
// twice the picture.
TEST(TerminalPictures, TheLargestScaleWithinTheTerminalsGraphicsLimit) {
  struct Case {
    const char* name;
    std::string limit_answer;
    int width;  // of the whole picture's image; 0 for the cells
  };
  for (const Case& c :
       {Case{"no answer", "", 1440}, Case{"xterm's default", "\x1b[?2;0;1000;1000S", 720},
        Case{"a larger limit", "\x1b[?2;0;2000;2000S", 1440}, Case{"a failed answer", "\x1b[?2;3;0;0S", 1440},
        Case{"too small for the picture", "\x1b[?2;0;700;1000S", 0}}) {
    Pty pty(200, 60);
    pty.type("\x1b[6;16;10t" + c.limit_answer + "\x1b[?63;4c");
    HostRun r(pty, std::nullopt, true);
    r.run([&] {
      libc::cprintf("CELLS");
      libc::delay(20);
    });
    r.host.finish();
    if (c.width == 0) {
      expect_cells_and_no_image(pty.output(), c.name);
      continue;
    }
    SixelScreen screen(PixelSize{10, 16}, PixelRect{0, 0, 2000, 960});
    screen.take(pty.output());
    EXPECT_EQ(screen.error(), "") << c.name;
    ASSERT_FALSE(screen.images().empty()) << c.name;
    EXPECT_EQ(screen.images()[0], (PixelRect{0, 0, c.width, c.width * 400 / 720})) << c.name;
  }
}

// A text area told after a resize (where the system does not tell it) that
// holds a larger picture brings it at once, while the program waits for a
// key on a screen where nothing blinks.
TEST(TerminalPictures, ALargerTextAreaToldAfterAResizeBringsTheLargerPictureAtOnce) {
  Pty pty(100, 40);
  pty.type("\x1b[4;640;1000t\x1b[?63;4c");  // the area only: the cell is reckoned from it
  HostRun r(pty, std::nullopt, true);
  std::size_t asked_again = std::string::npos, larger = std::string::npos;
  std::thread person([&] {
    std::size_t shown = pty.wait_for("\x1bP9;1;0q\"1;1;720;400");
    pty.resize(200, 60);
    kill(getpid(), SIGWINCH);
    asked_again = pty.wait_for("\x1b[14t", shown == std::string::npos ? 0 : shown);
    pty.type("\x1b[4;960;2000t");
    larger = pty.wait_for("\x1bP9;1;0q\"1;1;1440;800", asked_again == std::string::npos ? 0 : asked_again);
    pty.type("x");
  });
  int key = 0;
  r.run([&] {
    libc::_setcursortype(0);  // nothing blinks: only the answer can bring a frame
    libc::cprintf("GROWN");
    key = libc::getch();
  });
  person.join();
  r.host.finish();
  EXPECT_NE(asked_again, std::string::npos) << "the text area was not asked again";
  EXPECT_NE(larger, std::string::npos) << "the larger text area did not bring the larger scale while the screen stood";
  EXPECT_EQ(key, 'x');
}

// Answers that say nothing to be trusted: the start goes on within the bound,
// the screen is cells, and a key typed after them is the first the program
// reads. 100x40 cells, so that only the answers stand between the terminal
// and a picture.
TEST(TerminalPictures, AnswersThatCannotBeTrustedStartInText) {
  struct Case {
    const char* name;
    std::string answers;
  };
  for (const Case& c : {
           Case{"a kitty error", "\x1b_Gi=31;ENOTSUPPORTED:no images\x1b\\\x1b[4;640;1000t\x1b[?62;c"},
           Case{"a graphics answer cut off", "\x1b_Gi=31;O\x1b[4;640;1000t\x1b[?62;c"},
           Case{"the attributes never finished", "\x1b_Gi=31;OK\x1b\\\x1b[4;640;1000t\x1b[?62;4"},
           Case{"a text area of 0x0", "\x1b_Gi=31;OK\x1b\\\x1b[4;0;0t\x1b[?62;c"},
           Case{"a cell of 0x0", "\x1b_Gi=31;OK\x1b\\\x1b[6;0;0t\x1b[?62;c"},
           Case{"a text area of 65535x65535", "\x1b_Gi=31;OK\x1b\\\x1b[4;65535;65535t\x1b[?62;c"},
           Case{"a cell of 65535x65535", "\x1b_Gi=31;OK\x1b\\\x1b[6;65535;65535t\x1b[?62;c"},
           Case{"sixel in 0x0", "\x1b[4;0;0t\x1b[6;0;0t\x1b[?63;4c"},
           Case{"an endless reply", ""},
       }) {
    Pty pty(100, 40);
    pty.type(c.answers);
    // The endless reply goes on until the host has started, written as fast
    // as the host takes it: a probe that waited for it to end would never
    // start.
    bool endless = c.answers.empty();
    std::atomic<bool> started = false, stream_ended = !endless;
    std::thread stream([&] {
      if (!endless) return;
      pty.type("\x1b_Gi=31;");
      const std::string chunk(512, 'A');
      while (!started) pty.type(chunk);
      stream_ended = true;
    });
    HostRun r(pty, std::nullopt, true);
    started = true;
    int key = -1;
    r.run([&] {
      libc::cprintf("CELLS");
      while (!stream_ended) libc::delay(10);  // the program runs on meanwhile
      stream.join();
      // After the reply's pause the decoder takes bytes as keys again.
      usleep(static_cast<useconds_t>(2 * kReplyGapMicros));
      libc::delay(20);
      // The stream's last write may have waited on a full pty longer than
      // that pause (a loaded machine), and then its bytes are keys, as a
      // terminal's would be: what it typed goes before the key that counts.
      while (endless && libc::kbhit()) libc::getch();
      pty.type("k");
      key = libc::getch();
    });
    EXPECT_EQ(key, 'k') << c.name;
    EXPECT_EQ(r.host.showing(), TerminalHost::Showing::cells) << c.name;
    expect_cells_and_no_image(pty.output(), c.name);
  }
}

TEST(TerminalPictures, AKittyErrorAboutTheImageFallsBackToTheCells) {
  Pty pty(100, 40);
  pty.type(kKittyAnswers);
  HostRun r(pty, std::nullopt, true);
  r.run([&] {
    std::thread typist([&] {
      pty.wait_for("m=0;", 0);
      pty.type("\x1b_Gi=1995;ENOSPC:no room for it\x1b\\");
      pty.type("x");
    });
    int key = -1;
    draw_then_add_a_word(key);
    typist.join();
  });
  EXPECT_EQ(r.host.showing(), TerminalHost::Showing::cells);
  r.host.finish();  // the last frame sent
  std::string out = pty.output();
  std::size_t removed = out.find("a=d,d=I,i=1995", out.find("a=T"));
  ASSERT_NE(removed, std::string::npos) << "the image is taken off";
  EXPECT_NE(out.find("WORLD", removed), std::string::npos) << "and the screen comes back as cells";
}

TEST(TerminalPictures, AResizeFollowsAndTooSmallInPixelsFallsBackToTheCells) {
  Pty pty(100, 40);
  pty.type("\x1b_Gi=31;OK\x1b\\\x1b[6;15;8t\x1b[?62;c");  // the cell only: the area is reckoned from it
  HostRun r(pty, std::nullopt, true);
  r.run([&] {
    libc::cprintf("SHRINKING");
    libc::delay(30);
    EXPECT_EQ(r.host.showing(), TerminalHost::Showing::kitty_picture);
    pty.resize(80, 25);  // 640x375 pixels: the picture fits no more, the cells do
    raise(SIGWINCH);
    libc::delay(60);
    EXPECT_EQ(r.host.showing(), TerminalHost::Showing::cells);
    pty.resize(150, 50);
    raise(SIGWINCH);
    libc::delay(60);
    EXPECT_EQ(r.host.showing(), TerminalHost::Showing::kitty_picture);
  });
  std::string out = pty.output();
  std::size_t cells = out.find("SHRINKING");
  ASSERT_NE(cells, std::string::npos);
  EXPECT_NE(out.rfind("a=d,d=I", cells), std::string::npos) << "the picture was taken off first";
  EXPECT_NE(out.find("a=T", cells), std::string::npos) << "and shown again once it fitted";
}

// ---- Answers that come late, over a slow link, and replies to queries
// another program made: never keys, wherever they come.

// The cursor position the start asked for, coming after the start's bound
// and split after its Esc by more than an Esc's timeout.
void type_late_split_answer(Pty& pty) {
  pty.type("\x1b");
  usleep(static_cast<useconds_t>(kEscTimeoutMicros * 3));
  pty.type("[2;2R");
}
// What answers queries we never made: a colour, a setting, a mode.
const std::string kForeignReplies[] = {"\x1b]11;rgb:0000/0000/0000\x07", "\x1bP1$r0m\x1b\\", "\x1b[?2026;2$y"};

TEST(SlowTerminal, TheViewerStaysOnItsMenuThroughLateAnswersAndForeignReplies) {
  Pty pty;
  HostRun r(pty);  // nothing answers within the start's bound
  ASSERT_FALSE(r.host.abilities().answered);
  std::atomic<bool> ended = false, running_at_the_end = false;
  std::thread typist([&] {
    pty.type(" ");  // past the title
    pty.wait_for("KA-14.ANS");
    type_late_split_answer(pty);
    for (const std::string& reply : kForeignReplies) pty.type(reply);
    usleep(300'000);
    running_at_the_end = !ended;
    pty.type("\x1b");  // the menu's own Esc ends it
  });
  r.run([] { zelkview::main(); });
  ended = true;
  typist.join();
  EXPECT_TRUE(running_at_the_end) << "the viewer left its menu before its Esc";
}

class SlowTerminalForm : public platform::testing_support::InTemporaryDirectory {};

TEST_F(SlowTerminalForm, StoresOnlyWhatWasTypedAroundLateAnswersAndForeignReplies) {
  Pty pty;
  HostRun r(pty);
  std::thread typist([&] {
    pty.type("  ");  // past the logo's pause and the title's
    pty.wait_for("Handle:");
    pty.type("a");
    type_late_split_answer(pty);
    pty.type("b\r");
    for (const std::string& reply : kForeignReplies) pty.type("a" + reply + "b\r");
    pty.type("ab\rab\r");
  });
  r.run([] { zelkgen2::main(); });
  typist.join();
  std::ifstream in(dir() / "ZELK.APP", std::ios::binary);
  std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string want = "zELK Application\r\n\r";
  for (const char* prefix : {"Name:  ", "Real Name: ", "What Can Ya Do: ", "Board: ", "#: ", "Reach: "})
    want += std::string(prefix) + "ab\r\n";
  EXPECT_EQ(stored, want);
}

// ---- A picture cut off: a terminal that answers as kitty, with a text area
// of 5760x3200 pixels (the picture 8 times over, megabytes a frame), reading
// 4 KB every 20 ms, and a stop in the middle of a frame.

// A screen whose every cell changes from one frame to the next, for ever.
void flood_for_ever() {
  static unsigned char screen[4000];
  for (unsigned pass = 0;; ++pass) {
    for (int i = 0; i < 2000; ++i) {
      screen[i * 2] = static_cast<unsigned char>('A' + (pass + static_cast<unsigned>(i)) % 26);
      screen[i * 2 + 1] = static_cast<unsigned char>(1 + (pass + static_cast<unsigned>(i) / 80) % 15);
    }
    libc::puttext(1, 1, 80, 25, screen);
    libc::delay(10);
  }
}

struct CutFrame {
  const char* name;
  int sig;             // sent to the program; 0 when `typed`
  const char* typed;   // Ctrl-C or Ctrl-Z
  bool sixel = false;  // the terminal answers as a VT340 instead
};
void PrintTo(const CutFrame& c, std::ostream* os) { *os << c.name; }

class PictureCutOff : public ::testing::TestWithParam<CutFrame> {};

TEST_P(PictureCutOff, EveryStringIsClosedBeforeAnythingElse) {
  const CutFrame& c = GetParam();
  Pty pty(240, 100, std::chrono::milliseconds(20));
  pty.resize(240, 100, 5760, 3200);
  pty.type(c.sixel ? "\x1b[4;3200;5760t\x1b[2;2R\x1b[?63;1;2;4;6;9;15;22c"
                   : "\x1b_Gi=31;OK\x1b\\\x1b[4;3200;5760t\x1b[2;2R\x1b[?62;c");
  pid_t child = pty.fork_alone();
  ASSERT_GE(child, 0);
  struct Reaped {
    pid_t pid;
    bool done = false;
    ~Reaped() {
      if (done || pid == 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaped{child};
  if (child == 0) {
    setpgid(0, 0);  // a group of its own, which Ctrl-Z stops
    int sig = 0;
    {
      HostRun r(pty, std::nullopt, true);
      sig = r.run(flood_for_ever);
    }  // the last frame, and the terminal given back
    _exit(sig);
  }
  // Well into the first frame.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (pty.raw_size() < 60'000 && std::chrono::steady_clock::now() < deadline) usleep(10'000);
  ASSERT_GE(pty.raw_size(), 60'000u) << "the first frame never came";
  ASSERT_NE(pty.raw().find(c.sixel ? "\x1bP" : "\x1b_Ga=T,"), std::string::npos) << "no picture on its way";
  std::size_t cut_at = pty.raw_size();
  if (c.sig != 0)
    kill(child, c.sig);
  else
    pty.type(c.typed);

  std::size_t resumed_at = std::string::npos;
  if (std::string_view(c.typed) == "\x1a") {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the program did not stop";
    pty.wait_drained();  // what it wrote before it stopped
    std::string before_stop = pty.raw();
    EXPECT_EQ(string_left_open(before_stop), std::string::npos) << "a string open when the program stopped";
    EXPECT_NE(before_stop.find(kRestoreSequence, cut_at), std::string::npos) << "the terminal given back to the shell";
    EXPECT_EQ(before_stop.find("a=T,", cut_at), std::string::npos) << "no new picture before the stop";
    resumed_at = before_stop.size();
    pty.read_fast();
    kill(child, SIGCONT);  // fg
    std::size_t cleared = pty.wait_for_raw("\x1b[2J", resumed_at);
    ASSERT_NE(cleared, std::string::npos) << "no repaint after fg";
    ASSERT_NE(pty.wait_for_raw("a=T,", cleared), std::string::npos) << "the picture not sent whole after fg";
    kill(child, SIGTERM);
  }
  pty.read_fast();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  reaped.done = true;
  pty.wait_drained();  // what the pty still holds
  std::string out = pty.raw();
  int ended_by = c.sig == SIGSEGV                      ? SIGSEGV
                 : c.sig != 0                          ? c.sig
                 : std::string_view(c.typed) == "\x03" ? SIGINT
                                                       : SIGTERM;
  if (c.sig == SIGSEGV) {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), ended_by);
  }
  std::size_t open = string_left_open(out);
  EXPECT_EQ(open, std::string::npos) << "a string left open at byte " << open << " of " << out.size()
                                     << ", the stop came after " << cut_at;
  // The restore sequence (with the picture's last row for the screen's, on
  // the way out) after the stop: the cursor shown again.
  EXPECT_NE(out.find("\x1b[0m\x1b(B\x1b[?25h", cut_at), std::string::npos) << "no restore sequence after the stop";
}

const CutFrame kCutFrames[] = {
    {"CtrlC", 0, "\x03"},
    {"SIGTERM", SIGTERM, ""},
    {"SIGHUP", SIGHUP, ""},
    {"SIGSEGV", SIGSEGV, ""},
    {"CtrlZ", 0, "\x1a"},
    // A sixel image of megabytes is cut off at once, and cancelled.
    {"SixelCtrlC", 0, "\x03", true},
    {"SixelSIGSEGV", SIGSEGV, "", true},
};
INSTANTIATE_TEST_SUITE_P(Stops, PictureCutOff, ::testing::ValuesIn(kCutFrames),
                         [](const ::testing::TestParamInfo<CutFrame>& info) { return info.param.name; });

}  // namespace
