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
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/bios/video_bios.h"
#include "platform/display/real_clock.h"
#include "platform/libc/console.h"
#include "platform/runner/run_program.h"
#include "tests/support/pty_child.h"
#include "tests/support/run_body.h"
#include "tests/support/temporary_directory.h"
#include "view/zelkview.h"

using namespace platform;
using namespace platform::terminal;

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
// blocks on a full buffer.
class Pty {
 public:
  explicit Pty(int columns = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    EXPECT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    reader_ = std::thread([this] {
      char buf[4096];
      for (;;) {
        pollfd pfd{master_, POLLIN, 0};
        if (poll(&pfd, 1, 20) <= 0) {
          if (stop_) return;
          continue;
        }
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return;
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buf, static_cast<std::size_t>(n));
      }
    });
  }
  ~Pty() {
    hang_up();
    close(slave_);
  }

  // Closes the terminal's side, as a terminal emulator that is closed does.
  void hang_up() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

  int slave() const { return slave_; }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void resize(int columns, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(columns);
    ws.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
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
  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
};

struct HostRun {
  explicit HostRun(Pty& pty, std::optional<int> piped = std::nullopt)
      : host(pty.slave(), pty.slave(), ColourDepth::truecolor, "test"), machine(host), piped_in(piped) {
    tcgetattr(pty.slave(), &before);
    host.start();
  }
  ~HostRun() { host.finish(); }

  // Runs `body` as the program; returns the signal that ended it, or 0.
  int run(std::function<void()> body) {
    try {
      Process process(machine);
      if (piped_in) process.settings.standard_input = *piped_in;
      run_program(process, testing_support::as_program(body));
    } catch (const DisplayEnded& e) {
      return e.sig;
    }
    return 0;
  }

  TerminalHost host;
  Machine machine;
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
    for (int i = 0; i < 4; ++i) got.push_back(dos::getch());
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
  EXPECT_EQ(r.run([&] { got = dos::getch(); }), 0);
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
  const std::uint64_t start_us = monotonic_micros();
  r.run([&] {
    while (monotonic_micros() - start_us < 1'000'000) {
      dos::cprintf("%s", bells.c_str());
      dos::delay(20);
      ++bursts;
    }
  });
  const std::uint64_t run_us = monotonic_micros() - start_us;
  std::string out = pty.output();
  auto rung = std::count(out.begin(), out.end(), '\a');
  EXPECT_GE(rung, 1);
  EXPECT_LE(static_cast<std::uint64_t>(rung), run_us / kBellGapMicros + 1) << bursts << " bursts";
}

// Ctrl-Z three times in one read stops the program once: after it is
// continued it goes on reading keys instead of stopping again. The program
// runs in a child with a process group of its own, which the stop stops.
TEST(TerminalHost, SeveralCtrlZInOneReadSuspendOnce) {
  Pty pty;
  pid_t child = fork();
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
      r.run([&] { key = dos::getch(); });
      status = key == 'x' ? 0 : 1;
    }
    _exit(status);
  }
  int stops = 0, status = 0;
  for (int waited_ms = 0;; waited_ms += 10) {
    if (waited_ms > 10'000) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the program did not end";
    }
    pid_t got = waitpid(child, &status, WUNTRACED | WNOHANG);
    ASSERT_GE(got, 0);
    if (got == 0) {
      usleep(10'000);
      continue;
    }
    if (!WIFSTOPPED(status)) break;
    ++stops;
    kill(child, SIGCONT);
    usleep(200'000);  // time to stop again, if it were to
    if (stops == 1) pty.type("x");
  }
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "started with stops ignored";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(stops, 1);
}

TEST(TerminalHost, ALoneEscArrivesAfterItsTimeout) {
  Pty pty;
  HostRun r(pty);
  pty.type("\x1b");
  int got = -1;
  r.run([&] { got = dos::getch(); });
  EXPECT_EQ(got, 27);
}

TEST(TerminalHost, WhatTheProgramDrewIsShownBeforeItWaits) {
  Pty pty;
  HostRun r(pty);
  pty.type("x");
  std::string before_key;
  r.run([&] {
    dos::cprintf("drawn before the wait");
    dos::getch();
  });
  EXPECT_NE(pty.output().find("drawn before the wait"), std::string::npos);
}

TEST(TerminalHost, ABurstOfDacWritesCostsOneFrame) {
  Pty pty;
  HostRun r(pty);
  std::uint64_t frames_before = 0, frames_after = 0;
  r.run([&] {
    dos::cprintf("pulse");
    dos::delay(40);
    frames_before = r.host.frames_sent();
    for (int blue = 0; blue < 63; ++blue) {
      Regs regs;
      regs.ax = 0x1010;
      regs.bx = 7;
      regs.cx = static_cast<std::uint16_t>(blue);
      int10(current_machine(), regs);
    }
    dos::delay(40);
    frames_after = r.host.frames_sent();
  });
  EXPECT_EQ(frames_after - frames_before, 1u);
}

TEST(TerminalHost, CtrlCEndsTheProgramAsSigint) {
  Pty pty;
  HostRun r(pty);
  pty.type("a");
  int keys = 0;
  EXPECT_EQ(r.run([&] {
    dos::getch();
    ++keys;
    pty.type(
        "\x03"
        "b");  // what follows Ctrl-C is never read
    for (;;) {
      dos::getch();
      ++keys;
    }
  }),
            SIGINT);
  EXPECT_EQ(keys, 1);
}

TEST(TerminalHost, CtrlZIsTheEndOfInputKeyWhereStoppingIsNotAllowed) {
  // Started with SIGTSTP ignored, as by a shell without job control.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTSTP, &ignore, &before);
  Pty pty;
  std::string line = "(nothing)";
  {
    HostRun r(pty);
    pty.type("ab\x1a");
    r.run([&] {
      char buf[10];
      line = dos::gets(buf) != nullptr ? buf : "(end of input)";
    });
  }
  sigaction(SIGTSTP, &before, nullptr);
  EXPECT_EQ(line, "ab");  // the last line, ended by Ctrl-Z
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
    r.machine.vga.cursor_shape = kCursorHidden;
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
    while (dos::gets(buf) != nullptr) got.emplace_back(buf);
    key = dos::getch();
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
    dos::cprintf("the screen");
    pty.type(" \r\x1b[B");  // Space, Enter, an arrow: typed at a screen nobody sees
    // The program goes on meanwhile: its clock ticks, its waits end.
    for (int i = 0; i < 8; ++i) ticks += dos::kbhit() == 0;
    while_small = dos::kbhit();
    pty.resize(80, 25);
    raise(SIGWINCH);
    dos::delay(30);
    pty.type("k");
    seen_after = dos::getch();
  });
  EXPECT_EQ(ticks, 8);
  EXPECT_EQ(while_small, 0) << "keys typed while the terminal was too small reach nothing";
  EXPECT_EQ(seen_after, 'k') << "the first key after the resize is the first the program gets";
  std::string out = pty.output();
  std::size_t notice = out.find("test: the terminal is 60x20; 80x25 is needed.");
  ASSERT_NE(notice, std::string::npos);
  EXPECT_NE(out.find("Keys typed are ignored until it is larger.", notice), std::string::npos);
  std::size_t screen = out.find("the screen");
  ASSERT_NE(screen, std::string::npos);
  EXPECT_GT(screen, notice) << "nothing of the screen is drawn while it does not fit";
}

}  // namespace
