// Every signal that ends the process, sent to the demo program on a pty of
// its own: the terminal gets its modes back and its cursor shown, and the
// process ends by that very signal, so that the shell sees 128+N.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/signals.h"
#include "tests/support/pty_child.h"

using platform::testing_support::PtyChild;

namespace {

struct EndingSignal {
  int sig;
  const char* name;
};
void PrintTo(const EndingSignal& s, std::ostream* os) { *os << s.name; }

class EveryEndingSignal : public ::testing::TestWithParam<EndingSignal> {};

TEST_P(EveryEndingSignal, GivesTheTerminalBackAndEndsByThatSignal) {
  PtyChild child({ZELK_TERMINAL_DEMO, "wait"});
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.wait_for("waiting")) << child.output();
  termios raw = child.modes_now();
  ASSERT_EQ(raw.c_lflag & (ICANON | ECHO), 0u) << "the demo is in raw mode before the signal";
  kill(child.pid(), GetParam().sig);
  std::optional<int> status = child.wait_end();
  ASSERT_TRUE(status) << "still running after " << GetParam().name;
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), GetParam().sig);
  termios after = child.modes_now();
  EXPECT_TRUE(platform::testing_support::same_terminal_modes(child.modes_before(), after))
      << "terminal modes not restored";
  const std::string& out = child.output();
  std::size_t restored = out.rfind(platform::terminal::kRestoreSequence);
  ASSERT_NE(restored, std::string::npos) << "cursor never shown again";
  EXPECT_EQ(out.find("\x1b[?25l", restored), std::string::npos) << "cursor hidden after the restore";
}

const EndingSignal kEndingSignals[] = {
    {SIGHUP, "SIGHUP"},       {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},    {SIGTERM, "SIGTERM"},
    {SIGPIPE, "SIGPIPE"},     {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},    {SIGALRM, "SIGALRM"},
    {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"},    {SIGXFSZ, "SIGXFSZ"},
    {SIGSYS, "SIGSYS"},       {SIGTRAP, "SIGTRAP"}, {SIGIO, "SIGIO"},        {SIGPWR, "SIGPWR"},
    {SIGSTKFLT, "SIGSTKFLT"}, {SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"},    {SIGBUS, "SIGBUS"},
    {SIGFPE, "SIGFPE"},       {SIGILL, "SIGILL"},   {40, "SIGRTMIN_plus_6"}, {64, "SIGRTMAX"},
};

INSTANTIATE_TEST_SUITE_P(Signals, EveryEndingSignal, ::testing::ValuesIn(kEndingSignals),
                         [](const ::testing::TestParamInfo<EndingSignal>& info) { return info.param.name; });

// A terminal that has stopped reading (a stalled connection, a pty nobody
// reads): the program's output backs up, and a signal or Ctrl-C still ends
// it, with the terminal's modes given back. How soon is measured, not
// asserted (`scripts/measure.py stall-exit`): the host gives up on such a
// terminal after kLastWordsPatienceMicros.
struct StallCase {
  const char* name;
  int sig;      // sent to the program, or 0 for Ctrl-C typed
  int ends_by;  // the signal that ends it
};
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class StalledTerminal : public ::testing::TestWithParam<StallCase> {};

TEST_P(StalledTerminal, EndsWithItsModesRestored) {
  PtyChild child({ZELK_TERMINAL_DEMO, "flood"});
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.wait_for("flooding")) << child.output();
  // Nobody reads from here on: the pty's buffer fills and stays full.
  ASSERT_TRUE(child.wait_backed_up()) << "the output never backed up";
  if (GetParam().sig != 0)
    kill(child.pid(), GetParam().sig);
  else
    child.type("\x03");
  std::optional<int> status = child.wait_end(30, /*reading=*/false);
  ASSERT_TRUE(status) << "still running after " << GetParam().name;
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), GetParam().ends_by);
  termios after = child.modes_now();
  EXPECT_TRUE(platform::testing_support::same_terminal_modes(child.modes_before(), after))
      << "terminal modes not restored";
  EXPECT_EQ(child.shared_flags() & O_NONBLOCK, 0) << "the shell's terminal left non-blocking";
}

const StallCase kStallCases[] = {
    {"SIGTERM", SIGTERM, SIGTERM},
    {"SIGHUP", SIGHUP, SIGHUP},
    {"CtrlC", 0, SIGINT},
};

INSTANTIATE_TEST_SUITE_P(Ways, StalledTerminal, ::testing::ValuesIn(kStallCases),
                         [](const ::testing::TestParamInfo<StallCase>& info) { return info.param.name; });

// A terminal smaller than the screen grows when asked (the test plays xterm
// with its window operations allowed: it resizes the pty, which signals the
// program), and whatever ends the program asks it back to its old size,
// unless someone else has resized it since; the rest of the restore is as
// ever. A crash does it from its handler.
struct GrownCase {
  const char* name;
  int sig;                                  // sent to the program, or 0 for Ctrl-C typed
  std::pair<int, int> start;                // the terminal's size at the start
  bool grows;                               // it grows when asked
  std::optional<std::pair<int, int>> then;  // a resize by someone else after
  bool given_back;
};
void PrintTo(const GrownCase& c, std::ostream* os) { *os << c.name; }

constexpr std::string_view kAskToGrow = "\x1b[8;25;80t";
constexpr std::string_view kAskBack = "\x1b[8;24;80t";

// The demo in a terminal of `columns` x `rows` outside any multiplexer, so
// that it may ask the terminal to grow.
std::vector<std::string> demo_outside_multiplexers(const char* mode) {
  return {"/usr/bin/env", "-u", "TMUX", "-u", "STY", "TERM=xterm-256color", ZELK_TERMINAL_DEMO, mode};
}

class GrownTerminal : public ::testing::TestWithParam<GrownCase> {};

TEST_P(GrownTerminal, IsAskedBackToItsSizeOnTheWayOut) {
  const GrownCase& c = GetParam();
  PtyChild child(demo_outside_multiplexers("wait"), c.start.first, c.start.second);
  ASSERT_TRUE(child.started());
  if (c.grows) {
    ASSERT_TRUE(child.wait_for(std::string(kAskToGrow))) << child.output();
    child.resize(80, 25);
  }
  ASSERT_TRUE(child.wait_for(c.grows || c.start.second >= 25 ? "waiting" : "Make it 1 row taller.")) << child.output();
  if (c.then) {
    child.resize(c.then->first, c.then->second);
    child.drain(0.2);
  }
  if (c.sig != 0)
    kill(child.pid(), c.sig);
  else
    child.type("\x03");
  std::optional<int> status = child.wait_end();
  ASSERT_TRUE(status) << "still running";
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), c.sig != 0 ? c.sig : SIGINT);
  EXPECT_TRUE(platform::testing_support::same_terminal_modes(child.modes_before(), child.modes_now()))
      << "terminal modes not restored";
  const std::string& out = child.output();
  std::size_t asked = out.find(kAskToGrow);
  EXPECT_EQ(asked != std::string::npos, c.start.second < 25) << "asked to grow only when smaller";
  std::size_t back = out.find(kAskBack);
  EXPECT_EQ(back != std::string::npos, c.given_back);
  std::size_t restored = out.rfind(platform::terminal::kRestoreSequence);
  ASSERT_NE(restored, std::string::npos) << "cursor never shown again";
  EXPECT_EQ(out.find("\x1b[?25l", restored), std::string::npos) << "cursor hidden after the restore";
  if (c.given_back) {
    EXPECT_GT(back, asked);
    EXPECT_LT(back, restored) << "the size asked back before the restore";
    EXPECT_EQ(out.find("\x1b[8;", back + 1), std::string::npos) << "nothing asked after the size back";
  }
}

const GrownCase kGrownCases[] = {
    {"SIGSEGV", SIGSEGV, {80, 24}, true, std::nullopt, true},
    {"SIGABRT", SIGABRT, {80, 24}, true, std::nullopt, true},
    {"SIGBUS", SIGBUS, {80, 24}, true, std::nullopt, true},
    {"SIGSEGV_NotGrown", SIGSEGV, {80, 24}, false, std::nullopt, false},
    {"SIGSEGV_LargeEnough", SIGSEGV, {80, 25}, false, std::nullopt, false},
    {"SIGSEGV_ResizedByTheUser", SIGSEGV, {80, 24}, true, std::pair{100, 30}, false},
    {"SIGTERM", SIGTERM, {80, 24}, true, std::nullopt, true},
    {"SIGHUP", SIGHUP, {80, 24}, true, std::nullopt, true},
    {"CtrlC", 0, {80, 24}, true, std::nullopt, true},
    {"SIGTERM_ResizedByTheUser", SIGTERM, {80, 24}, true, std::pair{100, 30}, false},
};

INSTANTIATE_TEST_SUITE_P(Ways, GrownTerminal, ::testing::ValuesIn(kGrownCases),
                         [](const ::testing::TestParamInfo<GrownCase>& info) { return info.param.name; });

// Where `text` comes in the output after `from`, reading for up to 30 s;
// npos if it does not come.
std::size_t wait_for_after(PtyChild& child, std::string_view text, std::size_t from) {
  for (int i = 0; i < 1500; ++i) {
    std::size_t at = child.output().find(text, from);
    if (at != std::string::npos) return at;
    child.drain(0.02);
  }
  return std::string::npos;
}

// A stop gives a grown terminal its size back as the end does, and the
// program continued asks it to grow again. The demo runs as a job of a shell
// with job control (a group of a session leader's own is orphaned, and the
// system does not stop it), which waits for a line before it continues the
// demo.
TEST(GrownTerminalStopped, GivesItsSizeBackAndGrowsAgainWhenContinued) {
  std::vector<std::string> argv = demo_outside_multiplexers("wait");
  argv.insert(argv.begin() + 6, {"/bin/bash", "-c", "set -m; \"$0\" \"$1\"; echo STOPPED; read line; fg"});
  PtyChild child(argv, 80, 24);
  ASSERT_TRUE(child.started());
  ASSERT_TRUE(child.wait_for(std::string(kAskToGrow))) << child.output();
  child.resize(80, 25);
  ASSERT_TRUE(child.wait_for("waiting")) << child.output();
  child.type("\x1a");
  ASSERT_TRUE(child.wait_for("STOPPED")) << child.output();
  std::string at_stop = child.output();
  std::size_t back = at_stop.find(kAskBack);
  ASSERT_NE(back, std::string::npos) << "size not asked back at the stop";
  std::size_t restored = at_stop.rfind(platform::terminal::kRestoreSequence);
  ASSERT_NE(restored, std::string::npos) << "cursor not shown at the stop";
  EXPECT_LT(back, restored);
  EXPECT_EQ(at_stop.find(kAskToGrow, back), std::string::npos) << "nothing asked while stopped";
  EXPECT_TRUE(platform::testing_support::same_terminal_modes(child.modes_before(), child.modes_now()))
      << "terminal modes not restored at the stop";

  // The terminal shrinks as asked; the shell continues the program.
  child.resize(80, 24);
  child.type("\n");
  std::size_t again = wait_for_after(child, kAskToGrow, restored);
  ASSERT_NE(again, std::string::npos) << "not asked to grow again when continued";
  child.resize(80, 25);
  EXPECT_NE(wait_for_after(child, "waiting", again), std::string::npos) << "the screen not drawn again after growing";

  child.type("\x03");
  std::optional<int> status = child.wait_end();
  ASSERT_TRUE(status) << "still running";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGINT) << "the shell saw the job end by Ctrl-C";
  EXPECT_NE(child.output().find(kAskBack, again), std::string::npos) << "size not asked back at the end";
}

}  // namespace
