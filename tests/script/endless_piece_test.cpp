// A piece that never ends (a name linked to a file without end) on a scripted
// run: TYPE takes virtual time as it goes, so the script's waits, keys and
// end still come while it runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/script/script_run.h"
#include "tests/support/temporary_directory.h"
#include "view/zelkview.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class EndlessPiece : public testing_support::InTemporaryDirectory {
 protected:
  // The viewer on a pack whose KA-01.ANS reads for ever: every page of the
  // address space, eight bytes each. Space at 0.1 s, Enter at 0.2 s, then
  // `after_enter`.
  int run(const std::string& after_enter) {
    fs::create_symlink("/proc/self/pagemap", dir() / "KA-01.ANS");
    write_file("test.zs", "wait 0.1\nkey Space\nwait 0.1\nkey Enter\n" + after_enter);
    return script::run_file("test.zs", dir().string(), zelkview::main, "zelkview");
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir() / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

bool prompt_shown(const std::string& snap) { return snap.find("Press ENTER To Continue") != std::string::npos; }

TEST_F(EndlessPiece, TheScriptsEndStopsTheRun) {
  EXPECT_EQ(run("wait 0.5\nsnap during.txt\n"), 0);
  std::string during = read("during.txt");
  EXPECT_FALSE(during.empty());
  EXPECT_FALSE(prompt_shown(during)) << during;
}

// Ctrl-C stops the TYPE as on the terminal; a key typed while the piece came
// in waits for the prompt, which it then answers.
TEST_F(EndlessPiece, CtrlCStopsItAndKeysTypedMeanwhileWait) {
  EXPECT_EQ(run("wait 0.3\nkey Ctrl-C\nwait 0.2\nsnap stopped.txt\nkey Space\nwait 0.2\nsnap menu.txt\n"
                "key Enter\nwait 0.2\nkey x\nwait 0.1\nkey Ctrl-C\nwait 0.2\nsnap again.txt\nwait 0.2\n"
                "snap back.txt\n"),
            0);
  std::string stopped = read("stopped.txt");
  EXPECT_NE(stopped.find("^C"), std::string::npos) << stopped;
  EXPECT_TRUE(prompt_shown(stopped)) << stopped;
  EXPECT_NE(read("menu.txt").find("KA-01"), std::string::npos) << read("menu.txt");
  // The x typed during the second piece answered its prompt at once.
  EXPECT_NE(read("back.txt").find("KA-01"), std::string::npos) << read("back.txt");
}

}  // namespace
