// The console services on the running machine. Like the conio library they
// stand in for, they write the VGA's cells directly and keep the one cursor
// (the VGA's) inside the current window.
#include "platform/libc/console.h"

#include <algorithm>
#include <cstdarg>
#include <string>

#include "platform/bios/video_bios.h"
#include "platform/dos/process.h"
#include "platform/dos/shell/interpreter.h"
#include "platform/libc/conio_put.h"
#include "platform/machine/bios_timer.h"
#include "platform/text/vformat.h"

namespace platform::libc {

using dos::current_machine;
using dos::current_process;
using dos::Process;
using machine::Cell;
using machine::kColumns;
using machine::kRows;
using machine::Machine;

namespace {

void set_cursor_shape(Machine& m, std::uint16_t shape) {
  machine::Regs r;
  r.ax = 0x0100;
  r.cx = shape;
  bios::int10(m, r);
}

}  // namespace

int puttext(int left, int top, int right, int bottom, const void* source) {
  Machine& m = current_machine();
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom) return 0;
  const unsigned char* src = static_cast<const unsigned char*>(source);
  for (int row = top - 1; row < bottom; ++row) {
    for (int col = left - 1; col < right; ++col) {
      m.vga.at(col, row) = Cell{src[0], src[1]};
      src += 2;
    }
  }
  return 1;
}

void gotoxy(int x, int y) {
  Process& p = current_process();
  Machine& m = p.machine;
  const dos::ConioState& w = p.conio;
  if (x < 1 || y < 1 || x > w.right - w.left + 1 || y > w.bottom - w.top + 1) return;
  m.vga.move_cursor(w.left - 1 + x - 1, w.top - 1 + y - 1);
}

void textcolor(int colour) {
  std::uint8_t& a = current_process().conio.attribute;
  a = static_cast<std::uint8_t>((a & 0x70) | (colour & 0x8F));
}

void textbackground(int colour) {
  std::uint8_t& a = current_process().conio.attribute;
  a = static_cast<std::uint8_t>((a & 0x8F) | ((colour & 0x07) << 4));
}

int cprintf(const char* format, ...) {
  Process& p = current_process();
  va_list args;
  va_start(args, format);
  std::string text = text::vformat(format, args);
  va_end(args);
  for (char c : text) conio_put(p, static_cast<unsigned char>(c));
  return static_cast<int>(text.size());
}

void window(int left, int top, int right, int bottom) {
  Process& p = current_process();
  Machine& m = p.machine;
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom) return;
  p.conio.left = left;
  p.conio.top = top;
  p.conio.right = right;
  p.conio.bottom = bottom;
  m.vga.move_cursor(left - 1, top - 1);
  if (m.trace != nullptr) m.trace->windows.push_back({left, top, right, bottom, m.now_us()});
}

void clrscr() {
  Process& p = current_process();
  Machine& m = p.machine;
  const dos::ConioState& w = p.conio;
  m.vga.fill(w.left - 1, w.top - 1, w.right - 1, w.bottom - 1, w.attribute);
  m.vga.move_cursor(w.left - 1, w.top - 1);
}

void _setcursortype(int type) {
  Machine& m = current_machine();
  switch (type) {
    case 0:
      set_cursor_shape(m, machine::kCursorHidden);
      break;
    case 1:
      set_cursor_shape(m, machine::kCursorBlock);
      break;
    case 2:
      set_cursor_shape(m, machine::kCursorUnderline);
      break;
    default:
      break;
  }
}

int getch() {
  Machine& m = current_machine();
  while (!m.keyboard.has_byte()) {
    m.keyboard.drop_refused();  // a refused character does not end the wait
    m.wait_for_key();
  }
  return m.keyboard.take_byte();
}

int kbhit() {
  Machine& m = current_machine();
  if (!m.keyboard.has_byte()) {
    m.keyboard.drop_refused();
    // With the screen as the display already has it, nothing the program
    // reads can change until a key or the next tick (no new key, the same
    // time of day), and nothing it shows would: idle till then, or till the
    // second turns for a loop found idle (Machine::idle_poll). A program
    // that changed the screen since is answered at once.
    if (!m.poll_answers_at_once()) m.idle_poll();
  }
  if (!m.keyboard.has_byte()) return 0;
  m.key_polled();
  return 1;
}

void delay(unsigned milliseconds) {
  Machine& m = current_machine();
  m.sleep(milliseconds);
}

// DOS reads the time of day as of the latest timer tick.
void gettime(struct time* t) {
  machine::WallClock c = machine::latest_tick(current_machine().host.local_time());
  t->ti_hour = static_cast<unsigned char>(c.hour);
  t->ti_min = static_cast<unsigned char>(c.minute);
  t->ti_sec = static_cast<unsigned char>(c.second);
  t->ti_hund = static_cast<unsigned char>(c.microseconds / 10'000);
}

void getdate(struct date* d) {
  machine::WallClock c = machine::latest_tick(current_machine().host.local_time());
  d->da_year = static_cast<short>(c.year);
  d->da_mon = static_cast<char>(c.month);
  d->da_day = static_cast<char>(c.day);
}

int toupper(int c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

void exit(int status) { throw dos::ProgramExit{status}; }

int system(const char* command) {
  Process& p = current_process();
  return dos::run_command(p, command == nullptr ? std::string_view{} : std::string_view{command});
}

}  // namespace platform::libc
