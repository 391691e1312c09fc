// Line input (gets) driven by any keystrokes, into a buffer of 1 to 32 bytes
// from a cursor anywhere on the screen: each line is what a plain model of
// DOS's line editor makes of the keys (stored up to the buffer's size less
// one, the template keys copying from the line before, Backspace and Left rub
// out, Esc and F5 start again, Enter ends, Ctrl-C ends the run; Ctrl-Z or F6 is stored as any
// control code, even in a full line, and the Enter that ends a line holding it
// ends the input with what precedes it), the buffer is never written past its
// size (ASan), the cursor stays on the screen, and after the end every call
// reports it at once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/headless_rig.h"
#include "platform/dos/process.h"
#include "platform/libc/console.h"
#include "platform/runner/run_program.h"

using namespace platform;

namespace {

struct Input {
  std::size_t buffer_size = 1;
  int column = 1, row = 1;
  std::vector<machine::Key> keys;
};

const Input* input = nullptr;
std::vector<std::string> lines;  // what each call gave; "\x1a" for the end
bool broken = false;

// What the keys should give, line by line, "\x1a" once the input has ended.
std::vector<std::string> model(const Input& in) {
  std::vector<std::string> out;
  std::string text, tmpl;  // the line and its template, the line before
  std::size_t place = 0;   // in the template
  bool inserting = false;
  int awaiting = 0;  // F2 (copy) or F4 (skip) waits for a character
  std::size_t capacity = in.buffer_size - 1;
  // The keys all come at once, and the break key among them ends the run as
  // it comes, as Ctrl-C on a terminal drops what was typed ahead of it.
  if (std::any_of(in.keys.begin(), in.keys.end(), [](const machine::Key& k) { return !k.refused && k.ascii == 0x03; }))
    return out;
  auto fits = [&](char c) { return text.size() < capacity + (c == '\x1a' ? 1 : 0); };
  auto type = [&](char c) {
    if (!fits(c)) return;
    text.push_back(c);
    if (!inserting && place < tmpl.size()) ++place;
  };
  auto copy = [&](std::size_t n) {
    inserting = false;
    while (n-- > 0 && place < tmpl.size() && fits(tmpl[place])) text.push_back(tmpl[place++]);
  };
  auto rub_out = [&] {
    if (!text.empty()) text.pop_back();
    if (!inserting && place > 0) --place;
  };
  auto again = [&] {
    text.clear();
    place = 0;
    inserting = false;
  };
  for (const machine::Key& k : in.keys) {
    if (k.refused) {
      awaiting = 0;
      continue;
    }
    if (awaiting != 0) {
      int a = awaiting;
      awaiting = 0;
      if (k.ascii == 0) continue;
      std::size_t at = place < tmpl.size() ? tmpl.find(static_cast<char>(k.ascii), place + 1) : std::string::npos;
      if (at == std::string::npos) continue;
      if (a == 2)
        copy(at - place);
      else
        place = at;
      continue;
    }
    if (k.ascii == 0) {
      switch (k.scan) {
        case 0x3B:  // F1
        case 0x4D:  // Right
          copy(1);
          break;
        case 0x3C:  // F2
          awaiting = 2;
          break;
        case 0x3D:  // F3
          copy(tmpl.size() - place);
          break;
        case 0x3E:  // F4
          awaiting = 4;
          break;
        case 0x3F:  // F5
          tmpl = text;
          again();
          break;
        case 0x40:  // F6
          type('\x1a');
          break;
        case 0x41:  // F7
          type('\0');
          break;
        case 0x4B:  // Left
          rub_out();
          break;
        case 0x52:  // Ins
          inserting = !inserting;
          break;
        case 0x53:  // Del
          if (place < tmpl.size()) ++place;
          break;
        default:
          break;
      }
      continue;
    }
    switch (k.ascii) {
      case '\r': {
        // The caller's string ends at a stored 00h.
        std::size_t end = text.find('\x1a');
        if (end != std::string::npos) {
          if (end > 0) out.push_back(text.substr(0, std::min(end, text.find('\0'))));
          out.emplace_back("\x1a");
          return out;
        }
        out.push_back(text.substr(0, text.find('\0')));
        tmpl = text;
        again();
        continue;
      }
      case 0x08:
      case 0x7F:
        rub_out();
        continue;
      case 0x1B:
        again();
        continue;
      case 0x0A:
      case 0x06:
        continue;
      default:
        type(static_cast<char>(k.ascii));
    }
  }
  return out;
}

int program() {
  libc::gotoxy(input->column, input->row);
  for (;;) {
    // The buffer alone on the heap, so that a byte past it is ASan's to see.
    auto buffer = std::make_unique<char[]>(input->buffer_size);
    std::memset(buffer.get(), 'U', input->buffer_size);
    char* got = libc::gets_bounded(buffer.get(), input->buffer_size);
    dos::Process& p = dos::current_process();
    int col = p.machine.vga.cursor_col(), row = p.machine.vga.cursor_row();
    if (col < 0 || col >= machine::kColumns || row < 0 || row >= machine::kRows) broken = true;
    if (got == nullptr) {
      lines.emplace_back("\x1a");
      // The end stays the end.
      if (libc::gets_bounded(buffer.get(), input->buffer_size) != nullptr) broken = true;
      return 0;
    }
    if (got != buffer.get() || std::memchr(got, '\0', input->buffer_size) == nullptr) broken = true;
    lines.emplace_back(got, std::strlen(got));
    if (dos::current_process().line_input.ended) {
      lines.emplace_back("\x1a");
      return 0;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  Input in;
  in.buffer_size = data[0] % 32 + 1;
  in.column = data[1] % 80 + 1;
  in.row = data[2] % 25 + 1;
  // Each further byte a key: FFh a refused character, 00h an extended key
  // whose scan code is the next byte, anything else that code's key.
  for (std::size_t i = 3; i < size; ++i) {
    if (data[i] == 0xFF) {
      in.keys.push_back(machine::Key::refused_character());
    } else if (data[i] == 0 && i + 1 < size) {
      in.keys.push_back(machine::Key{0, data[++i]});
    } else if (data[i] != 0) {
      in.keys.push_back(machine::Key{data[i], 0});
    }
  }
  if (in.keys.size() > machine::Keyboard::kCapacity / 2) in.keys.resize(machine::Keyboard::kCapacity / 2);
  input = &in;
  lines.clear();
  broken = false;

  static HeadlessRig rig;
  machine::Machine& m = rig.fresh();
  for (const machine::Key& k : in.keys) rig.host().key_at(0, k);
  dos::Process p(m);
  try {
    runner::run_program(p, program);
  } catch (const machine::DisplayEnded&) {
    // the keys ran out while a line was being typed, or the break key ended the run
  }
  if (broken) std::abort();
  std::vector<std::string> expected = model(in);
  if (lines != expected) std::abort();
  return 0;
}
