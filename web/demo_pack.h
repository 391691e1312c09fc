// The demo pack's files, built into the viewer's page (web/embed_pack.cmake
// writes their bytes into demo_pack.cpp).
#pragma once

#include <cstddef>
#include <vector>

namespace zelk_web {

struct EmbeddedFile {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};

const std::vector<EmbeddedFile>& demo_pack();

}  // namespace zelk_web
