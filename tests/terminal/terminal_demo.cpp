// A small program for the end-to-end tests of the real terminal, run in tmux:
//   terminal_demo charset [FILE]  all 256 characters in all 16 colours, then waits for a key;
//                                 FILE gets the emulated cells, "character attribute" per line
//   terminal_demo dac [FILE]      the same; a key writes DAC register 7 (63,0,0), a second key ends
//   terminal_demo keys FILE       writes each byte getch returns to FILE, one per line, until Ctrl-X
//   terminal_demo return N        a key, then main returns N
//   terminal_demo exit N          a key, then libc::exit(N)
//   terminal_demo wait            waits for keys for ever (ended by Ctrl-C or a signal)
//   terminal_demo clock           rewrites a clock at the top right until a key, polling kbhit
//   terminal_demo lines           reads lines with gets and shows them, until the end of input
//   terminal_demo blink           a row of blinking cells, then waits for a key
//   terminal_demo flood           the whole screen redrawn on every pass of a kbhit loop, until a key
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bios/video_bios.h"
#include "platform/launch/run_terminal.h"
#include "platform/libc/console.h"
#include "platform/runner/run_program.h"

namespace demo {

using namespace platform::libc;

std::string g_mode;
std::string g_arg;

// Cell (col, row) of the test screen: every character code with every
// foreground and background over the screen, blink bit clear.
void draw_charset() {
  static unsigned char screen[4000];
  for (int i = 0; i < 2000; ++i) {
    screen[i * 2] = static_cast<unsigned char>(i & 0xFF);
    screen[i * 2 + 1] = static_cast<unsigned char>((i / 16) % 16 | ((i / 256 + i / 16) % 8) << 4);
  }
  puttext(1, 1, 80, 25, screen);
}

void dump_cells(const std::string& path) {
  if (path.empty()) return;
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) return;
  const platform::machine::VgaText& vga = platform::dos::current_machine().vga;
  for (std::size_t i = 0; i < platform::machine::VgaText::kCells; ++i)
    std::fprintf(f, "%d %d\n", vga.cell(i).ch, vga.cell(i).attr);
  std::fclose(f);
}

void set_dac(int reg, int r, int g, int b) {
  platform::machine::Regs regs;
  regs.ax = 0x1010;
  regs.bx = static_cast<std::uint16_t>(reg);
  regs.dx = static_cast<std::uint16_t>(r << 8);
  regs.cx = static_cast<std::uint16_t>((g << 8) | b);
  platform::bios::int10(platform::dos::current_machine(), regs);
}

int main() {
  if (g_mode == "charset") {
    draw_charset();
    dump_cells(g_arg);
    getch();
  } else if (g_mode == "dac") {
    draw_charset();
    dump_cells(g_arg);
    getch();
    set_dac(7, 63, 0, 0);
    getch();
  } else if (g_mode == "keys") {
    std::FILE* f = std::fopen(g_arg.c_str(), "w");
    if (f == nullptr) return 9;
    cprintf("ready");
    for (;;) {
      int c = getch();
      if (c == 0x18) break;
      std::fprintf(f, "%d\n", c);
      std::fflush(f);
    }
    std::fclose(f);
  } else if (g_mode == "return") {
    cprintf("press a key");
    getch();
    return std::atoi(g_arg.c_str());
  } else if (g_mode == "exit") {
    cprintf("press a key");
    getch();
    platform::libc::exit(std::atoi(g_arg.c_str()));
  } else if (g_mode == "wait") {
    cprintf("waiting");
    for (;;) getch();
  } else if (g_mode == "clock") {
    _setcursortype(0);
    textcolor(15);
    while (!kbhit()) {
      struct time t;
      gettime(&t);
      gotoxy(73, 1);
      cprintf("%02d:%02d:%02d", t.ti_hour, t.ti_min, t.ti_sec);
    }
    getch();
  } else if (g_mode == "lines") {
    char line[80];
    int row = 1;
    while (gets(line) != nullptr) {
      gotoxy(1, ++row);
      cprintf("[%s]", line);
    }
    gotoxy(1, ++row);
    cprintf("end");
    getch();
  } else if (g_mode == "flood") {
    // Every frame repaints every cell: a terminal that stops reading soon
    // has its buffer full.
    static unsigned char screen[4000];
    for (unsigned pass = 0; !kbhit(); ++pass) {
      for (int i = 0; i < 2000; ++i) {
        screen[i * 2] = static_cast<unsigned char>('A' + (pass + static_cast<unsigned>(i)) % 26);
        screen[i * 2 + 1] = static_cast<unsigned char>(1 + (pass + static_cast<unsigned>(i) / 80) % 15);
      }
      puttext(1, 1, 80, 25, screen);
      cprintf("flooding");
    }
    getch();
  } else if (g_mode == "blink") {
    textcolor(14 + 128);  // blink
    cprintf("blinking");
    textcolor(7);
    cprintf(" steady");
    getch();
  }
  return 0;
}

}  // namespace demo

int main(int argc, char** argv) {
  demo::g_mode = argc > 1 ? argv[1] : "charset";
  demo::g_arg = argc > 2 ? argv[2] : "";
  return platform::launch::run_in_terminal(demo::main, "terminal_demo").status;
}
