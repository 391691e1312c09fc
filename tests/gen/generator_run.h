// Running the generator on the headless machine, in a directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gen/zelkgen2.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/test_machine.h"

namespace gen_testing {

using platform::testing_support::InTemporaryDirectory;

// The usual two keys: one during the logo's wait, one during its pause, so
// that each pause runs one cycle of about 2.3 s. The title's pause ends at
// about 6.6 s; answers typed before then wait in the keyboard's queue.
inline void press_through_both_pauses(platform::TestMachine& tm) {
  tm.host.key_at(500, platform::machine::Key{' ', 0x39});
  tm.host.key_at(2000, platform::machine::Key{' ', 0x39});
}

// Each answer typed with Enter, 100 ms apart, from `at` on.
inline void type_answers(platform::TestMachine& tm, const std::vector<std::string>& answers, std::uint64_t at = 3100) {
  for (const std::string& answer : answers) {
    tm.host.type_at(at, answer + "\r");
    at += 100;
  }
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace gen_testing
