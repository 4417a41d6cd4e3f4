/*
 * Turns date-time numbers into German text and back. Parsing splits the text into date and time,
 * checks each, and joins a day number and milliseconds into one double; formatting splits that
 * double and turns the day number into a calendar date. Day numbers count from year 1 while the
 * calendar arithmetic counts from 1970, so a fixed offset is applied between the two. Text that
 * does not parse gives nullopt; formatting checks nothing and relies on a representable number.
 */
#include "base/datetime.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace qb6 {

namespace {

// Days from 1970-01-01 to a civil date and back (the era-based algorithm of H. Hinnant).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years run from March here, so the leap day falls at the end and month lengths follow one
    // formula. 1 January 1970 becomes year 1969: era 4, yoe 369, doy 306, doe 135080, and 4 *
    // 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z) {
    z += 719468;
    // Division truncates toward zero, so negative values are shifted first to round down; doe then
    // stays within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing: doe 1460, a 29 February, gives 1459 / 365 = 3 and
    // stays in its year, where 1460 / 365 would give 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Day number of 1 January 1970.
constexpr int64_t kDayNumberOfUnixEpoch = 719163;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Splits at `separator` into 1 to `max_parts` runs of 1 to 4 digits each.
bool SplitNumbers(std::string_view s, char separator, size_t max_parts, std::vector<int>& out) {
    out.clear();
    int value = 0;
    int digits = 0;
    // One step past the last character closes the final part. An empty part fails, and the
    // four-digit cap keeps value far from overflow.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == separator) {
            if (digits == 0 || out.size() == max_parts) return false;
            out.push_back(value);
            value = 0;
            digits = 0;
        } else if (s[i] >= '0' && s[i] <= '9' && digits < 4) {
            value = value * 10 + (s[i] - '0');
            ++digits;
        } else {
            return false;
        }
    }
    return true;
}

std::optional<int64_t> ParseDate(std::string_view s) {
    std::vector<int> parts;
    if (!SplitNumbers(s, '.', 3, parts) || parts.size() != 3) {
        // "1.1.2009." is not a date; "1.1." without year neither (no current year here).
        return std::nullopt;
    }
    int year = parts[2];
    // 49 becomes 2049, 50 becomes 1950. The test sees only the value, so 0009 also becomes 2009.
    if (year < 100) year += year < 50 ? 2000 : 1900;
    if (!IsValidDate(year, parts[1], parts[0])) return std::nullopt;
    return DayNumberFromCivil(year, parts[1], parts[0]);
}

std::optional<int64_t> ParseTime(std::string_view s) {
    std::vector<int> parts;
    if (!SplitNumbers(s, ':', 3, parts) || parts.size() < 2) return std::nullopt;
    const int seconds = parts.size() == 3 ? parts[2] : 0;
    if (parts[0] > 23 || parts[1] > 59 || seconds > 59) return std::nullopt;
    return (int64_t{parts[0]} * 3600 + parts[1] * 60 + seconds) * 1000;
}

}  // namespace

CivilDate CivilFromDayNumber(int64_t day_number) {
    return CivilFromDays(day_number - kDayNumberOfUnixEpoch);
}

int64_t DayNumberFromCivil(int year, int month, int day) {
    return DaysFromCivil(year, month, day) + kDayNumberOfUnixEpoch;
}

bool IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

double DateTimeFromParts(int64_t day_number, int64_t ms_of_day) {
    const double days = static_cast<double>(day_number - kDayNumberOfDateTimeZero);
    const double fraction = static_cast<double>(ms_of_day) / static_cast<double>(kMsPerDay);
    return days >= 0 ? days + fraction : days - fraction;
}

void SplitDateTime(double date_time, int64_t& day_number, int64_t& ms_of_day) {
    // Truncation undoes the backward-counted fraction: -1.5 gives day -1 and 0.5, where rounding
    // down would give day -2.
    const double whole = std::trunc(date_time);
    day_number = static_cast<int64_t>(whole) + kDayNumberOfDateTimeZero;
    ms_of_day = static_cast<int64_t>(
        std::llround(std::fabs(date_time - whole) * static_cast<double>(kMsPerDay)));
    // Rounding can reach a full day just before midnight; it is held at the last millisecond
    // because the day number is already fixed.
    if (ms_of_day >= kMsPerDay) ms_of_day = kMsPerDay - 1;
}

bool IsRepresentableDateTime(double date_time) {
    // The lower bound is exclusive: -693593.5 still truncates to day number 1, while -693594 would
    // be day 0.
    return std::isfinite(date_time) && date_time > static_cast<double>(-kDayNumberOfDateTimeZero) &&
           date_time < static_cast<double>(kLastDayNumber + 1 - kDayNumberOfDateTimeZero);
}

std::string FormatGermanDate(double date_time) {
    int64_t day_number, ms;
    SplitDateTime(date_time, day_number, ms);
    const CivilDate date = CivilFromDayNumber(day_number);
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", date.day, date.month, date.year);
    return text;
}

std::string FormatGermanTime(double date_time) {
    int64_t day_number, ms;
    SplitDateTime(date_time, day_number, ms);
    const int64_t seconds = ms / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

std::string FormatGermanDateTime(double date_time) {
    int64_t day_number, ms;
    SplitDateTime(date_time, day_number, ms);
    std::string text = FormatGermanDate(date_time);
    // Whole seconds decide, so 500 ms past midnight is printed as the date alone.
    if (ms / 1000 != 0) text += ' ' + FormatGermanTime(date_time);
    return text;
}

std::optional<double> ParseGermanDateTime(std::string_view text) {
    text = Trim(text);
    // After trimming, a blank can only stand between two parts; the date must then come first and
    // the time second.
    const size_t blank = text.find_first_of(" \t");
    if (blank != std::string_view::npos) {
        const auto day = ParseDate(text.substr(0, blank));
        const auto time = ParseTime(Trim(text.substr(blank)));
        if (!day || !time) return std::nullopt;
        return DateTimeFromParts(*day, *time);
    }
    if (text.find(':') != std::string_view::npos) {
        const auto time = ParseTime(text);
        if (!time) return std::nullopt;
        // A time alone is placed on day zero: "12:00" gives 0.5.
        return DateTimeFromParts(kDayNumberOfDateTimeZero, *time);
    }
    const auto day = ParseDate(text);
    if (!day) return std::nullopt;
    return DateTimeFromParts(*day, 0);
}

}  // namespace qb6
