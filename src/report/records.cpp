/*
 * Resets the report and pupil records to defaults and derives school year and half-year from a
 * date.
 */
#include "report/records.h"

#include <cmath>

#include "base/datetime.h"

namespace qb6 {

namespace {

CivilDate DateOf(double date) {
    if (!IsRepresentableDateTime(date)) return {};
    int64_t day_number, ms;
    SplitDateTime(date, day_number, ms);
    return CivilFromDayNumber(day_number);
}

}  // namespace

// March 2024 and August 2023 both give "2023/2024". Written as !(date >= 1), the test also turns
// away NaN.
std::string SchoolYearOf(double date) {
    if (!(date >= 1) || !IsRepresentableDateTime(date)) return {};
    CivilDate d = DateOf(date);
    int first = d.month >= 8 ? d.year : d.year - 1;
    return std::to_string(first) + "/" + std::to_string(first + 1);
}

// February to July is 2, August to January 1, no usable date 0.
int32_t HalfYearOf(double date) {
    if (!(date >= 1) || !IsRepresentableDateTime(date)) return 0;
    int month = DateOf(date).month;
    return month >= 2 && month <= 7 ? 2 : 1;
}

void ReportRecord::Clear(double today) {
    *this = ReportRecord{};
    Schuljahr = SchoolYearOf(today);
    Halbjahr = HalfYearOf(today);
}

void PupilRecord::Clear(double today) {
    *this = PupilRecord{};
    // Drops the time of day.
    Zugangdatum = std::trunc(today);
}

}  // namespace qb6
