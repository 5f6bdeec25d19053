/*
 * Turns date and timestamp cell text into one canonical form, or into a refusal that carries a
 * reason. A cell with a strftime-style format goes through date::from_stream, and date_problem
 * then checks that the fields it needs were read and form a real date. A timestamp with no format
 * goes through the hand-written Rfc3339Reader instead. Both timestamp paths build an Instant,
 * which is whole UTC seconds plus leftover nanoseconds, and format_instant renders it or refuses a
 * year outside 0 to 9999.
 */
#include "commands/ravo/rows_import/date_cells.h"

#include <chrono>
#include <limits>
#include <locale>
#include <sstream>

#include <date/date.h>
#include <fmt/format.h>

namespace brv::commands::ravo::rows_import {
namespace {

using Nanos = std::chrono::nanoseconds;

// An instant as whole seconds and the nanoseconds after them: nanoseconds
// alone since 1970 do not reach the years 0 to 9999.
struct Instant {
  date::sys_seconds seconds;
  Nanos subseconds{0};  // 0 to 999,999,999
};

constexpr std::string_view kDefaultDateFormat = "%Y-%m-%d";
constexpr std::string_view kInvalidCharacters = "input contains invalid characters";
constexpr std::string_view kPrematureEnd = "premature end of input";
constexpr std::string_view kTrailingInput = "trailing input";
constexpr std::string_view kOutOfRange = "input is out of range";
constexpr std::string_view kNotEnoughForDate = "input is not enough for a unique date";
constexpr std::string_view kNotEnoughForDateTime = "input is not enough for a unique date and time";
constexpr std::string_view kNoMatch = "input does not match the format";

// A date or date-time read with a strftime-style format.
struct Parsed {
  date::fields<Nanos> fields;
  std::optional<std::chrono::minutes> offset;  // when the format read one
};

// Reads the whole of `text` with `format`; the reason on failure.
std::variant<Parsed, std::string_view> parse_with_format(std::string_view text, const std::string& format) {
  std::istringstream in{std::string(text)};
  // The classic locale makes month names and digit handling independent of the user's locale.
  in.imbue(std::locale::classic());
  Parsed out;
  // minutes::min() marks "no offset read", since no hh:mm offset parsed from text comes near that
  // value.
  constexpr auto kNoOffset = std::chrono::minutes::min();
  std::chrono::minutes offset = kNoOffset;
  date::from_stream(in, format.c_str(), out.fields, static_cast<std::string*>(nullptr), &offset);
  if (in.fail()) return kNoMatch;
  // Text left over after the format is satisfied refuses the cell: "2024-01-02x" read with
  // "%Y-%m-%d" gives trailing input.
  if (in.peek() != std::char_traits<char>::eof()) return kTrailingInput;
  if (offset != kNoOffset) out.offset = offset;
  return out;
}

// The reason a parsed date is unusable, or none. The parser leaves a field
// the format did not read at a value no date has.
std::optional<std::string_view> date_problem(const date::year_month_day& ymd) {
  // Missing fields are checked before range. So a format such as "%Y-%m" is refused as not enough
  // for a date, not as out of range.
  if (ymd.year() == date::year{std::numeric_limits<short>::min()} || ymd.month() == date::month{0} ||
      ymd.day() == date::day{0}) {
    return kNotEnoughForDate;
  }
  if (!ymd.ok() || static_cast<int>(ymd.year()) < 0) return kOutOfRange;
  return std::nullopt;
}

std::string format_date(const date::year_month_day& ymd) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                     static_cast<unsigned>(ymd.day()));
}

// The instant in UTC as sent: none when its year has no four-digit form.
std::optional<std::string> format_instant(Instant instant) {
  // Flooring keeps instants before 1970 on the right day: one second before the epoch lands on
  // 1969-12-31 at 23:59:59.
  const auto day = date::floor<date::days>(instant.seconds);
  const date::year_month_day ymd(day);
  const int year = static_cast<int>(ymd.year());
  if (year < 0 || year > 9999) return std::nullopt;
  const date::hh_mm_ss<std::chrono::seconds> time(instant.seconds - day);
  std::string out = fmt::format("{}T{:02}:{:02}:{:02}", format_date(ymd), time.hours().count(),
                                time.minutes().count(), time.seconds().count());
  const auto nanos = instant.subseconds.count();
  // The shortest of 3, 6 or 9 digits that holds the fraction exactly. For example, 500,000,000 ns
  // gives ".500", 120,000 ns gives ".000120" and 1,500 ns gives ".000001500".
  if (nanos % 1'000'000 == 0 && nanos != 0) {
    out += fmt::format(".{:03}", nanos / 1'000'000);
  } else if (nanos % 1'000 == 0 && nanos != 0) {
    out += fmt::format(".{:06}", nanos / 1'000);
  } else if (nanos != 0) {
    out += fmt::format(".{:09}", nanos);
  }
  out += "+00:00";
  return out;
}

// A strict reader of RFC 3339 date-times:
// YYYY-MM-DD (T|t|space) HH:MM:SS [.fraction] (Z|z|+HH:MM|-HH:MM).
class Rfc3339Reader {
public:
  explicit Rfc3339Reader(std::string_view text) : text_(text) {}

  std::variant<Instant, std::string_view> read() {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // Each helper stores its reason in reason_ before returning false, so the reason returned is
    // the one from the first failure.
    if (!digits(4, year) || !expect('-') || !digits(2, month) || !expect('-') || !digits(2, day)) return reason_;
    if (!expect_one_of("Tt ") || !digits(2, hour) || !expect(':') || !digits(2, minute) || !expect(':') ||
        !digits(2, second)) {
      return reason_;
    }
    std::int64_t nanos = 0;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!fraction(nanos)) return reason_;
    }
    int offset_minutes = 0;
    if (!offset(offset_minutes)) return reason_;
    if (pos_ != text_.size()) return kTrailingInput;

    const date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                                   date::day{static_cast<unsigned>(day)}};
    // Seconds stop at 59, so a leap second written as "23:59:60" is refused as out of range.
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return kOutOfRange;
    // Subtracting the offset turns local time into UTC: 10:00+02:00 becomes 08:00. The result may
    // cross a day or year boundary. For example, 0000-01-01T00:30:00+01:00 falls in year -1, which
    // format_instant then refuses.
    return Instant{date::sys_days(ymd) + std::chrono::hours(hour) + std::chrono::minutes(minute - offset_minutes) +
                       std::chrono::seconds(second),
                   Nanos(nanos)};
  }

private:
  bool fail(std::string_view reason) {
    reason_ = reason;
    return false;
  }
  bool digits(std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (pos_ >= text_.size()) return fail(kPrematureEnd);
      const char c = text_[pos_];
      if (c < '0' || c > '9') return fail(kInvalidCharacters);
      out = out * 10 + (c - '0');
      ++pos_;
    }
    return true;
  }
  bool expect_one_of(std::string_view allowed) {
    if (pos_ >= text_.size()) return fail(kPrematureEnd);
    if (allowed.find(text_[pos_]) == std::string_view::npos) return fail(kInvalidCharacters);
    ++pos_;
    return true;
  }
  bool expect(char c) { return expect_one_of(std::string_view(&c, 1)); }
  // One digit or more; digits after the ninth are dropped.
  bool fraction(std::int64_t& nanos) {
    std::size_t count = 0;
    nanos = 0;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      // Digits after the ninth are consumed but ignored. Fewer digits are scaled up below: ".5"
      // gives 500,000,000 ns.
      if (count < 9) nanos = nanos * 10 + (text_[pos_] - '0');
      ++count;
      ++pos_;
    }
    if (count == 0) return fail(pos_ >= text_.size() ? kPrematureEnd : kInvalidCharacters);
    for (std::size_t i = count; i < 9; ++i) nanos *= 10;
    return true;
  }
  bool offset(int& minutes) {
    if (pos_ >= text_.size()) return fail(kPrematureEnd);
    const char sign = text_[pos_];
    if (sign == 'Z' || sign == 'z') {
      ++pos_;
      minutes = 0;
      return true;
    }
    if (sign != '+' && sign != '-') return fail(kInvalidCharacters);
    ++pos_;
    int hours = 0, mins = 0;
    // digits and expect have already recorded the reason, so false is returned without a new one.
    if (!digits(2, hours) || !expect(':') || !digits(2, mins)) return false;
    if (hours > 23 || mins > 59) return fail(kOutOfRange);
    minutes = (sign == '-' ? -1 : 1) * (hours * 60 + mins);
    return true;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string_view reason_;
};

CellResult timestamp_value(Instant instant, std::string_view prefix) {
  std::optional<std::string> text = format_instant(instant);
  // Only a year outside 0 to 9999 makes format_instant return nothing, and that is reported as out
  // of range under the caller's prefix.
  if (!text) return CellRefusal{fmt::format("{}: {}", prefix, kOutOfRange)};
  return nlohmann::json(std::move(*text));
}

}  // namespace

CellResult normalize_date_cell(std::string_view text, const std::optional<std::string>& format) {
  auto parsed = parse_with_format(text, format ? *format : std::string(kDefaultDateFormat));
  if (auto* reason = std::get_if<std::string_view>(&parsed)) {
    return CellRefusal{fmt::format("invalid date: {}", *reason)};
  }
  const date::year_month_day& ymd = std::get<Parsed>(parsed).fields.ymd;
  // A format that reads no year, month or day leaves the field at its sentinel value and is
  // refused here.
  if (auto reason = date_problem(ymd)) return CellRefusal{fmt::format("invalid date: {}", *reason)};
  return nlohmann::json(format_date(ymd));
}

CellResult normalize_timestamp_cell(std::string_view text, const std::optional<std::string>& format) {
  if (!format) {
    auto read = Rfc3339Reader(text).read();
    if (auto* reason = std::get_if<std::string_view>(&read)) {
      return CellRefusal{fmt::format("invalid RFC 3339 timestamp: {}", *reason)};
    }
    return timestamp_value(std::get<Instant>(read), "invalid RFC 3339 timestamp");
  }

  constexpr std::string_view kPrefix = "invalid timestamp";
  auto parsed = parse_with_format(text, *format);
  if (auto* reason = std::get_if<std::string_view>(&parsed)) {
    return CellRefusal{fmt::format("{}: {}", kPrefix, *reason)};
  }
  const Parsed& value = std::get<Parsed>(parsed);
  const date::year_month_day& ymd = value.fields.ymd;
  if (auto reason = date_problem(ymd)) {
    // The comparison is by content, so the date-only wording becomes the date-and-time wording for
    // timestamps.
    return CellRefusal{
        fmt::format("{}: {}", kPrefix, *reason == kNotEnoughForDate ? kNotEnoughForDateTime : *reason)};
  }
  // A date-only format such as "%Y-%m-%d" parses, but it gives no time of day.
  if (!value.fields.has_tod) return CellRefusal{fmt::format("{}: {}", kPrefix, kNotEnoughForDateTime)};
  // This refuses times such as hour 24 or minute 60 that the parser can still produce.
  if (!value.fields.tod.in_conventional_range()) return CellRefusal{fmt::format("{}: {}", kPrefix, kOutOfRange)};
  const Nanos time_of_day = value.fields.tod.to_duration();
  // Splitting off the whole seconds keeps subseconds within 0 to 999,999,999. The format's offset,
  // if any, is subtracted as on the RFC 3339 path, and no offset means the time is already UTC.
  const auto whole_seconds = date::floor<std::chrono::seconds>(time_of_day);
  const Instant instant{date::sys_days(ymd) + whole_seconds - value.offset.value_or(std::chrono::minutes(0)),
                        time_of_day - whole_seconds};
  return timestamp_value(instant, kPrefix);
}

}  // namespace brv::commands::ravo::rows_import
