/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions, including input
 * that has no counterpart.
 */
#include "base/cp1252.h"

#include <gtest/gtest.h>

namespace qb6 {
namespace {

TEST(Cp1252, RoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, MapsGermanTextAndTheHighRange) {
    EXPECT_EQ(Cp1252ToUtf8("Sch\xFC"
                           "ler \x80 \x84"
                           "a\x93"),
              "Schüler € „a“");
    EXPECT_EQ(Cp1252ToUtf8("\xDF"), "ß");
    // Byte 0x81 has no character in Windows-1252; it becomes U+0081, so it can be converted back.
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xC2\x81");
}

TEST(Cp1252, ReplacesWhatHasNoByte) {
    EXPECT_EQ(Utf8ToCp1252("Grüße €"),
              "Gr\xFC\xDF"
              "e \x80");
    // Invalid UTF-8 gives one question mark per byte here, a valid character without a counterpart
    // gives one in total.
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82"), "??");       // truncated sequence
    EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");       // overlong form
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");    // CJK character
    EXPECT_EQ(Utf8ToCp1252("\xED\xA0\x80"), "???");  // surrogate
}

}  // namespace
}  // namespace qb6
