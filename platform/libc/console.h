// The DOS console services the two programs use: screen, colours, windows,
// keyboard, delays, line input, date and time, exit and the command
// interpreter. They live in namespace platform::libc, so that the C library's exit,
// system and gets are never reached from a program by mistake, and they act
// on the machine that is running (platform/program.h).
//
// Coordinates are 1-based, column first. Cursor moves count from the current
// window's top-left cell; puttext and window take screen coordinates.
#pragma once

#include <cstddef>
#include <new>

#include "platform/machine/regs.h"
#include "platform/text/screen_image.h"

namespace platform::libc {

// Copies a rectangle of char/attribute pairs, row by row, from `source` to
// the screen. Returns 1, or 0 (copying nothing) for a rectangle off the screen.
int puttext(int left, int top, int right, int bottom, const void* source);

// Moves the cursor within the window; a place outside it is ignored.
void gotoxy(int x, int y);

// Foreground colour 0-15 (the blink bit cleared, unless 128 is added);
// background colour 0-7.
void textcolor(int colour);
void textbackground(int colour);

// Formatted write at the cursor in the current attribute, inside the window:
// "\r" to the window's first column, "\n" one row down, "\a" the bell, "\b"
// one column back; wraps at the window's right edge and scrolls the window.
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Makes a screen rectangle the window and puts the cursor at its top-left;
// a rectangle that is not on the screen is ignored.
void window(int left, int top, int right, int bottom);

// Fills the window with blanks in the current attribute, cursor top-left.
void clrscr();

// 0 hides the cursor, 1 a solid block, 2 the normal underline.
void _setcursortype(int type);

// Waits for a key, no echo; an extended key gives 0, then its scan code.
int getch();
// Non-zero while a key (or an extended key's scan code) waits; takes nothing.
int kbhit();
// Waits `milliseconds`; keys typed meanwhile stay waiting.
void delay(unsigned milliseconds);

// Reads one line of standard input into `buffer` as DOS's buffered input
// does: echoed at the cursor in the current colours, Backspace edits, Enter
// ends it (not stored). At most size-1 characters fit; a further one rings the
// bell and is refused. Ctrl-Z ends the input: what precedes it is the last
// line, and every later call reports the end at once. Returns the buffer, or
// nullptr at the end of input with nothing read (the buffer then as it was).
char* gets_bounded(char* buffer, std::size_t size);
// The call as the programs write it: the array's size is the limit.
template <std::size_t N>
char* gets(char (&buffer)[N]) {
  return gets_bounded(buffer, N);
}

struct time {
  unsigned char ti_min, ti_hour, ti_hund, ti_sec;
};
struct date {
  short da_year;  // the full year, such as 1995
  char da_day;
  char da_mon;  // 1 = January
};
void gettime(struct time* t);
void getdate(struct date* d);

// a-z become A-Z; every other value is returned unchanged.
int toupper(int c);

// Ends the program; the status's low 8 bits are its exit code.
[[noreturn]] void exit(int status);

// Runs a command line through the built-in command interpreter and waits for
// it: 0 once it has run, -1 for a line longer than 123 characters.
int system(const char* command);

// Software interrupts. The registers as 16-bit words (ax, bx, cx, dx, es)
// with their 8-bit halves (ah(), set_dh() ...). Our machine answers
// interrupt 10h, the video BIOS; any other interrupt does nothing. Returns AX
// as the call left it.
using REGS = machine::Regs;
int int86(int interrupt, const REGS* in, REGS* out);

// Far addresses. The program's data segment is 64 KiB of the machine's
// conventional memory; a buffer that a BIOS call must reach through ES:DX
// is placed there, and FP_SEG and FP_OFF give its segment and offset.
unsigned short data_segment();
// Room for `bytes` in the data segment, suitably aligned and zeroed, kept
// until the program ends; nullptr when the segment is full.
void* data_segment_alloc(std::size_t bytes);
template <typename T>
T* place_in_data_segment(std::size_t count = 1) {
  void* room = data_segment_alloc(sizeof(T) * count);
  return room == nullptr ? nullptr : new (room) T[count]{};
}
unsigned short FP_SEG(const void* p);
// The offset of `p` in the data segment. A pointer that does not lie there
// gives an offset all the same (its low 16 bits), so a BIOS call made with it
// stays inside emulated memory.
unsigned short FP_OFF(const void* p);

}  // namespace platform::libc
