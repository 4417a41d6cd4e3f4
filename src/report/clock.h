#pragma once
// Where "today" comes from: the records' clearing values and the grade file's date. Tests
// inject a fixed clock.

#include <functional>

namespace qb6 {

// Returns the current local date and time as a date-time number.
using Clock = std::function<double()>;

Clock SystemClock();

}  // namespace qb6
