// The one wait on the headless machine: the table of cases every display
// runs (tests/display/wait_cases.txt), here with the real programs on the
// virtual clock, the keys where a --script run puts them.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "gen/zelkgen2.h"
#include "platform/headless/screen_dump.h"
#include "platform/script/script.h"
#include "tests/display/wait_cases.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_machine.h"
#include "view/zelkview.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Runs zelkview or zelkgen2 on a TestMachine for each case of the shared table that names the
// headless display. A case gets its own directory, its piped lines and its script's keys, queued
// at their times before the program starts; the run then goes on until the program ends or the
// script does. Only after that are the way it ended, the screen, the files and the bells compared
// with what the case expects.
class OneWait : public testing_support::InTemporaryDirectory {};

// A line end closes a line and opens no new one: "a\n\nb\n" gives "a", "" and "b", and empty text
// gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(OneWait, EveryCaseOfTheTableOnTheHeadlessMachine) {
  std::vector<testing_support::WaitCase> cases = testing_support::read_wait_cases(ZELK_WAIT_CASES);
  // With no cases the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(cases.empty());
  for (const testing_support::WaitCase& c : cases) {
    if (!c.runs_on("headless")) continue;
    SCOPED_TRACE(c.name);
    // Case names must differ: in a directory used before, copy_file would find KA-01.ANS there and
    // throw.
    fs::path here = dir() / c.name;
    fs::create_directory(here);
    fs::current_path(here);
    fs::copy_file(fs::path(ZELK_PACK_DIR) / "KA-01.ANS", here / "KA-01.ANS");

    TestMachine tm;
    tm.settings.baud = c.baud;
    if (c.input) tm.pipe_lines(lines_of(*c.input));
    std::istringstream script_text(c.script);
    script::Parsed parsed = script::parse(script_text, here.string());
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    for (const script::Step& step : parsed.script.steps)
      for (const machine::Key& key : step.keys) tm.host.key_at_us(step.at_us, key);
    // The extra microsecond puts the stop after a key due at the script's very end.
    tm.host.stop_at_us(parsed.script.end_us + 1);  // as a --script run stops
    // The choice below takes any name but zelkview for zelkgen2, so a misspelt program has to stop
    // here.
    ASSERT_TRUE(c.program == "zelkview" || c.program == "zelkgen2") << c.program;
    RunResult r = tm.run(c.program == "zelkview" ? zelkview::main : zelkgen2::main);

    // No status means the program outlived its script. 130, which is 128 plus 2 for SIGINT, means
    // Ctrl-C ended it, and any other number is its own exit status.
    if (!c.status) {
      EXPECT_TRUE(r.script_ended && r.ended_by == 0) << "still running when the script ended";
    } else if (*c.status == 128 + SIGINT) {
      EXPECT_TRUE(r.script_ended) << "the program ended by itself";
      EXPECT_EQ(r.ended_by, SIGINT) << "Ctrl-C ends the run as SIGINT";
    } else {
      EXPECT_EQ(r.exit_status, c.status);
    }
    std::string screen = headless::screen_text(tm.machine.vga);
    for (const std::string& text : c.shows) EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    for (const std::string& text : c.hides) EXPECT_EQ(screen.find(text), std::string::npos) << text << "\n" << screen;
    for (const testing_support::WaitCase::File& f : c.files) {
      std::ifstream in(here / f.name, std::ios::binary);
      if (!f.bytes) {
        EXPECT_FALSE(in) << f.name << " was written";
        continue;
      }
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(bytes, *f.bytes) << f.name;
    }
    if (c.bell) {
      EXPECT_GT(tm.trace.bells, 0) << "the program rang no bell";
      EXPECT_GT(tm.host.bells_shown(), 0) << "the display rang none";
    }
  }
}

}  // namespace
