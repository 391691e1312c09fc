// Pictures as an animated GIF (giflib), looping, written out as the frames
// come (animation.h): each frame holds the rectangle that changed since the
// one before, its unchanged pixels transparent, and only the colours it
// draws; a frame that the next one undoes (a blink's second state, the
// cursor's) is disposed of by "restore to previous", so that the state it
// covered costs nothing to show again.
#pragma once

#include "platform/picture/animation.h"

struct GifFileType;  // giflib's encoder, used by the .cpp only

namespace platform::picture {

class GifAnimation : public Animation {
 public:
  explicit GifAnimation(Sink out) : out_(std::move(out)) {}
  ~GifAnimation() override;

 private:
  // Starts the GIF, its screen `width` x `height` (the first frame's: every
  // frame is that size).
  bool open(int width, int height);
  void put(const IndexedPicture& picture, int hundredths, bool taken_off) override;
  void close() override;
  const char* format() const override { return "GIF"; }
  void fail();
  static int write_bytes(GifFileType* gif, const unsigned char* data, int length);

  Sink out_;
  GifFileType* gif_ = nullptr;
};

}  // namespace platform::picture
