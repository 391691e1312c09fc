// VIDBIOS: the generator's video BIOS routines. Colour writes set one DAC
// register; the rest set and read the video mode and blocks of DAC registers.
// Every routine loads registers and calls interrupt 10h; none touches the
// display hardware itself.
#pragma once

// One DAC colour, three 6-bit components packed from the lowest bit.
struct pcolor {
  unsigned RED : 6;
  unsigned GREEN : 6;
  unsigned BLUE : 6;
};

// The module's colour, written by TexColor and Color.
extern pcolor p;

int SetPalletColor(pcolor p, int color);
void TexColor(int red, int green, int blue);
void Color(int red, int green, int blue, int color);

void SetVideoMode(int Mode);
int GetVideoMode();
int SetAllColor(int off, int seg, int number);
int GetAllColor(int start, int number, pcolor* p);
int SetVideoRegA(int Mode);
void CloseGraphDevice();
