/*
 * Expands line feeds while copying; text already holding "\r\n" comes out as "\r\r\n".
 */
#include "platform/dos/files/text_file.h"

namespace platform::dos {

std::string TextFile::bytes() const {
  std::string out;
  out.reserve(text_.size() + text_.size() / 8);
  for (char c : text_) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace platform::dos
