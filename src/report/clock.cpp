/*
 * Supplies the local time, read afresh at each call of the returned function, to the whole second.
 */
#include "report/clock.h"

#include <ctime>

#include "base/datetime.h"

namespace qb6 {

Clock SystemClock() {
    return [] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        const int64_t ms = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) * 1000LL;
        // tm counts years from 1900 and months from 0.
        return DateTimeFromParts(
            DayNumberFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), ms);
    };
}

}  // namespace qb6
