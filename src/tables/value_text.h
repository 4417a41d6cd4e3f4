#pragma once
// Text forms of field values: the engine's fixed forms of default, minimum and maximum values
// (checked when a table is opened), and the German forms the accessors hand out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qb6::tables {

// Whether `text` is a valid default, minimum or maximum value of a field of native type
// `data_type`. Dates are yyyy-mm-dd, times hh:mm[:ss[.zzz]] with an optional " AM"/" PM",
// numbers with a decimal point, booleans TRUE/FALSE; the CURRENT_ words as the engine knows
// them. Compared without regard to case. The empty text is always valid.
bool IsValidValueText(uint8_t data_type, std::string_view text);

// A float with up to 15 significant digits and a decimal comma ("12,5", "1E20", "-3,25E-7").
std::string FormatGermanFloat(double value);

// The value of the 34-byte BCD encoding: digit count, sign and scale, packed digits.
struct BcdValue {
    bool negative = false;
    int scale = 0;       // digits after the decimal point
    std::string digits;  // all digits, most significant first, at least "0"
};
BcdValue DecodeBcd(const uint8_t* bytes);
std::string FormatGermanBcd(const BcdValue& value);  // "-12,5"
// The value times 10,000, rounded half away from zero, saturated to 64 bits.
int64_t BcdScaled(const BcdValue& value);

// Delphi's StrToInt: optional blanks in front, a sign, decimal digits or $/0x hexadecimal.
std::optional<int32_t> ParseInteger(std::string_view text);

}  // namespace qb6::tables
