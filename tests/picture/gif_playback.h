// A GIF played back for a test: read_gif (gif_reader.h), a failure of the
// test when giflib cannot read it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/picture/gif_reader.h"

namespace picture_testing {

inline PlayedGif play(const std::vector<std::uint8_t>& bytes) {
  std::optional<PlayedGif> played = read_gif(bytes);
  if (!played) {
    ADD_FAILURE() << "giflib cannot read it";
    return {};
  }
  return *played;
}

}  // namespace picture_testing
