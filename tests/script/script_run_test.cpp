// Scripted runs of the real programs on the headless machine: the screens
// they snap, the files the programs write, the end of either, recordings,
// and scripts with mistakes that stop everything before it starts.
#include "platform/script/script_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "gen/zelkgen2.h"
#include "platform/headless/screen_dump.h"
#include "platform/picture/gif_animation.h"
#include "platform/picture/picture.h"
#include "platform/picture/png_image.h"
#include "platform/text/utf8.h"
#include "tests/picture/apng_reader.h"
#include "tests/picture/gif_playback.h"
#include "tests/picture/rom_glyphs.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_machine.h"
#include "view/zelkview.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string bytes_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

constexpr machine::Key kSpace{' ', 0x39}, kEnter{0x0D, 0x1C}, kDown{0, 0x50}, kUp{0, 0x48}, kRight{0, 0x4D};

class ScriptRun : public testing_support::InTemporaryDirectory {
 protected:
  // Writes `script` beside the test's files and runs it from the test's
  // folder, with `program` in `run_in` (the test's folder when empty).
  int run_script(const std::string& script, runner::Program program, const fs::path& run_in = {}) {
    write_file("test.zs", script);
    fs::path here = fs::current_path();
    if (!run_in.empty()) fs::current_path(run_in);
    int status = script::run_file("test.zs", dir().string(), program, "zelkview");
    fs::current_path(here);
    return status;
  }
  std::set<std::string> files() const {
    std::set<std::string> out;
    for (const fs::directory_entry& e : fs::directory_iterator(dir())) out.insert(e.path().filename().string());
    return out;
  }
};

TEST_F(ScriptRun, ViewerThroughEveryPieceSnapsWhatTheHeadlessMachineShows) {
  // The same walk as a person's: the title, the menu, then each slot in turn,
  // Enter, a look at the piece, a key back to the menu, on to the next slot.
  std::vector<std::pair<std::uint64_t, machine::Key>> keys;  // the same keys for the reference run
  // The menu's snap and every key come between two timer ticks (never on a
  // whole second, where a tick falls): which of a key and a tick at the same
  // moment comes first is no part of what is compared.
  std::string script = "wait 0.5\nsnap title.txt\nkey Space\nwait 0.45\nsnap menu.txt\n";
  std::uint64_t t = 500;
  keys.push_back({t, kSpace});
  t += 450;
  for (int i = 0; i < 26; ++i) {
    const char* move = i < 12 ? "Down" : i == 12 ? "Right" : i < 25 ? "Up" : nullptr;
    script += "key Enter\nwait 0.3\nsnap piece" + std::to_string(i) + ".txt\nkey Space\nwait 0.2\n";
    keys.push_back({t, kEnter});
    keys.push_back({t + 300, kSpace});
    t += 500;
    if (move != nullptr) {
      script += std::string("key ") + move + "\nwait 0.1\n";
      keys.push_back({t, i < 12 ? kDown : i == 12 ? kRight : kUp});
      t += 100;
    }
  }
  script += "key q\nwait 0.5\n";
  EXPECT_EQ(run_script(script, zelkview::main, ZELK_PACK_DIR), 0) << "Q ends the viewer with 0";

  // The reference: the headless machine's own screens, taken while each
  // piece's prompt waited.
  fs::path here = fs::current_path();
  fs::current_path(ZELK_PACK_DIR);
  TestMachine tm;
  for (const auto& [ms, key] : keys) tm.host.key_at(ms, key);
  std::vector<std::string> prompts;
  std::string menu;
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t_us) {
    std::size_t n = tm.trace.commands.size();
    if (n > prompts.size() && headless::text_at(vga, 30, 25, 23) == "Press ENTER To Continue")
      prompts.push_back(headless::screen_text(vga));
    if (t_us < 950'000) menu = headless::screen_text(vga);
  };
  tm.run(zelkview::main);
  fs::current_path(here);

  ASSERT_EQ(prompts.size(), 26u);
  for (int i = 0; i < 26; ++i) EXPECT_EQ(bytes_of(dir() / ("piece" + std::to_string(i) + ".txt")), prompts[i]) << i;
  EXPECT_EQ(bytes_of(dir() / "menu.txt"), menu);
  EXPECT_NE(bytes_of(dir() / "menu.txt").find("KA-01.ANS"), std::string::npos);
  EXPECT_NE(bytes_of(dir() / "title.txt"), menu) << "the title is not the menu";
  // 25 lines of 80 glyphs each.
  std::istringstream lines(bytes_of(dir() / "piece0.txt"));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) EXPECT_EQ(line.size() >= 80, true);
  EXPECT_EQ(count, 25);
}

TEST_F(ScriptRun, GeneratorFormFilledByScriptWritesTheApplication) {
  int status = run_script(
      "wait 0.5\nkey Space\nwait 1.5\nkey Space\nwait 5\n"
      "type Nyx\nkey Enter\ntype Ada Q. Tillman\nkey Enter\ntype ANSi, a bit of Pascal\nkey Enter\n"
      "type The Rusty Anchor\nkey Enter\ntype 555-0199\nkey Enter\ntype Any board,\nwait 0.5\nsnap form.png\n"
      "snap form.txt\ntype  ask for Nyx..\nkey Enter\nwait 1\nsnap credits.txt\n",
      zelkgen2::main);
  EXPECT_EQ(status, 1) << "the generator ends with 1";
  EXPECT_EQ(bytes_of(dir() / "ZELK.APP"),
            "zELK Application\r\n\rName:  Nyx\r\nReal Name: Ada Q. Tillman\r\nWhat Can Ya Do: ANSi, a bit of Pascal\r\n"
            "Board: The Rusty Anchor\r\n#: 555-0199\r\nReach: Any board, ask for Nyx..\r\n");
  // The form as it stood before the last keys, though the generator drew
  // the credits and ended on them without waiting again.
  EXPECT_NE(bytes_of(dir() / "form.txt").find("███ Any board,≡"), std::string::npos) << bytes_of(dir() / "form.txt");
  EXPECT_NE(bytes_of(dir() / "credits.txt"), bytes_of(dir() / "form.txt"));
  std::string error;
  std::string png = bytes_of(dir() / "form.png");
  picture::DecodedPng form = picture::decode_png(std::vector<std::uint8_t>(png.begin(), png.end()), error);
  EXPECT_EQ(form.width, picture::kWidth) << error;
  EXPECT_EQ(form.height, picture::kHeight);
}

// The menu's snap draws 0, M and m as the VGA's 400-line mode does, in the
// BIOS's 9-dot shapes: eight dots of the ROM's rows, the ninth blank.
TEST_F(ScriptRun, MenuSnapDrawsTheNineDotShapesOfZeroAndM) {
  ASSERT_EQ(run_script("wait 0.5\nkey Space\nwait 0.45\nsnap menu.png\nsnap menu.txt\n", zelkview::main, ZELK_PACK_DIR),
            0);
  std::string error;
  std::string png = bytes_of(dir() / "menu.png");
  picture::DecodedPng menu = picture::decode_png(std::vector<std::uint8_t>(png.begin(), png.end()), error);
  ASSERT_EQ(menu.width, picture::kWidth) << error;
  auto pixel = [&](int x, int y) {
    const std::uint8_t* p = &menu.rgb[static_cast<std::size_t>(y * menu.width + x) * 3];
    return std::array<std::uint8_t, 3>{p[0], p[1], p[2]};
  };
  std::map<char32_t, int> cells;
  std::istringstream lines(bytes_of(dir() / "menu.txt"));
  std::string line;
  for (int row = 0; row < 25 && std::getline(lines, line); ++row) {
    std::size_t pos = 0;
    for (int col = 0; col < 80 && pos < line.size(); ++col) {
      std::size_t used = 0;
      char32_t cp = text::utf8::decode(line.data() + pos, line.size() - pos, used);
      pos += used == 0 ? line.size() : used;
      if (cp != U'0' && cp != U'M' && cp != U'm') continue;
      const rom_glyphs::RomGlyph& glyph = *rom_glyphs::find(static_cast<int>(cp));
      // The cell's two colours: the foreground at its dots, the background
      // everywhere else, the ninth column included.
      std::set<std::array<std::uint8_t, 3>> fg, bg;
      for (int y = 0; y < picture::kCellHeight; ++y)
        for (int x = 0; x < picture::kCellWidth; ++x) {
          bool dot = x < 8 && glyph.rows[y][x] == '#';
          (dot ? fg : bg).insert(pixel(col * picture::kCellWidth + x, row * picture::kCellHeight + y));
        }
      EXPECT_EQ(fg.size(), 1u) << glyph.what << " at (" << col + 1 << ", " << row + 1 << ")";
      EXPECT_EQ(bg.size(), 1u) << glyph.what << " at (" << col + 1 << ", " << row + 1 << ")";
      EXPECT_NE(fg, bg) << glyph.what << " at (" << col + 1 << ", " << row + 1 << ")";
      ++cells[cp];
    }
  }
  for (char32_t cp : {U'0', U'M', U'm'}) EXPECT_GT(cells[cp], 0) << "the menu shows " << static_cast<char>(cp);
}

// Ctrl-Z in the form is DOS's end of input: echoed as ^Z, taken back by
// Backspace, and only with Enter the end of the form; the third answer is
// what precedes the ^Z, the rest blank.
TEST_F(ScriptRun, CtrlZThenEnterOnTheThirdQuestionEndsTheForm) {
  int status = run_script(
      "wait 0.5\nkey Space\nwait 1.5\nkey Space\nwait 5\n"
      "type Nyx\nkey Enter\ntype Ada\nkey Enter\ntype ANSi\nkey Ctrl-Z\nwait 0.1\nsnap caret.txt\n"
      "key Backspace\nwait 0.1\nsnap taken_back.txt\ntype x\nkey Ctrl-Z\ntype dropped\nwait 0.1\nsnap typed_on.txt\n"
      "key Enter\nwait 1\n",
      zelkgen2::main);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(bytes_of(dir() / "ZELK.APP"),
            "zELK Application\r\n\rName:  Nyx\r\nReal Name: Ada\r\nWhat Can Ya Do: ANSix\r\nBoard: \r\n#: \r\n"
            "Reach: \r\n");
  EXPECT_NE(bytes_of(dir() / "caret.txt").find("███ ANSi^Z≡"), std::string::npos);
  EXPECT_NE(bytes_of(dir() / "taken_back.txt").find("███ ANSi  ≡"), std::string::npos);
  EXPECT_NE(bytes_of(dir() / "typed_on.txt").find("███ ANSix^Zdropped≡"), std::string::npos);
}

TEST_F(ScriptRun, ProgramEndingMidScriptGivesItsStatusAndItsLastScreen) {
  // Esc on the menu ends the viewer with exit(1); the keys after it are
  // skipped and the snap shows the closing screen.
  fs::path here = fs::current_path();
  fs::current_path(ZELK_PACK_DIR);
  TestMachine tm;
  tm.host.key_at(500, kSpace);
  tm.host.key_at(1000, machine::Key{0x1B, 0x01});
  RunResult reference = tm.run(zelkview::main);
  fs::current_path(here);
  ASSERT_EQ(reference.exit_status, 1);

  int status =
      run_script("wait 0.5\nkey Space\nwait 0.5\nkey Esc\nwait 1\nkey Space Down Enter\nwait 5\nsnap end.txt\n",
                 zelkview::main, ZELK_PACK_DIR);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(bytes_of(dir() / "end.txt"), headless::screen_text(tm.machine.vga));
}

TEST_F(ScriptRun, ScriptEndingFirstStopsTheProgramWithStatusZero) {
  EXPECT_EQ(run_script("wait 2\nsnap logo.txt\n", zelkgen2::main), 0);
  EXPECT_TRUE(fs::exists(dir() / "logo.txt"));
  EXPECT_FALSE(fs::exists(dir() / "ZELK.APP"));
}

TEST_F(ScriptRun, RecordingPastTheProgramsEndKeepsItsLastScreenForTheTimeAsked) {
  // Q ends the viewer at 1 s, as a recording of 2 s starts: the reference
  // is the same run on the headless machine.
  fs::path here = fs::current_path();
  fs::current_path(ZELK_PACK_DIR);
  TestMachine tm;
  tm.host.key_at(500, kSpace);
  tm.host.key_at(1000, machine::Key{'q', 0x10});
  RunResult ended = tm.run(zelkview::main);
  fs::current_path(here);
  ASSERT_EQ(ended.exit_status, 0);

  ASSERT_EQ(
      run_script("wait 0.5\nkey Space\nwait 0.5\nkey q\nrecord q.gif 2\nsnap q.txt\n", zelkview::main, ZELK_PACK_DIR),
      0);
  std::string bytes = bytes_of(dir() / "q.gif");
  picture_testing::PlayedGif gif = picture_testing::play(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_EQ(gif.frames.size(), 1u) << "the program had ended: its last screen, still";
  EXPECT_EQ(gif.delays, std::vector<int>{200});
  EXPECT_TRUE(gif.frames[0] == picture::render_rgb(tm.machine.vga, picture::frame_at(tm.host.now_us())));
  EXPECT_EQ(bytes_of(dir() / "q.txt"), headless::screen_text(tm.machine.vga));
}

// The script run in a child process under a file-size limit of `limit`
// bytes, SIGXFSZ ignored as the binaries ignore it: its exit status and what
// it said on standard error.
std::pair<int, std::string> run_under_file_size_limit(rlim_t limit, const std::function<int()>& run) {
  int err[2];
  if (pipe(err) != 0) return {-1, "no pipe"};
  pid_t child = fork();
  if (child == 0) {
    close(err[0]);
    dup2(err[1], STDERR_FILENO);
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    _exit(run());
  }
  close(err[1]);
  std::string said;
  char buf[4096];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<std::size_t>(n));
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), said};
}

TEST_F(ScriptRun, AFileThatCannotBeWrittenWholeLeavesTheOldOneAndIsToldOnItsLineWithStatusTwo) {
  write_file("menu.png", "old picture");
  write_file("pulse.gif", "old recording");
  write_file("test.zs", "wait 1\nsnap menu.png\nsnap menu.txt\nrecord pulse.gif 0.5\n");
  auto [status, err] = run_under_file_size_limit(
      100, [&] { return script::run_file("test.zs", dir().string(), zelkgen2::main, "zelkgen2"); });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err,
            "zelkgen2: script line 2: cannot write menu.png: File too large\n"
            "zelkgen2: script line 3: cannot write menu.txt: File too large\n"
            "zelkgen2: script line 4: cannot write pulse.gif: File too large\n");
  EXPECT_EQ(bytes_of(dir() / "menu.png"), "old picture");
  EXPECT_EQ(bytes_of(dir() / "pulse.gif"), "old recording");
  EXPECT_EQ(files(), (std::set<std::string>{"test.zs", "menu.png", "pulse.gif"})) << "no temporary name left";
}

TEST_F(ScriptRun, ANameThatIsNeitherARegularFileNorNewIsRefusedBeforeTheRun) {
  ASSERT_EQ(mkfifo((dir() / "fifo.png").c_str(), 0600), 0);
  fs::create_symlink("/no/such/folder/x.png", dir() / "dangling.png");
  fs::create_symlink("/dev/full", dir() / "full.txt");
  write_file("kept.png", "a picture kept read-only");
  fs::permissions(dir() / "kept.png", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::set<std::string> before = files();
  struct Case {
    const char* name;
    const char* says;
  };
  const Case cases[] = {
      {"fifo.png", "it is not a regular file"},
      {"dangling.png", "it is a symbolic link to nothing"},
      {"full.txt", "it is not a regular file"},
      {"kept.png", "Permission denied"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    int status = run_script(std::string("wait 1\nsnap first.txt\nsnap ") + c.name + "\n", zelkgen2::main);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << c.name;
    EXPECT_EQ(err, std::string("zelkview: script line 3: cannot write ") + c.name + ": " + c.says + "\n");
    std::set<std::string> now = files();
    now.erase("test.zs");
    EXPECT_EQ(now, before) << "not even the earlier snap: " << c.name;
  }
}

TEST_F(ScriptRun, PathsAreTakenFromTheFolderTheCommandStartedIn) {
  fs::create_directory(dir() / "shots");
  EXPECT_EQ(run_script("wait 0.5\nsnap shots/title.png\n", zelkview::main, ZELK_PACK_DIR), 0);
  EXPECT_TRUE(fs::exists(dir() / "shots" / "title.png"));
  EXPECT_FALSE(fs::exists(fs::path(ZELK_PACK_DIR) / "shots"));
}

TEST_F(ScriptRun, MistakesStopTheRunBeforeAnyOutput) {
  struct Case {
    std::string script;
    const char* says;
  };
  const Case cases[] = {
      {"wait 1\nsnap a.txt\nfly away\n", "zelkview: script line 3: unknown command 'fly'"},
      {"wait 1\nsnap a.txt\nkey Enter Entr\n", "zelkview: script line 3: unknown key name 'Entr'"},
      {"snap a.txt\nwait -1\n", "zelkview: script line 2: wait -1: not a number of seconds"},
      {"snap a.txt\nsnap nowhere/b.png\n", "zelkview: script line 2: cannot write nowhere/b.png: no folder"},
      {"snap a.txt\nwait 1e300\n", "zelkview: script line 2: wait 1e300"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int status = run_script(c.script, zelkgen2::main);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2) << c.says;
    EXPECT_EQ(err.rfind(c.says, 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
    EXPECT_EQ(out, "");
    EXPECT_EQ(files(), std::set<std::string>{"test.zs"}) << "nothing written: " << c.says;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(script::run_file("no-such.zs", dir().string(), zelkgen2::main, "zelkgen2"), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("zelkgen2: cannot read the script no-such.zs: ", 0), 0u);
  fs::create_directory(dir() / "folder.zs");
  testing::internal::CaptureStderr();
  EXPECT_EQ(script::run_file("folder.zs", dir().string(), zelkgen2::main, "zelkgen2"), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "zelkgen2: cannot read the script folder.zs: Is a directory\n");
}

// What the generator's pulse shows, frame by frame, with a key at `key_ms`:
// colour 7 as the display has it at each frame from `from_us` for
// `length_us`, from the headless machine's own frames.
struct Change {
  std::uint64_t t_us;
  machine::Rgb colour;
};
std::vector<Change> pulse_changes(std::uint64_t key_ms, std::uint64_t from_us, std::uint64_t length_us) {
  TestMachine tm;
  tm.host.key_at(key_ms, kSpace);
  tm.host.stop_at_us(from_us + length_us + 1);
  std::vector<std::pair<std::uint64_t, machine::VgaText>> shown;
  tm.host.on_frame = [&](const machine::VgaText& vga, std::uint64_t t_us) { shown.push_back({t_us, vga}); };
  tm.run(zelkgen2::main);
  std::vector<Change> out;
  std::size_t at = 0;
  for (std::uint64_t f = picture::frame_at(from_us);; ++f) {
    std::uint64_t t = std::max(from_us, picture::frame_start(f));
    if (t >= from_us + length_us) break;
    while (at + 1 < shown.size() && shown[at + 1].first <= t) ++at;
    machine::Rgb c = picture::dac_colours(shown[at].second)[7];
    if (out.empty() || !(out.back().colour == c)) out.push_back({t, c});
  }
  return out;
}

// record writes an animated PNG when the name ends in .apng or .png, in any
// letter case: the same frames as the GIF of the same run, for the same times.
TEST_F(ScriptRun, RecordingAsAnAnimatedPngPlaysAsTheGif) {
  ASSERT_EQ(run_script("wait 0.5\nkey Space\nwait 1\nrecord pulse.gif 2\n", zelkgen2::main), 0);
  std::string gif_bytes = bytes_of(dir() / "pulse.gif");
  picture_testing::PlayedGif gif = picture_testing::play(std::vector<std::uint8_t>(gif_bytes.begin(), gif_bytes.end()));
  ASSERT_FALSE(gif.frames.empty());
  for (const char* name : {"pulse.apng", "PULSE.PNG"}) {
    ASSERT_EQ(run_script(std::string("wait 0.5\nkey Space\nwait 1\nrecord ") + name + " 2\n", zelkgen2::main), 0)
        << name;
    std::string bytes = bytes_of(dir() / name), why;
    std::optional<picture_testing::PlayedApng> apng =
        picture_testing::read_apng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), why);
    ASSERT_TRUE(apng) << name << ": " << why;
    EXPECT_EQ(apng->frames, gif.frames) << name;
    EXPECT_EQ(apng->delays, gif.delays) << name;
    EXPECT_EQ(apng->frames_said, apng->frames.size()) << name;
  }
}

// The first pause's cycle recorded from the end of the logo's wait: the
// display's frames come 70 a second, so a GIF, whose frames last two
// hundredths at the least, takes every change that stands that long, merges
// closer ones (the later picture from the earlier start) and keeps time.
TEST_F(ScriptRun, RecordingOfThePulseHoldsItsChangesAndKeepsTime) {
  constexpr std::uint64_t kFrom = 1'000'000, kLength = 2'200'000;
  ASSERT_EQ(run_script("wait 0.5\nkey Space\nwait 0.5\nrecord pulse.gif 2.2\n", zelkgen2::main), 0);
  std::string bytes = bytes_of(dir() / "pulse.gif");
  picture_testing::PlayedGif gif = picture_testing::play(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  std::vector<Change> changes = pulse_changes(500, kFrom, kLength);
  // Grey until the first write, then a change at every frame but the half
  // second at blue 62.
  ASSERT_GE(changes.size(), 100u);
  EXPECT_EQ(changes[0].colour, to_rgb(machine::Rgb6{42, 42, 42}));
  EXPECT_EQ(changes[1].colour, to_rgb(machine::Rgb6{0, 0, 0}));

  ASSERT_FALSE(gif.frames.empty());
  int total = 0;
  for (int d : gif.delays) {
    EXPECT_GE(d, picture::kShortestDelay);
    total += d;
  }
  EXPECT_EQ(total, 220) << "2.2 seconds in hundredths";
  // Colour 7 in the GIF: a pixel of the prompt, the logo's one part in it,
  // and so the first pixel that changes.
  std::size_t prompt = 0;
  for (std::size_t i = 1; i < gif.frames.size() && prompt == 0; ++i)
    for (std::size_t p = 0; p + 2 < gif.frames[0].size() && prompt == 0; p += 3)
      if (!std::equal(&gif.frames[0][p], &gif.frames[0][p] + 3, &gif.frames[i][p])) prompt = p;
  ASSERT_NE(prompt, 0u);
  auto colour_seven = [&](std::size_t i) {
    const std::vector<std::uint8_t>& px = gif.frames[i];
    return machine::Rgb{px[prompt], px[prompt + 1], px[prompt + 2]};
  };
  // Each frame starts within a hundredth of a change and shows the colour of
  // a change of its time, in the order they came.
  auto hundredth = [](std::uint64_t t_us) { return static_cast<int>((t_us - kFrom + 5'000) / 10'000); };
  std::size_t next = 0;
  std::set<std::uint8_t> blues;
  int start = 0;
  for (std::size_t i = 0; i < gif.frames.size(); ++i) {
    while (next < changes.size() && hundredth(changes[next].t_us) < start - 1) ++next;
    ASSERT_LT(next, changes.size()) << "frame " << i;
    EXPECT_LE(std::abs(hundredth(changes[next].t_us) - start), 1) << "frame " << i;
    std::size_t shown = next;
    const int end = start + gif.delays[i];
    while (shown < changes.size() && hundredth(changes[shown].t_us) <= end &&
           !(changes[shown].colour == colour_seven(i)))
      ++shown;
    ASSERT_TRUE(shown < changes.size() && hundredth(changes[shown].t_us) <= end)
        << "frame " << i << " from " << start << " to " << end << " hundredths shows a colour 7 of its time";
    if (changes[shown].colour.r == 0) blues.insert(changes[shown].colour.b);
    next = shown + 1;
    start += gif.delays[i];
  }
  // At least every other step of the ramps, and the held blue 62 among them.
  EXPECT_GE(blues.size(), 63u / 2);
  EXPECT_EQ(blues.count(to_rgb(machine::Rgb6{0, 0, 62}).b), 1u);
  // A change that stands two hundredths or more is what the GIF shows a
  // hundredth into it.
  for (std::size_t k = 0; k + 1 < changes.size(); ++k) {
    if (changes[k + 1].t_us - changes[k].t_us < 25'000) continue;
    int at = 0;
    std::size_t i = 0;
    while (i + 1 < gif.frames.size() && at + gif.delays[i] <= hundredth(changes[k].t_us) + 1) at += gif.delays[i++];
    EXPECT_EQ(colour_seven(i), changes[k].colour) << "the change at " << changes[k].t_us << " us, in frame " << i;
  }
}

}  // namespace
