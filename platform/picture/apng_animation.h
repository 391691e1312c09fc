// Pictures as an animated PNG (APNG), looping, written out as the frames come
// (animation.h), its chunks written here with zlib: 8-bit RGB, each frame
// the rectangle that changed since the one before, its unchanged pixels in
// the one colour no VGA picture has (1,1,1), which the file makes
// transparent; a frame that the next one undoes is disposed of by "restore
// to previous". The frame count, which comes before the first frame, is
// written once the last is: the file must let its first bytes be written
// again (`Patch`).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/picture/animation.h"

namespace platform::picture {

class ApngAnimation : public Animation {
 public:
  // Writes `size` bytes at `offset` of what the sink has taken, over what is
  // there; false when it could not.
  using Patch = std::function<bool(std::size_t offset, const std::uint8_t* data, std::size_t size)>;

  ApngAnimation(Sink out, Patch patch) : out_(std::move(out)), patch_(std::move(patch)) {}

 private:
  void put(const IndexedPicture& picture, int hundredths, bool taken_off) override;
  void close() override;
  const char* format() const override { return "APNG"; }
  // One chunk: its length, its type and data, their CRC.
  bool chunk(const char type[4], const std::string& data);
  bool send(const std::string& bytes);

  Sink out_;
  Patch patch_;
  std::uint32_t frames_ = 0;
  std::uint32_t sequence_ = 0;  // of the fcTL and fdAT chunks
};

}  // namespace platform::picture
