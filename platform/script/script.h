// A script for a run on the headless machine: what to type and when, and
// which screens to keep. Read whole, and checked whole, before the program
// starts: a mistake anywhere stops the run before anything happens.
//
//   wait SECONDS          let that much virtual time pass (a decimal number)
//   key NAME ...          press keys now (Enter, F1, Alt-X, Ctrl-C, a, ...)
//   type TEXT             type the rest of the line (UTF-8, as code page 437)
//   snap FILE             the screen now: FILE.png the picture, FILE.txt the text
//   record FILE.gif SECONDS   let time pass and keep every changed frame (a
//                             FILE.apng or FILE.png: an animated PNG)
//
// Blank lines and lines starting with # are skipped.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/keyboard.h"

namespace platform::script {

// Bounds on what a script may ask for, so that no script can make a run
// that does not end or fills the disk.
inline constexpr std::size_t kMaxLineBytes = 4096;
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;
inline constexpr std::uint64_t kMaxVirtualUs = 24ull * 3600 * 1'000'000;  // a day
inline constexpr std::uint64_t kMaxRecordUs = 600ull * 1'000'000;         // ten minutes

struct Step {
  enum class Kind { keys, snap_png, snap_txt, record };
  Kind kind = Kind::keys;
  int line = 0;
  std::uint64_t at_us = 0;         // virtual time from the start of the run
  std::vector<machine::Key> keys;  // keys
  std::string path;                // snaps and records: where, as given
  std::string full_path;           // the same from the folder the command started in
  std::uint64_t length_us = 0;     // record
  bool apng = false;               // record: an APNG (.apng, .png), not a GIF
};

struct Script {
  std::vector<Step> steps;   // in the order of their lines, times rising
  std::uint64_t end_us = 0;  // the virtual time at the last line
};

struct Error {
  int line = 0;  // 0: about the script as a whole
  std::string message;
};

// Reads and checks a script. Paths are taken relative to `start_dir`; a
// snap or record whose file could not be written is a mistake found here.
struct Parsed {
  Script script;
  std::optional<Error> error;
};
Parsed parse(std::istream& in, const std::string& start_dir);

// "NAME: script line N: MESSAGE", or without the line when it is 0.
std::string describe(const Error& error, const char* name);

}  // namespace platform::script
