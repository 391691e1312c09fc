#include "platform/web/run_browser.h"

#include <emscripten/html5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/runner/run_program.h"
#include "platform/web/browser_keys.h"
#include "platform/web/web_host.h"

extern "C" void zelk_web_ended(int status, const char* messages);  // web_display.js

namespace platform::web {

namespace {

constexpr const char* kCanvas = "#screen";

// A key pressed on the canvas. The events that give a keystroke are the
// program's, and the browser does not act on them (no scrolling on the
// arrows, no leaving the field on Tab); the rest, the Meta (Command) shortcuts
// among them, stay the browser's.
EM_BOOL on_key_down(int, const EmscriptenKeyboardEvent* e, void* host) {
  if (e->metaKey) return EM_FALSE;
  std::optional<Key> key = browser_keystroke({e->code, e->key, e->shiftKey != 0, e->ctrlKey != 0, e->altKey != 0});
  if (!key) return EM_FALSE;
  static_cast<WebHost*>(host)->key_from_page(*key);
  return EM_TRUE;
}

}  // namespace

int run_in_browser(Program program, const char* directory) {
  // Emscripten's file system starts with a umask of 0777, which would leave
  // ZELK.APP unreadable even to the page; a login's usual one instead.
  umask(022);
  mkdir(directory, 0777);
  if (chdir(directory) != 0) std::perror(directory);
  WebHost host;
  auto machine = std::make_unique<Machine>(host);  // a megabyte of memory: not on the stack
  Process process(*machine);
  emscripten_set_keydown_callback(kCanvas, &host, EM_FALSE, on_key_down);
  int status;
  try {
    status = run_program(process, program);
  } catch (const DisplayEnded& e) {
    status = 128 + e.sig;  // as a shell tells a run that Ctrl-C ended
  }
  host.finish();
  emscripten_html5_remove_all_event_listeners();
  std::string messages;
  for (const std::string& message : process.messages_after_exit) {
    messages += message;
    if (message.empty() || message.back() != '\n') messages += '\n';
  }
  if (!messages.empty()) std::fputs(messages.c_str(), stderr);
  zelk_web_ended(status, messages.c_str());
  return status;
}

}  // namespace platform::web
