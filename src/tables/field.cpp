// The dataset layer's view of a field of the current record: null flag, typed accessors and
// their German text forms and conversion errors.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/datetime.h"
#include "base/little_endian.h"
#include "tables/table.h"
#include "tables/table_impl.h"
#include "tables/value_text.h"

namespace qb6::tables {

namespace {

// Being noreturn, this may end a switch case in the accessors below that has no return of its own.
[[noreturn]] void AccessError(const FieldDef& def, const char* type) {
    throw DatasetError("Feld '" + def.name + "' kann nicht als Typ " + type +
                       " angesprochen werden");
}

// The message joins both numbers with a point: day 0 with 0 ms reads '0.0'.
[[noreturn]] void TimestampError(int64_t day, int64_t ms) {
    throw DatasetError("'" + std::to_string(day) + "." + std::to_string(ms) +
                       "' ist kein gültiger Zeitstempel");
}

// The last byte of physical_size is kept for the terminator, so with physical_size 21 at most 20
// characters are read. A text that fills the field has no zero in that range and is taken at full
// capacity.
std::string Text(const FieldDef& def, const uint8_t* value) {
    const auto* chars = reinterpret_cast<const char*>(value);
    const size_t capacity = def.physical_size > 0 ? def.physical_size - 1u : 0;
    const void* end = std::memchr(chars, 0, capacity);
    return std::string(chars, end ? size_t(static_cast<const char*>(end) - chars) : capacity);
}

// The date-time number of a date, time or timestamp value; the dataset layer refuses days
// before 1 January of year 1 (and this reader those after 9999).
double DateTimeOf(const FieldDef& def, const uint8_t* value) {
    switch (def.data_type) {
        case kTypeDate: {
            // The stored 32 bits are read as signed, so a negative day fails the lower bound
            // instead of turning into a huge positive one.
            const int64_t day = static_cast<int32_t>(DecodeFixed32(value));
            if (day < 1 || day > kLastDayNumber) TimestampError(day, 0);
            return DateTimeFromParts(day, 0);
        }
        case kTypeTime: {
            const int64_t ms = static_cast<int32_t>(DecodeFixed32(value));
            // A time has no day of its own: both the result and the message use the day number of
            // date-time zero. Valid values run from 0 to kMsPerDay - 1.
            if (ms < 0 || ms >= kMsPerDay) TimestampError(kDayNumberOfDateTimeZero, ms);
            return DateTimeFromParts(kDayNumberOfDateTimeZero, ms);
        }
        // A timestamp is one double that counts milliseconds, day * kMsPerDay + time. With
        // 86400000 ms per day, 172800500 splits into day 2 and 500 ms.
        default: {
            const double stamp = DecodeDouble(value);
            // NaN and infinity get day 0 here, so they never reach a cast to an integer, which
            // would be undefined for them.
            const double days = std::isfinite(stamp) ? std::trunc(stamp / double(kMsPerDay)) : 0;
            if (!std::isfinite(stamp) || days < 1 || days > double(kLastDayNumber)) {
                // Far-off values saturate in the message instead of overflowing.
                const double rest = std::isfinite(stamp) ? stamp - days * double(kMsPerDay) : 0;
                // A double outside the int64 range must not be cast; 9e18 lies just inside that
                // range.
                TimestampError(static_cast<int64_t>(std::clamp(days, -9e18, 9e18)),
                               static_cast<int64_t>(std::clamp(rest, -9e18, 9e18)));
            }
            const auto day = static_cast<int64_t>(days);
            // The day is at least 1 here, so the rest is not negative; a fraction of a millisecond
            // is cut off.
            return DateTimeFromParts(day, static_cast<int64_t>(stamp - days * double(kMsPerDay)));
        }
    }
}

std::string VarBytes(const FieldDef& def, const uint8_t* value) {
    // The first two bytes hold the length in use, as the dataset layer keeps variable bytes.
    if (def.physical_size < 2) return {};
    // The stored length is capped by the room behind the prefix: with physical_size 12, a stored
    // length of 500 still yields 10 bytes.
    const size_t used = std::min<size_t>(DecodeFixed16(value), def.physical_size - 2u);
    return std::string(reinterpret_cast<const char*>(value) + 2, used);
}

}  // namespace

// Having no current record counts as null, so AsInteger and AsDateTime return 0 then and do not
// touch the record pointer.
bool Field::IsNull() const {
    const uint8_t* record = table_->CurrentRecord();
    if (!record) return true;
    // A BLOB cell is null only if both its flag byte and the 32-bit number behind it are 0; for
    // the other types the flag alone decides.
    if (def_->data_type == kTypeBlob)
        return record[def_->offset] == 0 && DecodeFixed32(record + def_->offset + 1) == 0;
    return record[def_->offset] == 0;
}

std::string Field::AsString() const {
    // BLOBs leave before the null test, so BlobValue is also called for a null cell or without a
    // current record.
    if (def_->data_type == kTypeBlob) return table_->BlobValue(*def_);
    if (IsNull()) return {};
    // The value starts one byte behind the null flag. This must follow IsNull, because
    // CurrentRecord may return null.
    const uint8_t* value = table_->CurrentRecord() + def_->offset + 1;
    switch (def_->data_type) {
        case kTypeString:
            return Text(*def_, value);
        case kTypeSmallint:
            // The cast restores the sign: the bytes FF FF give "-1" here and "65535" in the Word
            // case.
            return std::to_string(static_cast<int16_t>(DecodeFixed16(value)));
        case kTypeInteger:
            return std::to_string(static_cast<int32_t>(DecodeFixed32(value)));
        case kTypeWord:
            return std::to_string(DecodeFixed16(value));
        case kTypeLargeint:
            return std::to_string(static_cast<int64_t>(DecodeFixed64(value)));
        case kTypeBoolean:
            return DecodeFixed16(value) != 0 ? "Wahr" : "Falsch";
        case kTypeFloat:
            return FormatGermanFloat(DecodeDouble(value));
        case kTypeBcd:
            return FormatGermanBcd(DecodeBcd(value));
        case kTypeDate:
            return FormatGermanDate(DateTimeOf(*def_, value));
        case kTypeTime:
            return FormatGermanTime(DateTimeOf(*def_, value));
        case kTypeDateTime:
            return FormatGermanDateTime(DateTimeOf(*def_, value));
        case kTypeBytes:
            // Raw bytes are returned at the field's defined size, zeros included, so the result
            // can contain embedded zero characters.
            return std::string(reinterpret_cast<const char*>(value), def_->size);
        case kTypeVarBytes:
            return VarBytes(*def_, value);
        // A type without a text form yields an empty string, whereas AsInteger and AsDateTime
        // raise an error in their default case.
        default:
            return {};
    }
}

// Null reads as 0, so a caller that must tell null from a stored 0 has to ask IsNull first.
int32_t Field::AsInteger() const {
    if (IsNull()) return 0;
    const uint8_t* value = table_->CurrentRecord() + def_->offset + 1;
    switch (def_->data_type) {
        case kTypeString: {
            const std::string text = Text(*def_, value);
            const auto number = ParseInteger(text);
            if (!number) throw DatasetError("'" + text + "' ist kein gültiger Integerwert");
            return *number;
        }
        case kTypeSmallint:
            return static_cast<int16_t>(DecodeFixed16(value));
        case kTypeInteger:
            return static_cast<int32_t>(DecodeFixed32(value));
        case kTypeWord:
            return DecodeFixed16(value);
        case kTypeLargeint:
            // Only the low 32 bits are kept, with no range error: 4294967297 reads as 1.
            return static_cast<int32_t>(static_cast<uint32_t>(DecodeFixed64(value)));
        case kTypeFloat:
        case kTypeBcd: {
            // BCD values come as whole ten-thousandths: 25000 stands for 2.5, which then rounds to
            // 2, while 35000 gives 3.5 and rounds to 4.
            const double number = def_->data_type == kTypeFloat
                                      ? DecodeDouble(value)
                                      : double(BcdScaled(DecodeBcd(value))) / 10000.0;
            // Halves go to the even neighbour, as the default rounding mode does.
            const double rounded = std::nearbyint(number);
            // The condition is written as a negated range so that NaN, for which both comparisons
            // are false, is refused as well. The cast below is then defined.
            if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
                throw DatasetError("'" + AsString() + "' ist kein gültiger Integerwert");
            return static_cast<int32_t>(rounded);
        }
        default:
            AccessError(*def_, "Integer");
    }
}

// As in AsInteger, null gives 0. Text is parsed in the German form; the three date and time types
// share DateTimeOf and its range errors.
double Field::AsDateTime() const {
    if (IsNull()) return 0;
    const uint8_t* value = table_->CurrentRecord() + def_->offset + 1;
    switch (def_->data_type) {
        case kTypeString: {
            const std::string text = Text(*def_, value);
            const auto date_time = ParseGermanDateTime(text);
            if (!date_time)
                throw DatasetError("'" + text + "' ist keine gültige Datums- und Uhrzeitangabe");
            return *date_time;
        }
        case kTypeDate:
        case kTypeTime:
        case kTypeDateTime:
            return DateTimeOf(*def_, value);
        default:
            AccessError(*def_, "DateTime");
    }
}

}  // namespace qb6::tables
