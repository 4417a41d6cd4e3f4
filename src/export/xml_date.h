#pragma once

#include <string>

namespace qb6 {

// A date-time number as the grade file writes it: "yyyy-mm-ddThh:nn:ssZ" (00:00:00 for a
// value without time). Values outside years 1 to 9999 give "0001-01-01T00:00:00Z".
std::string FormatXmlDateTime(double date_time);

}  // namespace qb6
