// A file dropped on the window (SDL's drop event, on SDL's off-screen
// driver): handed to the runner's callback by its path, what is wrong with it
// told in one line, and let go where the program reads no pack.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/window/window_host.h"

using platform::window::WindowHost;
using platform::window::WindowOptions;

namespace {

void drop(const char* path) {
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup(path);  // SDL's copy, as the event has it; the window frees it
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(WindowDrop, ADroppedFileGoesToTheRunnerAndItsMistakeIsTold) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto host = std::make_unique<WindowHost>(WindowOptions{"zelkview", false});
  auto machine = std::make_unique<platform::machine::Machine>(*host);
  std::vector<std::string> given;
  host->pack_given = [&](const std::string& path) {
    given.push_back(path);
    return path.ends_with(".zip") && path != "/home/ann/zelk1295.zip" ? std::string("not a zip archive")
                                                                      : std::string();
  };
  // A name that would retitle the terminal and clear it, were it written raw.
  const char* hostile = "/home/ann/evil\x1b]0;PWNED\a\x1b[2J.zip";
  drop("/home/ann/zelk1295.zip");
  drop("/home/ann/bad.zip");
  drop(hostile);
  testing::internal::CaptureStderr();
  host->serve();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zelkview: cannot read the pack '/home/ann/bad.zip': not a zip archive\n"
            "zelkview: cannot read the pack '/home/ann/evil^[]0;PWNED^G^[[2J.zip': not a zip archive\n");
  EXPECT_EQ(given, (std::vector<std::string>{"/home/ann/zelk1295.zip", "/home/ann/bad.zip", hostile}));

  // The generator reads no pack: its runner sets no callback.
  host->pack_given = nullptr;
  drop("/home/ann/zelk1295.zip");
  testing::internal::CaptureStderr();
  host->serve();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(given.size(), 3u);
  machine.reset();
  host.reset();
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
