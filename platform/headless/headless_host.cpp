#include "platform/headless/headless_host.h"

#include <algorithm>
#include <utility>

#include "platform/machine/pc_keyboard.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace platform::headless {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back
// (H. Hinnant's civil-date algorithms).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

machine::WallClock add_micros(const machine::WallClock& start, std::uint64_t micros) {
  std::uint64_t sub = static_cast<std::uint64_t>(start.microseconds) + micros;
  std::int64_t total =
      start.hour * 3600 + start.minute * 60 + start.second + static_cast<std::int64_t>(sub / 1'000'000);
  std::int64_t days = days_from_civil(start.year, start.month, start.day) + total / 86400;
  std::int64_t in_day = total % 86400;
  machine::WallClock c;
  civil_from_days(days, c.year, c.month, c.day);
  c.hour = static_cast<int>(in_day / 3600);
  c.minute = static_cast<int>(in_day / 60 % 60);
  c.second = static_cast<int>(in_day % 60);
  c.microseconds = static_cast<int>(sub % 1'000'000);
  return c;
}

void HeadlessHost::key_at_us(std::uint64_t us, machine::Key key) {
  Scheduled s{us, key};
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
  if (w.for_key && keys_left()) sooner(keys_[next_key_].t_us);
  sooner(next_break_us());
  if (!end) {
    // Nothing will end the wait: the run ends, at the stop time if one is set.
    if (stop_us_) advance_to(*stop_us_);
    throw machine::DisplayEnded{};
  }
  advance_to(*end);
  // A wait that the break key may cut short is work's own pace (TYPE at a
  // line speed): a turn of the work, for break_while_working.
  if (w.break_returns) count_turn_of_work();
  return false;
}

void HeadlessHost::work_turn() {
  present(true);
  std::uint64_t end = now_us_ + kServedWorkMicros;
  if (std::optional<std::uint64_t> b = next_break_us()) end = std::min(end, std::max(*b, now_us_));
  advance_to(end);
  count_turn_of_work();
}

void HeadlessHost::count_turn_of_work() {
  if (serves_to_break_ > 0 && --serves_to_break_ == 0) break_due_ = true;
}

}  // namespace platform::headless
