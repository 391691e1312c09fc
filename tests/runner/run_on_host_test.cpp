// The one runner of every display, on the headless machine: the display
// given back on every way out, before the messages are said, and a run that
// a signal ended ending the process by it.
#include "platform/runner/run_on_host.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/dos/files/zip_folder.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/screen_dump.h"
#include "platform/libc/console.h"
#include "tests/support/run_body.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/zip_writer.h"

using namespace platform;
using namespace platform::runner;
using platform::testing_support::as_program;

namespace {

// What the runner gave back, and what had been said on standard error by then.
struct GivenBack {
  int calls = 0;
  std::optional<char> first_cell;
  std::string said_before;
};

GiveBack recorder(GivenBack& g) {
  return [&g](const machine::VgaText& last) {
    ++g.calls;
    g.first_cell = static_cast<char>(last.cell(0).ch);
    g.said_before = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    return 0;
  };
}

// The programs of the cases: each draws its letter, leaves two messages and
// ends its own way.
void draw_and_leave_messages(const char* letter) {
  libc::cprintf("%s", letter);
  dos::current_process().messages_after_exit.push_back("one without its line end");
  dos::current_process().messages_after_exit.push_back("one with it\n");
}
int returns_7() {
  draw_and_leave_messages("R");
  return 7;
}
int exits_3() {
  draw_and_leave_messages("X");
  libc::exit(3);
  return 0;
}
int waits_for_a_key() {
  draw_and_leave_messages("S");
  return libc::getch();
}

TEST(RunOnHost, TheDisplayIsGivenBackOnceBeforeTheMessagesInEachWayARunEnds) {
  struct Case {
    const char* name;
    int (*program)();
    int status;
    char shown;  // what the program drew in the top left cell
  };
  const Case cases[] = {
      {"returns", returns_7, 7, 'R'},
      {"exits", exits_3, 3, 'X'},
      {"is stopped by the display (no key will come)", waits_for_a_key, 0, 'S'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::HeadlessHost host;
    GivenBack g;
    testing::internal::CaptureStderr();
    HostRun run = run_on_host(host, c.program, {}, recorder(g));
    std::string said_after = testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(g.calls, 1);
    EXPECT_EQ(g.first_cell, c.shown) << "the last screen";
    EXPECT_EQ(g.said_before, "") << "nothing is said before the display is given back";
    EXPECT_EQ(said_after, "one without its line end\none with it\n");
    EXPECT_EQ(run.messages, said_after);
  }
}

TEST(RunOnHost, AnotherExceptionGivesTheDisplayBackAndPassesThrough) {
  headless::HeadlessHost host;
  GivenBack g;
  testing::internal::CaptureStderr();
  EXPECT_THROW(run_on_host(
                   host, []() -> int { throw std::runtime_error("crash"); }, {}, recorder(g)),
               std::runtime_error);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(g.calls, 1);
}

// A display that ends the run with a signal at the program's first wait.
class HangingUp : public machine::Host {
 public:
  std::uint64_t now_us() override { return 0; }
  machine::WallClock local_time() override { return {}; }
  bool wait(const machine::Wait&) override { throw machine::DisplayEnded{SIGHUP}; }
  bool serve() override { return false; }
  void bell() override {}
};

TEST(RunOnHostDeathTest, ASignalThatEndedTheRunEndsTheProcessAfterTheMessages) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [](int late_signal) {
    HangingUp host;
    // Ended at its wait, or returning with the signal still to be seen.
    Program program = late_signal == 0 ? waits_for_a_key : returns_7;
    run_on_host(host, program, {}, [late_signal](const machine::VgaText&) { return late_signal; });
    std::exit(0);
  };
  EXPECT_EXIT(run(0), testing::KilledBySignal(SIGHUP), "one without its line end\none with it");
  // A signal the display saw only after the program's last wait.
  EXPECT_EXIT(run(SIGTERM), testing::KilledBySignal(SIGTERM), "one without its line end\none with it");
}

}  // namespace

// A pack given to the display while a program that reads one runs is its
// folder from the next TYPE on; a zip that does not open leaves the folder as
// it was and says why; after the run, and for a program that reads no pack,
// the display has nowhere to hand a pack.
class DroppedPack : public testing_support::InTemporaryDirectory {};

TEST_F(DroppedPack, IsTheFolderFromTheNextTypeOn) {
  testing_support::write_file("KA-01.ANS", "from the folder ");
  testing_support::write_file("drop.zip", testing_support::make_zip({{"zelk/ka-01.ans", "from the zip ", true}}));
  testing_support::write_file("bad.zip", "not a zip");
  headless::HeadlessHost host;
  std::string refused;
  auto body = [&] {
    libc::system("TYPE KA-01.ANS");
    refused = host.pack_given("bad.zip");
    libc::system("TYPE KA-01.ANS");
    EXPECT_EQ(host.pack_given("drop.zip"), "");
    libc::system("TYPE KA-01.ANS");
  };
  dos::RunSettings settings;
  settings.open_pack = &dos::open_zip_folder;
  std::string screen;
  run_on_host(host, as_program(body), settings, [&](const machine::VgaText& last) {
    screen = headless::text_at(last, 1, 1, 80);
    return 0;
  });
  EXPECT_EQ(screen.substr(0, 45), "from the folder from the folder from the zip ");
  EXPECT_EQ(refused, "not a zip archive");
  EXPECT_FALSE(host.pack_given) << "the process went with the run";

  auto takes_none = [&] { EXPECT_FALSE(host.pack_given); };
  run_on_host(host, as_program(takes_none), dos::RunSettings{});
}

// The window's host goes with the display given back: nothing of the run may
// reach it after that, whichever way the run ended.
TEST(RunOnHost, AHostDestroyedWithTheDisplayIsNotTouchedAfter) {
  struct Case {
    const char* name;
    int (*program)();
  };
  const Case cases[] = {
      {"returns", []() { return 7; }},
      {"throws", []() -> int { throw std::runtime_error("crash"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto host = std::make_unique<headless::HeadlessHost>();
    dos::RunSettings settings;
    settings.open_pack = &dos::open_zip_folder;  // the runner takes the packs the host is given
    try {
      run_on_host(*host, c.program, settings, [&host](const machine::VgaText&) {
        host.reset();
        return 0;
      });
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(host, nullptr) << "the display was given back";
  }
}
