/*
 * Checks the conversion of day numbers with a fractional time of day into XML timestamps.
 */
#include "export/xml_date.h"

#include <gtest/gtest.h>

namespace qb6 {
namespace {

TEST(XmlDate, WritesDateAndTime) {
    struct Case {
        double value;
        const char* text;
    };
    // The value just below 45352 lies microseconds before midnight and must not round up into
    // March.
    for (const Case& c : {
             Case{1, "1899-12-31T00:00:00Z"},
             Case{61, "1900-03-01T00:00:00Z"},  // 1900 is no leap year
             Case{45352.75, "2024-03-01T18:00:00Z"},
             Case{45658.5 + 59.0 / 86400, "2025-01-01T12:00:59Z"},
             Case{45351.9999999999, "2024-02-29T23:59:59Z"},
             Case{2958465, "9999-12-31T00:00:00Z"},
         })
        EXPECT_EQ(FormatXmlDateTime(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace qb6
