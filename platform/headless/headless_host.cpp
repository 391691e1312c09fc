/*
 * Runs a program against a script of keys on a clock that moves only by assignment. Keys wait in
 * one list sorted by time, and an index divides those already taken from those still to come.
 * Waits and turns of long work pick a moment and hand it to one function that moves the clock,
 * which ends the run by an exception once the stop time is reached. Input due by the new time is
 * then collected separately.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <utility>

#include "platform/headless/civil_date.h"
#include "platform/machine/pc_keyboard.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace platform::headless {

void HeadlessHost::key_at_us(std::uint64_t us, machine::Key key) {
  Scheduled s{us, key};
  // The search starts at the first key not yet taken, so a key scheduled late for a past time is
  // still delivered. upper_bound puts it after keys of equal time, which keeps typed text in
  // order.
  auto pos = std::upper_bound(keys_.begin() + static_cast<std::ptrdiff_t>(next_key_), keys_.end(), s,
                              [](const Scheduled& a, const Scheduled& b) { return a.t_us < b.t_us; });
  keys_.insert(pos, s);
}

void HeadlessHost::type_at(std::uint64_t ms, std::string_view text) {
  for (char c : text) key_at(ms, machine::Key{static_cast<std::uint8_t>(c), 0});
}

void HeadlessHost::type_utf8_at(std::uint64_t ms, std::string_view text) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t used = 0;
    char32_t cp = text::utf8::decode(data + pos, text.size() - pos, used);
    // A decode that used no bytes skips the rest of the text, or the loop would not end.
    pos += used == 0 ? text.size() - pos : used;
    if (cp < 0x20) {
      key_at(ms, machine::Key{static_cast<std::uint8_t>(cp), 0});
      continue;
    }
    key_at(ms, machine::typed_character(cp).value_or(machine::Key::refused_character()));
  }
}

machine::WallClock HeadlessHost::local_time() { return add_micros(start_, now_us_); }

void HeadlessHost::advance_to(std::uint64_t t_us) {
  if (stop_us_ && t_us >= *stop_us_) {
    // The max keeps the clock from going back when the stop time already lies behind it.
    now_us_ = std::max(now_us_, *stop_us_);
    throw machine::DisplayEnded{};
  }
  now_us_ = std::max(now_us_, t_us);
}

std::optional<std::uint64_t> HeadlessHost::next_break_us() const {
  for (std::size_t i = next_key_; i < keys_.size(); ++i)
    if (keys_[i].key.ascii == text::ascii::kCtrlC) return keys_[i].t_us;
  return std::nullopt;
}

void HeadlessHost::present(bool) {
  if (on_frame) on_frame(screen(), now_us_);
  // Every wait is a frame here: nothing to hold back on a virtual clock.
  if (std::optional<display::FramePacer::Frame> f = pacer().begin(now_us_, false); f && f->bell) ++bells_shown_;
}

bool HeadlessHost::take_input() {
  while (next_key_ < keys_.size() && keys_[next_key_].t_us <= now_us_) {
    machine::Key key = keys_[next_key_++].key;
    // The index has already moved past the Ctrl-C, so it is reported once.
    if (key.ascii == text::ascii::kCtrlC) return true;
    keyboard().push(key);
  }
  return std::exchange(break_due_, false);
}

bool HeadlessHost::block(const machine::Wait& w, std::optional<std::uint64_t> until_us) {
  if (w.watch_fd >= 0) return true;
  std::optional<std::uint64_t> end = until_us;
  auto sooner = [&end](std::optional<std::uint64_t> t) {
    if (t) end = end ? std::min(*end, *t) : *t;
  };
  // Waiting for keys that will never come: with no stop time, the run is over.
  if (w.for_key && !keys_left() && !stop_us_) throw machine::DisplayEnded{};
  // With a deadline at 5000, a key at 3000 and a Ctrl-C at 2000, the wait ends at 2000. Without
  // for_key the ordinary key is ignored.
  if (w.for_key && keys_left()) sooner(keys_[next_key_].t_us);
  sooner(next_break_us());
  if (!end) {
    // Nothing will end the wait: the run ends, at the stop time if one is set.
    if (stop_us_) advance_to(*stop_us_);
    throw machine::DisplayEnded{};
  }
  advance_to(*end);
  return false;
}

void HeadlessHost::work_turn() {
  present(true);
  std::uint64_t end = now_us_ + kServedWorkMicros;
  // A Ctrl-C already overdue counts as due now, so the turn takes no time rather than a negative
  // one.
  if (std::optional<std::uint64_t> b = next_break_us()) end = std::min(end, std::max(*b, now_us_));
  advance_to(end);
  if (serves_to_break_ > 0 && --serves_to_break_ == 0) break_due_ = true;
}

}  // namespace platform::headless
