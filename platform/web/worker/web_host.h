// The browser page as the machine's display and keyboard. The program runs
// in a worker beside the page, so that the page's own thread is left alone
// while nothing moves. Each wait hands the worker its event loop back (a
// timer, or a key from the page, brings the program back): the browser
// suspends the program's stack where it can (JSPI), or the stack unwinds and
// is rewound (Asyncify). A program spinning on kbhit costs a wake-up a tick
// and nothing in between. Frames are the VGA picture, rendered only when it
// changed, at the pace every display keeps; their changed rows go to the
// page, which draws them on its next animation frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/picture/shown_picture.h"
#include "platform/web/worker/screen_text.h"

namespace platform::web {

class WebHost : public display::Display {
 public:
  // Takes the keystrokes the page sends: its keyboard's, as its key table
  // made them (zelk_web_key), its own keys (zelk_web_press) and the text its
  // field is given (zelk_web_type). Beside each frame the page gets the
  // text of the rows that changed, and what `guide` finds worth saying.
  explicit WebHost(ScreenGuide guide = {});
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  std::uint64_t now_us() override;
  machine::WallClock local_time() override;
  // A keystroke from the page, kept until the program next waits; a wait in
  // progress is woken.
  void key_from_page(machine::Key key);

  // The last screen, shown at once: the run has ended.
  void finish();
  // Tells the page that the run ended with `status`, and what it left to say.
  void tell_page_ended(int status, const std::string& messages);

 private:
  // The one wait's primitives (platform/display/display.h). Blocking hands
  // the worker its event loop back until the wait's end (a timer, or a key
  // from the page, brings the program back); the page has no descriptors: a
  // watched one is not looked at. A frame hands the page the rows of the
  // picture that changed and rings a bell that was asked for.
  void present(bool paced) override;
  std::optional<std::uint64_t> next_wake(std::uint64_t now_us) override;
  bool block(const machine::Wait& wait, std::optional<std::uint64_t> until_us) override;
  bool take_input() override;
  // The program's worker has one thread: long work gives its event loop a
  // turn once a frame, to send the frame and to take keys, as a wait would.
  void work_turn() override;

  std::vector<std::uint8_t> pixels_;  // the last picture, as the canvas's RGBA ImageData
  picture::ShownPicture shown_;       // what the page shows
  std::uint64_t last_yield_us_ = 0;   // when work_turn last let the worker's event loop run
  std::vector<machine::Key> keys_;
  ScreenReaderFeed reader_;
};

}  // namespace platform::web
