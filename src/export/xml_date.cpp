/*
 * Formats a date-time number by splitting it into a day number and milliseconds and printing both
 * with fixed widths.
 */
#include "export/xml_date.h"

#include <cstdio>

#include "base/datetime.h"

namespace qb6 {

std::string FormatXmlDateTime(double date_time) {
    // Day 1 at midnight stays in place when the value cannot be represented.
    int64_t day_number = 1;
    int64_t ms = 0;
    if (IsRepresentableDateTime(date_time)) SplitDateTime(date_time, day_number, ms);
    const CivilDate date = CivilFromDayNumber(day_number);
    // Fractions of a second are dropped: 45296789 ms gives 45296 s, printed as 12:34:56.
    const int64_t seconds = ms / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", date.year, date.month,
                  date.day, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                  static_cast<int>(seconds % 60));
    return text;
}

}  // namespace qb6
