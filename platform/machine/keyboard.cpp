/*
 * Keys and refused characters share one queue in the order they came, while keys_ counts the keys
 * alone and must change with each one queued or taken.
 */
#include "platform/machine/keyboard.h"

namespace platform::machine {

bool Keyboard::push(Key key) {
  if (queue_.size() >= kCapacity) return false;
  queue_.push_back(key);
  if (!key.refused) ++keys_;
  return true;
}

std::uint8_t Keyboard::take_byte() {
  if (pending_scan_) {
    std::uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  drop_refused();
  Key key = queue_.front();
  queue_.pop_front();
  --keys_;
  // Key {0, 0x3B} gives 0 now and 0x3B on the next call, before anything queued.
  if (key.ascii == 0) pending_scan_ = key.scan;
  return key.ascii;
}

bool Keyboard::take_refused() {
  if (pending_scan_ || queue_.empty() || !queue_.front().refused) return false;
  queue_.pop_front();
  return true;
}

void Keyboard::drop_refused() {
  if (pending_scan_) return;
  while (!queue_.empty() && queue_.front().refused) queue_.pop_front();
}

void Keyboard::clear() {
  queue_.clear();
  keys_ = 0;
  pending_scan_.reset();
}

}  // namespace platform::machine
