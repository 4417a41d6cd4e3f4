// Field shorthands, value factories, calendar numbers and the fixed encodings (PhysicalSize,
// BCD) of the table files.

#include <stdexcept>

#include "base/cp1252.h"
#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

namespace {

// Supplies the building blocks for describing and filling a table: field definitions, typed
// values, calendar arithmetic and the fixed-size encodings. The field shorthands all go through
// Make and add only what their type needs, such as decimals or a compression level. Values carry a
// kind and a payload but no field type, so text, BLOB data and decimal numbers share one byte form
// and get their meaning from the field they are stored in. Dates are day numbers counted from
// 0001-01-01, and date-times are milliseconds on the same scale.
FieldSpec Make(std::string name, uint8_t type, uint8_t sub_type = 0, uint16_t size = 0) {
    FieldSpec field;
    field.name = std::move(name);
    field.type = type;
    field.sub_type = sub_type;
    field.size = size;
    return field;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count as months of the year before, which puts the leap day at the end
    // of the counted year. 1970-01-01 thus becomes year 1969 here.
    y -= m <= 2;
    // Division rounds down for negative years too, so that yoe always lies in 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day within a year that starts on 1 March: 1 March gives 0, 1 January 306 and 29 February
    // 365.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 this is 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// Day number of 1970-01-01 (day 1 = 0001-01-01).
constexpr int64_t kUnixEpochDay = 719163;

}  // namespace

FieldSpec StringField(std::string name, uint16_t size) {
    return Make(std::move(name), kTypeString, 0, size);
}
FieldSpec FixedCharField(std::string name, uint16_t size) {
    return Make(std::move(name), kTypeString, kSubTypeFixedChar, size);
}
// 38 characters hold 32 hex digits, four hyphens and two braces.
FieldSpec GuidField(std::string name) {
    return Make(std::move(name), kTypeString, kSubTypeGuid, 38);
}
FieldSpec DateField(std::string name) {
    return Make(std::move(name), kTypeDate);
}
FieldSpec TimeField(std::string name) {
    return Make(std::move(name), kTypeTime);
}
FieldSpec DateTimeField(std::string name) {
    return Make(std::move(name), kTypeDateTime);
}
FieldSpec BooleanField(std::string name) {
    return Make(std::move(name), kTypeBoolean);
}
FieldSpec SmallIntField(std::string name) {
    return Make(std::move(name), kTypeSmallInt);
}
FieldSpec IntegerField(std::string name) {
    return Make(std::move(name), kTypeInteger);
}
FieldSpec AutoIncField(std::string name) {
    return Make(std::move(name), kTypeInteger, kSubTypeAutoInc);
}
FieldSpec WordField(std::string name) {
    return Make(std::move(name), kTypeWord);
}
FieldSpec LargeIntField(std::string name) {
    return Make(std::move(name), kTypeLargeInt);
}
FieldSpec FloatField(std::string name) {
    return Make(std::move(name), kTypeFloat);
}
FieldSpec CurrencyField(std::string name) {
    return Make(std::move(name), kTypeFloat, kSubTypeCurrency);
}
FieldSpec BcdField(std::string name, uint8_t decimals) {
    FieldSpec field = Make(std::move(name), kTypeBcd);
    field.decimals = decimals;
    return field;
}
FieldSpec BytesField(std::string name, uint16_t size) {
    return Make(std::move(name), kTypeBytes, 0, size);
}
FieldSpec VarBytesField(std::string name, uint16_t size) {
    return Make(std::move(name), kTypeVarBytes, 0, size);
}
FieldSpec BlobField(std::string name, uint8_t compression) {
    FieldSpec field = Make(std::move(name), kTypeBlob);
    field.compression = compression;
    return field;
}
FieldSpec MemoField(std::string name, uint8_t compression) {
    FieldSpec field = Make(std::move(name), kTypeBlob, kSubTypeMemo);
    field.compression = compression;
    return field;
}
FieldSpec GraphicField(std::string name, uint8_t compression) {
    FieldSpec field = Make(std::move(name), kTypeBlob, kSubTypeGraphic);
    field.compression = compression;
    return field;
}

Value Value::Int(int64_t v) {
    Value value;
    value.kind = Kind::Integer;
    value.integer = v;
    return value;
}

Value Value::Float(double v) {
    Value value;
    value.kind = Kind::Float;
    value.number = v;
    return value;
}

Value Value::Bool(bool v) {
    Value value;
    value.kind = Kind::Boolean;
    value.boolean = v;
    return value;
}

Value Value::Text(std::string cp1252) {
    Value value;
    value.kind = Kind::Bytes;
    value.bytes = std::move(cp1252);
    return value;
}

Value Value::Utf8Text(std::string_view utf8) {
    return Text(Utf8ToCp1252(utf8));
}

// Differs from Text only in the verbatim flag.
Value Value::VerbatimText(std::string cp1252) {
    Value value = Text(std::move(cp1252));
    value.verbatim = true;
    return value;
}

Value Value::Blob(std::string data) {
    return Text(std::move(data));
}

// The text is not checked here; a malformed number comes to light only when EncodeBcd parses it.
Value Value::Bcd(std::string decimal_text) {
    return Text(std::move(decimal_text));
}

Value Value::DateTime(double ms) {
    return Float(ms);
}

// Expects a valid date. A day past the end of its month simply counts on: 30 February 2021 gives
// the same number as 2 March 2021.
int32_t DayNumber(int year, int month, int day) {
    return static_cast<int32_t>(DaysFromCivil(year, month, day) + kUnixEpochDay);
}

int32_t TimeOfDayMs(int hour, int minute, int second, int ms) {
    return ((hour * 60 + minute) * 60 + second) * 1000 + ms;
}

// Computed in double because the result exceeds 32 bits after a few weeks; midnight of day 1 is
// 86400000.
double DateTimeMs(int32_t day_number, int32_t ms_of_day) {
    return static_cast<double>(day_number) * 86400000.0 + ms_of_day;
}

// Gives the bytes a field takes in a record. Strings need one byte more than their text, so size
// 40 gives 41, or 81 for a wide string. A BLOB field takes 8 bytes whatever the length of its
// value, and the byte types fall through to their declared size.
uint16_t PhysicalSize(const FieldSpec& field) {
    switch (field.type) {
        case kTypeString:
            return static_cast<uint16_t>(
                (field.sub_type == kSubTypeWide ? 2 * field.size : field.size) + 1);
        case kTypeDate:
        case kTypeInteger:
        case kTypeTime:
            return 4;
        case kTypeBlob:
        case kTypeFloat:
        case kTypeDateTime:
        case kTypeLargeInt:
            return 8;
        case kTypeBoolean:
        case kTypeSmallInt:
        case kTypeWord:
            return 2;
        case kTypeBcd:
            return 34;
        default:
            return field.size;
    }
}

// Packs decimal text into 34 bytes: digit count, sign and scale, then up to 64 digits, two to a
// byte. For "-12.5" with 2 decimals the digits are 1250 and the bytes begin 04 82 12 50.
std::array<uint8_t, 34> EncodeBcd(std::string_view text, uint8_t decimals) {
    const auto bad = [&] {
        return std::invalid_argument("not a decimal number: '" + std::string(text) + "'");
    };
    if (decimals > 63) throw std::invalid_argument("BCD scale above 63");
    bool negative = false;
    size_t pos = 0;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    std::string whole, fraction;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        whole += text[pos++];
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            fraction += text[pos++];
    }
    // Anything left over, as in "12a" or "1.2.3", is an error, and so is text without a digit such
    // as "-" or ".".
    if (pos != text.size() || (whole.empty() && fraction.empty())) throw bad();
    // Surplus decimals are refused, not rounded, even when they are zeros: "1.50" fails at scale
    // 1.
    if (fraction.size() > decimals) throw bad();
    fraction.resize(decimals, '0');
    // Leading zeros of the whole part are dropped so that they don't count as digits. Those of the
    // fraction stay: "0.05" at scale 2 gives the digits 05.
    whole.erase(0, whole.find_first_not_of('0') == std::string::npos
                       ? whole.size()
                       : whole.find_first_not_of('0'));
    const std::string digits = whole + fraction;
    if (digits.size() > 64) throw bad();

    std::array<uint8_t, 34> out{};
    const bool zero = digits.find_first_not_of('0') == std::string::npos;
    // Zero has a digit count of 0 and no sign, so "-0.00" and "0" give the same bytes at equal
    // scale.
    out[0] = zero ? 0 : static_cast<uint8_t>(digits.size());
    // The scale is at most 63 and so leaves the sign bit 0x80 free.
    out[1] = static_cast<uint8_t>(((negative && !zero) ? 0x80 : 0) | decimals);
    if (!zero) {
        for (size_t i = 0; i < digits.size(); ++i) {
            const auto digit = static_cast<uint8_t>(digits[i] - '0');
            // The first digit of each pair goes into the high half of the byte; with an odd count
            // the last low half stays 0.
            out[2 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? digit << 4 : digit);
        }
    }
    return out;
}

}  // namespace qb6::tablewriter
