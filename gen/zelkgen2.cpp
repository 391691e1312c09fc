// ZELKGEN2: the logo and the title, each pulsing until a key; the six-field
// form; the answers written to ZELK.APP; the credits. One straight run with
// no branch: no result of any call is looked at.
#include "gen/zelkgen2.h"

#include <cstdint>

#include "gen/vidbios.h"
#include "platform/libc/console.h"
#include "platform/libc/dos_file.h"
#include "screens/app1.h"
#include "screens/app2.h"
#include "screens/app3.h"
#include "screens/app4.h"

using namespace platform::libc;

namespace zelkgen2 {

// The platform's stream and calls. A C library's headers may declare its own
// as well (some still declare gets, which would then win over the bounded
// one and read standard input): these names make the platform's the ones
// found.
using platform::libc::fclose;
using platform::libc::FILE;
using platform::libc::fopen;
using platform::libc::fprintf;
using platform::libc::gets;
using platform::libc::system;

void fancypause() {
  std::int16_t ctr;
  // The bottom row, short of the last cell, so that the hidden cursor sits
  // where nothing is drawn.
  window(1, 25, 79, 25);
  gotoxy(34, 1);
  do {
    for (ctr = 0; ctr < 63; ctr++) TexColor(0, 0, ctr);
    delay(500);
    for (ctr = 63; ctr > 0; ctr--) TexColor(0, 0, ctr);
  } while (!kbhit());
  window(1, 1, 80, 25);
}

int main() {
  // Empty until typed: an input that ends before a line leaves a field as it
  // was, and the field is written out all the same.
  char handle[25] = "";
  char real_name[25] = "";
  char explain[25] = "";
  char board[25] = "";
  char number[25] = "";
  char reach[25] = "";
  FILE* stream;

  _setcursortype(0);
  puttext(1, 1, 80, 25, APP3);
  delay(1000);
  fancypause();
  getch();

  puttext(1, 1, 80, 25, APP1);
  delay(1000);
  fancypause();
  textcolor(15);
  system("mode co80");  // the default palette again: light grey is grey
  getch();              // the key that ended the second pause

  _setcursortype(2);
  puttext(1, 1, 80, 25, APP2);
  gotoxy(5, 4);
  gets(handle);
  gotoxy(42, 4);
  gets(real_name);
  gotoxy(5, 8);
  gets(explain);
  gotoxy(5, 12);
  gets(board);
  gotoxy(48, 12);
  gets(number);
  gotoxy(5, 16);
  gets(reach);

  stream = fopen("ZELK.APP", "w+");
  fprintf(stream, "zELK Application\n\r");
  fprintf(stream, "Name:  %s\n", handle);
  fprintf(stream, "Real Name: %s\n", real_name);
  fprintf(stream, "What Can Ya Do: %s\n", explain);
  fprintf(stream, "Board: %s\n", board);
  fprintf(stream, "#: %s\n", number);
  fprintf(stream, "Reach: %s\n", reach);
  fclose(stream);

  system("mode co80");
  clrscr();
  puttext(1, 1, 80, 25, APP4);
  return 1;
}

}  // namespace zelkgen2
