// Every signal that ends the process, sent to the demo program on a pty of
// its own: the terminal gets its modes back and its cursor shown, and the
// process ends by that very signal, so that the shell sees 128+N.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <ostream>
#include <string>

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

}  // namespace
