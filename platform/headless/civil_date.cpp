/*
 * Adds microseconds to a calendar date and time by way of a day number. The time of day and the
 * added span are summed as whole seconds, whole days in that sum are added to the day number of
 * the start date, and the result is turned back into year, month and day. Nothing here knows of
 * time zones or clock changes: a day is 86400 seconds.
 */
#include "platform/headless/civil_date.h"

namespace platform::headless {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back
// (H. Hinnant's civil-date algorithms).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
  // January and February count with the year before, so a leap day is the last day of its year and
  // the month lengths follow one formula.
  y -= m <= 2;
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
  // Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, hence 1 January 1970.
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

}  // namespace platform::headless
