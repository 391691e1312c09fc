/*
 * Sets and reads VGA colour registers and the video mode through BIOS interrupt 10h. Requests are
 * built in a REGS that int86 also fills with the answer, so values returned from AL are read after
 * the call. Color keeps its masked colour in the global p before sending it on.
 */
#include "gen/vidbios.h"

#include "platform/libc/console.h"

using namespace platform::libc;

pcolor p = {0, 0, 0};

int SetPalletColor(pcolor p, int color) {
  REGS r;
  r.ax = 0x1010;
  r.bx = static_cast<unsigned short>(color);
  r.set_dh(static_cast<unsigned char>(p.RED));
  r.set_ch(static_cast<unsigned char>(p.GREEN));
  r.set_cl(static_cast<unsigned char>(p.BLUE));
  int86(0x10, &r, &r);
  return r.al();
}

void TexColor(int red, int green, int blue) { Color(red, green, blue, 7); }

// Masking wraps instead of clamping: 63 stays full brightness, but 64 becomes 0 and 65 becomes 1.
void Color(int red, int green, int blue, int color) {
  p.RED = static_cast<unsigned>(red & 63);
  p.GREEN = static_cast<unsigned>(green & 63);
  p.BLUE = static_cast<unsigned>(blue & 63);
  SetPalletColor(p, color);
}

void SetVideoMode(int Mode) {
  REGS r;
  r.set_ah(0x00);
  r.set_al(static_cast<unsigned char>(Mode));
  int86(0x10, &r, &r);
}

// Function 0Fh also returns the column count in AH, so only AL is taken.
int GetVideoMode() {
  REGS r;
  r.set_ah(0x0F);
  int86(0x10, &r, &r);
  return r.al();
}

int SetAllColor(int off, int seg, int number) {
  REGS r;
  r.ax = 0x1012;
  r.bx = 0;
  r.cx = static_cast<unsigned short>(number);
  r.es = static_cast<unsigned short>(seg);
  r.dx = static_cast<unsigned short>(off);
  int86(0x10, &r, &r);
  return r.al();
}

int GetAllColor(int start, int number, pcolor* p) {
  REGS r;
  r.ax = 0x1017;
  r.bx = static_cast<unsigned short>(start);
  r.cx = static_cast<unsigned short>(number);
  r.es = data_segment();
  r.dx = FP_OFF(p);
  int86(0x10, &r, &r);
  return r.al();
}

int SetVideoRegA(int Mode) {
  REGS r;
  r.ax = 0x007F;
  r.set_bh(0x09);
  r.set_bl(static_cast<unsigned char>(Mode));
  int86(0x10, &r, &r);
  return 1;
}

void CloseGraphDevice() { SetVideoMode(0x54); }
