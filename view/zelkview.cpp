// The viewer's whole run: start-up, the menu loop with its marker, the
// clock and the date, viewing a piece, and the two ways out. Plain
// procedural code over the console calls.
#include "view/zelkview.h"

#include "platform/libc/console.h"
#include "screens/exit.h"
#include "screens/menu.h"
#include "screens/title.h"

namespace zelkview {

using namespace platform::libc;
// The platform's calls, found before any a C library's headers declare.
using platform::libc::exit;
using platform::libc::system;
using platform::libc::toupper;

namespace {

// The selection marker: a small filled square.
const char marker[] = "\xFE";

}  // namespace

// In the order the Enter action tests them; the same cells as MENU's list.
const slot slots[26] = {
    {14, 10, "TYPE KA-01.ANS"}, {14, 11, "TYPE KA-02.ANS"}, {14, 12, "TYPE KA-03.ANS"}, {14, 13, "TYPE KA-04.ANS"},
    {14, 14, "TYPE KA-05.ANS"}, {14, 15, "TYPE KA-06.ANS"}, {14, 16, "TYPE KA-07.ANS"}, {14, 17, "TYPE KA-08.ANS"},
    {14, 18, "TYPE KA-09.ANS"}, {14, 19, "TYPE KA-10.ANS"}, {14, 20, "TYPE KA-11.ANS"}, {14, 21, "TYPE KA-12.ANS"},
    {14, 22, "TYPE KA-13.ANS"}, {42, 10, "TYPE KA-14.ANS"}, {42, 11, "TYPE KA-15.ANS"}, {42, 12, "TYPE LU-01.ANS"},
    {42, 13, "TYPE LU-02.ANS"}, {42, 14, "TYPE LU-03.ANS"}, {42, 15, "TYPE LU-04.ANS"}, {42, 16, "TYPE LU-05.ANS"},
    {42, 17, "TYPE LU-06.ANS"}, {42, 18, "TYPE MO-01.ANS"}, {42, 19, "TYPE MO-02.ANS"}, {42, 20, "TYPE MO-03.ANS"},
    {42, 21, "TYPE NE-01.ANS"}, {42, 22, "TYPE NE-02.ANS"},
};

namespace {

// The three-colour prompt at the cursor, on the background in force, then
// one key, which nobody looks at.
void press() {
  textcolor(15);
  cprintf("Pres");
  textcolor(7);
  cprintf("s EN");
  textcolor(8);
  cprintf("TER To Continue");
  getch();
}

// The running clock in row 1, rewritten until a key waits; the key stays.
void TIME() {
  struct time t;
  do {
    gettime(&t);
    textcolor(7);
    textbackground(0);
    gotoxy(2, 1);
    // The hundredths go along as a fourth value that the format never shows.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-extra-args"
    cprintf("%2d:%02d:%02d\r", t.ti_hour, t.ti_min, t.ti_sec, t.ti_hund);
#pragma GCC diagnostic pop
  } while (!kbhit());
}

// The date in row 1, month first, no leading zeros: 8 to 10 cells.
void DATE() {
  struct date d;
  getdate(&d);
  gotoxy(13, 1);
  textcolor(7);
  textbackground(0);
  cprintf("%d/%d/%d", d.da_mon, d.da_day, d.da_year);
}

// The marker of slot (x, y) in `colour` on the background in force.
void mark(int x, int y, int colour) {
  gotoxy(x, y);
  textcolor(colour);
  cprintf(marker);
}

// Enter: every slot is tested in turn; the one under the marker clears the
// screen, has its piece typed, waits at the prompt and puts the menu back.
void enter(int x, int y) {
  for (const slot& s : slots) {
    if (y == s.row && x == s.column) {
      clrscr();
      system(s.command);
      gotoxy(30, 25);
      press();
      textcolor(15);
      puttext(1, 1, 80, 25, MENU);
      gotoxy(x, y);
      cprintf(marker);
    }
  }
}

}  // namespace

int main() {
  int x = 14;
  int y = 10;
  int color = 15;
  signed char cmd;

  _setcursortype(0);
  puttext(1, 1, 80, 25, TITLE);
  gotoxy(30, 25);
  press();
  textcolor(color);
  textbackground(0);
  puttext(1, 1, 80, 25, MENU);
  gotoxy(x, y);
  cprintf(marker);

  do {
    DATE();
    TIME();
    textbackground(0);
    color = 15;
    textcolor(color);
    _setcursortype(0);
    gotoxy(14, 10);
    // An extended key's scan code is read and upper-cased like a typed
    // character, so Alt-F1 (68h) arrives as Up (48h).
    cmd = static_cast<signed char>(toupper(getch()));
    switch (cmd) {
      case 0x0D:  // Enter
        enter(x, y);
        break;
      case 0x1B:  // Esc: the exit screen stays, no mode reset
        puttext(1, 1, 80, 25, EXIT);
        _setcursortype(2);
        exit(1);
      case 0x48:  // Up, H
        mark(x, y, 8);
        y = y - 1;
        if (y < 10) y = y + 1;
        mark(x, y, 15);
        break;
      case 0x4B:  // Left, K
        mark(x, y, 8);
        x = 14;
        mark(x, y, 15);
        break;
      case 0x4D:  // Right, M
        mark(x, y, 8);
        x = 42;
        mark(x, y, 15);
        break;
      case 0x50:  // Down, P
        mark(x, y, 8);
        y = y + 1;
        if (y > 22) y = y - 1;
        mark(x, y, 15);
        break;
      case 0x51:  // Q, PgDn
        _setcursortype(2);
        break;
      default:
        break;
    }
  } while (cmd != 0x51);

  puttext(1, 1, 80, 25, EXIT);
  _setcursortype(2);
  system("MODE CO80");
  return 0;
}

}  // namespace zelkview
