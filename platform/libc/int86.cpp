// Software interrupts and far addresses: how a program reaches the video
// BIOS and hands it a buffer in conventional memory.
#include <cstdint>
#include <cstring>

#include "platform/bios/video_bios.h"
#include "platform/dos/process.h"
#include "platform/libc/console.h"

namespace platform::libc {

using dos::DataSegment;
using machine::Machine;

int int86(int interrupt, const REGS* in, REGS* out) {
  Machine& m = dos::current_machine();
  // Working on a copy lets `in` and `out` be the same struct. An interrupt other than 10h returns
  // the registers unchanged.
  REGS r = *in;
  if (interrupt == 0x10) bios::int10(m, r);
  *out = r;
  return out->ax;
}

unsigned short data_segment() { return DataSegment::kSegment; }

void* data_segment_alloc(std::size_t bytes) {
  dos::Process& p = dos::current_process();
  Machine& m = p.machine;
  constexpr std::uint32_t align = alignof(std::max_align_t);
  // Rounds up to the next multiple of align: with align 16, used 5 gives start 16.
  std::uint32_t start = (p.data_segment.used + align - 1) / align * align;
  // Testing bytes against kSize first keeps the subtraction from wrapping; on failure `used` stays
  // as it was.
  if (bytes > DataSegment::kSize || start > DataSegment::kSize - bytes) return nullptr;
  p.data_segment.used = start + static_cast<std::uint32_t>(bytes);
  std::uint8_t* room = m.memory.data() + machine::ConventionalMemory::linear(DataSegment::kSegment, start);
  std::memset(room, 0, bytes);
  return room;
}

unsigned short FP_SEG(const void*) { return DataSegment::kSegment; }

unsigned short FP_OFF(const void* p) {
  Machine& m = dos::current_machine();
  // A segment starts at 16 times its number, so the offset is right just for pointers into the
  // data segment.
  auto base = reinterpret_cast<std::uintptr_t>(m.memory.data()) + DataSegment::kSegment * 16u;
  return static_cast<unsigned short>(reinterpret_cast<std::uintptr_t>(p) - base);
}

}  // namespace platform::libc
