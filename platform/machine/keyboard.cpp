#include "platform/machine/keyboard.h"

namespace platform {

bool Keyboard::push(Key key) {
  if (queue_.size() >= kCapacity) return false;
  queue_.push_back(key);
  return true;
}

std::uint8_t Keyboard::take_byte() {
  if (pending_scan_) {
    std::uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  Key key = queue_.front();
  queue_.pop_front();
  if (key.ascii == 0) pending_scan_ = key.scan;
  return key.ascii;
}

void Keyboard::clear() {
  queue_.clear();
  pending_scan_.reset();
}

}  // namespace platform
