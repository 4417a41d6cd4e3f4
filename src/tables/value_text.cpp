/*
 * Checks the text forms of field values, and turns floats and packed decimals into German text or
 * scaled integers. The small readers at the top share one pattern: they take the text and a
 * position, move the position past what they accept, and leave it to the caller to see that
 * nothing is left over. IsValidValueText picks the check by native type. DecodeBcd has to come
 * before the two other BCD functions, which rely on the digit string it pads.
 */
#include "tables/value_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "tables/table_types.h"

namespace qb6::tables {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Only text is upper-cased, so word has to be given in capitals or it never matches.
bool EqualsWord(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (Upper(text[i]) != word[i]) return false;
    return true;
}

// Reads 1 to `max_digits` digits at `pos` into `value`.
bool ReadNumber(std::string_view s, size_t& pos, int max_digits, int& value) {
    const size_t start = pos;
    value = 0;
    // Stops after max_digits even if more digits follow; the caller's next check then fails. For
    // "12345-01-01" the year is read as 1234 and the expected '-' meets the 5.
    while (pos < s.size() && IsDigit(s[pos]) && pos - start < size_t(max_digits))
        value = value * 10 + (s[pos++] - '0');
    return pos > start;
}

bool Expect(std::string_view s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

// yyyy-mm-dd
bool IsEngineDate(std::string_view s) {
    size_t pos = 0;
    int year, month, day;
    if (!ReadNumber(s, pos, 4, year) || !Expect(s, pos, '-') || !ReadNumber(s, pos, 2, month) ||
        !Expect(s, pos, '-') || !ReadNumber(s, pos, 2, day) || pos != s.size())
        return false;
    // February has 29 days here so that the leap day passes the range check; the return below then
    // refuses it in other years. 1900-02-29 fails, 2000-02-29 passes because 2000 is divisible by
    // 400.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return !(month == 2 && day == 29 && !leap);
}

// hh:mm[:ss[.zzz]] [AM|PM]
bool IsEngineTime(std::string_view s) {
    bool twelve_hour = false;
    // The suffix is cut off before the digits are read, so "12:30 PM" goes on as "12:30" and only
    // the hour range below remembers it.
    if (s.size() > 3 && s[s.size() - 3] == ' ' &&
        (EqualsWord(s.substr(s.size() - 2), "AM") || EqualsWord(s.substr(s.size() - 2), "PM"))) {
        twelve_hour = true;
        s.remove_suffix(3);
    }
    size_t pos = 0;
    int hour, minute, second = 0, ms = 0;
    if (!ReadNumber(s, pos, 2, hour) || !Expect(s, pos, ':') || !ReadNumber(s, pos, 2, minute))
        return false;
    // Seconds and fraction are read only while text is left, and in this order, so a fraction
    // needs seconds: "12:30.5" fails because ':' is expected where the '.' stands.
    if (pos < s.size() && (!Expect(s, pos, ':') || !ReadNumber(s, pos, 2, second))) return false;
    if (pos < s.size() && (!Expect(s, pos, '.') || !ReadNumber(s, pos, 3, ms))) return false;
    if (pos != s.size()) return false;
    // With AM or PM the hour runs from 1 to 12, without it from 0 to 23: "0:30" passes, "0:30 AM"
    // does not.
    if (twelve_hour ? (hour < 1 || hour > 12) : hour > 23) return false;
    return minute <= 59 && second <= 59;
}

bool IsEngineDateTime(std::string_view s) {
    if (IsEngineDate(s) || IsEngineTime(s)) return true;
    // The first blank parts date from time. A later one, as in "2020-01-31 10:15 PM", stays with
    // the time and is handled there.
    const size_t blank = s.find(' ');
    return blank != std::string_view::npos && IsEngineDate(s.substr(0, blank)) &&
           IsEngineTime(s.substr(blank + 1));
}

bool IsEngineInteger(std::string_view s, int64_t min, int64_t max) {
    size_t pos = 0;
    const bool negative = pos < s.size() && s[pos] == '-';
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) ++pos;
    if (pos == s.size()) return false;
    // Magnitudes up to 2^63 fit in unsigned 64 bits; compare before they could overflow.
    uint64_t magnitude = 0;
    // Adding 1 before the sign change keeps INT64_MIN from overflowing, as its magnitude does not
    // fit a signed 64-bit number. For INT16_MIN this gives 32767 + 1 = 32768.
    const uint64_t limit = negative ? uint64_t(-(min + 1)) + 1 : uint64_t(max);
    for (; pos < s.size(); ++pos) {
        if (!IsDigit(s[pos])) return false;
        const uint64_t digit = uint64_t(s[pos] - '0');
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    return true;
}

// [sign] digits [. digits], at least one digit; with `exponent` also [E [sign] digits].
bool IsEngineDecimal(std::string_view s, bool exponent) {
    size_t pos = 0;
    if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) ++pos;
    size_t digits = 0;
    while (pos < s.size() && IsDigit(s[pos]))
        ++pos, ++digits;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        while (pos < s.size() && IsDigit(s[pos]))
            ++pos, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // a lone sign fail.
    if (digits == 0) return false;
    if (exponent && pos < s.size() && Upper(s[pos]) == 'E') {
        ++pos;
        if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) ++pos;
        const size_t start = pos;
        while (pos < s.size() && IsDigit(s[pos]))
            ++pos;
        if (pos == start) return false;
    }
    return pos == s.size();
}

}  // namespace

bool IsValidValueText(uint8_t data_type, std::string_view text) {
    // Comes before the switch so that an empty text passes for BLOB fields too, which refuse any
    // other text.
    if (text.empty()) return true;
    switch (data_type) {
        case kTypeString:
        case kTypeBytes:
        case kTypeVarBytes:
            return true;
        case kTypeBlob:
            return false;
        case kTypeDate:
            return IsEngineDate(text) || EqualsWord(text, "CURRENT_DATE");
        case kTypeTime:
            return IsEngineTime(text) || EqualsWord(text, "CURRENT_TIME");
        case kTypeDateTime:
            return IsEngineDateTime(text) || EqualsWord(text, "CURRENT_TIMESTAMP") ||
                   EqualsWord(text, "CURRENT_DATE") || EqualsWord(text, "CURRENT_TIME");
        case kTypeBoolean:
            return EqualsWord(text, "TRUE") || EqualsWord(text, "FALSE");
        case kTypeSmallint:
            return IsEngineInteger(text, INT16_MIN, INT16_MAX);
        case kTypeInteger:
            return IsEngineInteger(text, INT32_MIN, INT32_MAX);
        case kTypeWord:
            return IsEngineInteger(text, 0, UINT16_MAX);
        case kTypeLargeint:
            return IsEngineInteger(text, INT64_MIN, INT64_MAX);
        case kTypeFloat:
            return IsEngineDecimal(text, true);
        case kTypeBcd:
            return IsEngineDecimal(text, false);
        default:
            return true;  // types without values pass like the engine lets them
    }
}

std::string FormatGermanFloat(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    // Also catches negative zero, which would otherwise come out with a minus sign.
    if (value == 0) return "0";
    char buffer[40];
    // One digit before the point and 14 after it make 15 significant digits, already rounded. 12.5
    // becomes "1.25000000000000e+01", which gives the digits "125" and exponent 1, so two digits
    // stand before the comma: "12,5".
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // buffer: [-]d.ddddddddddddddde[+-]xx
    std::string text(buffer);
    const bool negative = text[0] == '-';
    if (negative) text.erase(0, 1);
    const size_t e = text.find('e');
    const int exponent = std::atoi(text.c_str() + e + 1);
    // The separator at index 1 is skipped by its place and not compared, so a C locale with a
    // decimal comma does no harm. This needs the sign removed first.
    std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    const int point = exponent + 1;  // digits before the decimal point
    // 0.0001 has exponent -4 and point -3 and is still written out as "0,0001"; 0.00001 has point
    // -4 and becomes "1E-5".
    if (point > 15 || point < -3) {
        out += digits[0];
        if (digits.size() > 1) out += ',' + digits.substr(1);
        out += 'E' + std::to_string(exponent);
    } else if (point <= 0) {
        out += "0," + std::string(size_t(-point), '0') + digits;
    } else if (size_t(point) >= digits.size()) {
        out += digits + std::string(size_t(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, size_t(point)) + ',' + digits.substr(size_t(point));
    }
    return out;
}

// Reads bytes[0] as the digit count, bytes[1] as sign and scale, and two digits from each byte
// after them. The count is capped at 64, so no more than 34 bytes are read.
BcdValue DecodeBcd(const uint8_t* bytes) {
    BcdValue value;
    const int count = bytes[0] < 64 ? bytes[0] : 64;
    value.negative = (bytes[1] & 0x80) != 0;
    value.scale = bytes[1] & 0x3F;
    for (int i = 0; i < count; ++i) {
        const uint8_t pair = bytes[2 + i / 2];
        // The high half of a byte comes first. Halves above 9 are no decimal digits and are taken
        // as 9, so digits holds only '0' to '9'.
        const int digit = i % 2 == 0 ? pair >> 4 : pair & 0x0F;
        value.digits += static_cast<char>('0' + (digit > 9 ? 9 : digit));
    }
    // A scale beyond the digits means leading zeros after the decimal point.
    if (value.digits.size() < size_t(value.scale))
        value.digits.insert(0, size_t(value.scale) - value.digits.size(), '0');
    if (value.digits.empty()) value.digits = "0";
    return value;
}

std::string FormatGermanBcd(const BcdValue& value) {
    const size_t int_len = value.digits.size() - size_t(value.scale);
    std::string whole = value.digits.substr(0, int_len);
    std::string fraction = value.digits.substr(int_len);
    // When whole holds only zeros the search returns npos; the minimum turns that into its full
    // length, everything is erased, and the next line puts back a single "0".
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    const bool zero = whole == "0" && fraction.empty();
    return (value.negative && !zero ? "-" : "") + whole + (fraction.empty() ? "" : "," + fraction);
}

int64_t BcdScaled(const BcdValue& value) {
    const size_t int_len = value.digits.size() - size_t(value.scale);
    // Digits up to the fourth after the point, then the rounding digit.
    uint64_t scaled = 0;
    bool saturated = false;
    // Takes the whole part and four decimals, with zeros where digits are missing: "125" with
    // scale 1 gives 125000. For "1234567" with scale 5 it collects 123456, and the next digit, 7,
    // rounds that up to 123457.
    for (size_t i = 0; i < int_len + 4; ++i) {
        const int digit = i < value.digits.size() ? value.digits[i] - '0' : 0;
        // Tested before multiplying, so scaled cannot overflow. Once saturated is set, scaled
        // stays as it is and the result is one end of the range.
        if (scaled > (uint64_t(INT64_MAX) - digit) / 10) saturated = true;
        if (!saturated) scaled = scaled * 10 + uint64_t(digit);
    }
    if (!saturated && int_len + 4 < value.digits.size() && value.digits[int_len + 4] >= '5')
        ++scaled;
    if (saturated || scaled > uint64_t(INT64_MAX)) return value.negative ? INT64_MIN : INT64_MAX;
    return value.negative ? -int64_t(scaled) : int64_t(scaled);
}

std::optional<int32_t> ParseInteger(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    int base = 10;
    if (pos < text.size() && text[pos] == '$') {
        base = 16;
        ++pos;
    } else if (pos + 1 < text.size() && text[pos] == '0' && Upper(text[pos + 1]) == 'X') {
        base = 16;
        pos += 2;
    }
    if (pos == text.size()) return std::nullopt;
    uint64_t magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const char c = Upper(text[pos]);
        int digit;
        if (IsDigit(c))
            digit = c - '0';
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        magnitude = magnitude * uint64_t(base) + uint64_t(digit);
        // Checked after each digit, which keeps magnitude within 32 bits before the next
        // multiplication, so the 64-bit arithmetic cannot overflow however long the text is.
        if (magnitude > 0xFFFFFFFFull) return std::nullopt;
    }
    // Decimal text must fit a signed 32-bit number, with 2147483648 allowed only after a minus.
    // Hexadecimal text skips this check: "$FFFFFFFF" gives -1.
    if (base == 10 && magnitude > (negative ? 2147483648ull : 2147483647ull)) return std::nullopt;
    // Hexadecimal digits give the 32 bits as written, like the runtime library does.
    const auto bits = static_cast<uint32_t>(negative ? 0 - magnitude : magnitude);
    return static_cast<int32_t>(bits);
}

}  // namespace qb6::tables
