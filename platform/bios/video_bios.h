// The video BIOS, interrupt 10h, over register values: the way a DOS program
// reaches the display. It is the only code beside the console library that
// changes the VGA's mode, cursor shape and DAC.
#pragma once

#include "platform/machine/regs.h"

namespace platform::machine {
class Machine;
}  // namespace platform::machine

namespace platform::bios {

// Carries out one int 10h call on `m`, reading and writing `r` as the BIOS
// would. Supported:
//   AH=00h set mode (AL; bit 7 keeps the screen). Our adapter has mode 03h
//          only: any other mode, 54h or 7Fh among them, changes nothing.
//   AH=01h cursor shape (CX)      AH=02h cursor position (DH row, DL column)
//   AH=03h read cursor            AH=06h scroll up      AH=0Fh video state
//   AX=1010h set one DAC register    AX=1012h set a block from ES:DX
//   AX=1015h read one DAC register   AX=1017h read a block to ES:DX
// AX=1010h waits for the next vertical retrace of the machine's frame clock
// (platform/machine/refresh.h) and writes then, as the IBM VGA BIOS does;
// every other call takes no time.
// Every other call is recorded in the trace and has no effect.
void int10(machine::Machine& m, machine::Regs& r);

}  // namespace platform::bios
