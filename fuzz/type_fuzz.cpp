// TYPE on a file of any bytes, with the break key at any of its blocks: the
// screen is what the console driver alone makes of the bytes up to the first
// Ctrl-Z; a break before that point stops it after the blocks read so far,
// with ^C and a new line after them. The file is read in blocks of 16 KiB,
// so inputs past that size cross blocks.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/headless_rig.h"
#include "platform/dos/con/ansi_console.h"
#include "platform/dos/process.h"
#include "platform/libc/console.h"
#include "platform/runner/run_program.h"

using namespace platform;

namespace {

constexpr std::size_t kBlock = 16384;  // TYPE's reads

int type_piece() {
  libc::system("TYPE PIECE.ANS");
  return 0;
}

// A folder of the fuzzer's own, made once, to hold the piece: in memory
// where there is a tmpfs, since a file is written for each input. Removed
// when the fuzzer ends.
char folder[64];

void remove_folder() {
  if (chdir("/") == 0) {
    std::string piece = std::string(folder) + "/PIECE.ANS";
    unlink(piece.c_str());
    rmdir(folder);
  }
}

void enter_own_folder() {
  if (folder[0] != '\0') return;
  for (const char* base : {"/dev/shm", "/tmp"}) {
    std::snprintf(folder, sizeof folder, "%s/zelk-type-fuzz-XXXXXX", base);
    if (mkdtemp(folder) != nullptr && chdir(folder) == 0) {
      std::atexit(remove_folder);
      return;
    }
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  enter_own_folder();
  // The first byte: the call to serve that reports the break key (0: none).
  int break_at = data[0] % 8;
  const std::uint8_t* piece = data + 1;
  std::size_t length = size - 1;
  int fd = open("PIECE.ANS", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || write(fd, piece, length) != static_cast<ssize_t>(length) || close(fd) != 0) std::abort();

  static HeadlessRig rig, ref_rig;
  machine::Machine& m = rig.fresh();
  if (break_at > 0) rig.host().break_while_working(break_at);
  {
    dos::Process p(m);
    runner::run_program(p, type_piece);
  }

  // Serve is called before each read: the k-th call comes after k-1 blocks,
  // and TYPE calls it no more once it has met the Ctrl-Z or read the end.
  const void* z = std::memchr(piece, 0x1A, length);
  std::size_t cut = z != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - piece) : length;
  std::size_t serves = z != nullptr ? cut / kBlock + 1 : length / kBlock + 1 + (length % kBlock != 0 ? 1 : 0);
  bool broke = break_at > 0 && static_cast<std::size_t>(break_at) <= serves;
  std::size_t shown = broke ? std::min(cut, static_cast<std::size_t>(break_at - 1) * kBlock) : cut;

  machine::Machine& ref = ref_rig.fresh();
  dos::AnsiConsole console;
  console.write(ref, piece, shown);
  console.end_of_input();
  if (broke) console.write(ref, "^C\r\n");
  if (!(ref.vga == m.vga)) std::abort();
  return 0;
}
