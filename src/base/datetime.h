#pragma once
// Date-time numbers (days since 30 December 1899, the fraction being the time of day) and their
// German text forms: short date dd.MM.yyyy, long time hh:mm:ss.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qb6 {

// Day numbers count from 1 = 1 January of year 1; this one is 30 December 1899, date-time 0.
inline constexpr int64_t kDayNumberOfDateTimeZero = 693594;
inline constexpr int64_t kMsPerDay = 86400000;
// 31 December 9999, the last day a date-time number may name.
inline constexpr int64_t kLastDayNumber = 3652059;

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Proleptic Gregorian calendar, day numbers as above.
CivilDate CivilFromDayNumber(int64_t day_number);
int64_t DayNumberFromCivil(int year, int month, int day);
bool IsValidDate(int year, int month, int day);

// The date-time number of a day number and milliseconds of the day. Before 30 December 1899
// the fraction counts backwards, so 29 December 1899 12:00 is -1.5.
double DateTimeFromParts(int64_t day_number, int64_t ms_of_day);

// Splits a date-time number into day number and milliseconds of the day (rounded).
void SplitDateTime(double date_time, int64_t& day_number, int64_t& ms_of_day);

// True when `date_time` names a day from 1 January of year 1 to 31 December 9999.
bool IsRepresentableDateTime(double date_time);

// "01.01.2009"; "12:30:00"; "01.01.2009 12:30:00", without the time at midnight.
// The argument must be representable.
std::string FormatGermanDate(double date_time);
std::string FormatGermanTime(double date_time);
std::string FormatGermanDateTime(double date_time);

// Reads a date ("1.1.2009", "01.01.09"), a time ("12:30", "12:30:15") or both separated by
// blanks, as German settings write them; nullopt when the text is none of these.
std::optional<double> ParseGermanDateTime(std::string_view text);

}  // namespace qb6
