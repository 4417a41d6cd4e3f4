// Locate: the search for the first record whose fields equal given values, through an index
// whose leading key fields are the searched ones, else by scanning the active order.

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/datetime.h"
#include "base/little_endian.h"
#include "tables/data_file.h"
#include "tables/table.h"
#include "tables/table_impl.h"
#include "tables/value_text.h"

namespace qb6::tables {

namespace {

constexpr size_t kMaxLocateFields = 128;

[[noreturn]] void AccessError(const FieldDef& def, const char* type) {
    throw DatasetError("Feld '" + def.name + "' kann nicht als Typ " + type +
                       " angesprochen werden");
}

// Null must be handled before the call: std::get throws for a value that is not a bool by this
// point.
std::string TextOfValue(const LocateValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value)) return FormatGermanFloat(*d);
    return std::get<bool>(value) ? "T" : "F";
}

// The value as a whole number; nullopt when it has none (a text that is no integer raises).
std::optional<int64_t> IntegerOfValue(const FieldDef& def, const LocateValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return *i;
    if (const auto* d = std::get_if<double>(&value)) {
        // Halves go to the even neighbour in the default rounding mode: 2.5 becomes 2 and 3.5
        // becomes 4.
        const double rounded = std::nearbyint(*d);
        // The limit lies just below 2^63, about 9.223e18, so the cast is defined; NaN and infinity
        // fail the test as well.
        if (!(std::fabs(rounded) < 9.2e18)) return std::nullopt;
        return static_cast<int64_t>(rounded);
    }
    if (const auto* s = std::get_if<std::string>(&value)) {
        const auto number = ParseInteger(*s);
        if (!number) throw DatasetError("'" + *s + "' ist kein gültiger Integerwert");
        return *number;
    }
    // With null handled by the caller, only a bool is left here.
    AccessError(def, "Boolean");
}

double FloatOfValue(const FieldDef& def, const LocateValue& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) return double(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* s = std::get_if<std::string>(&value)) {
        // Works on a copy, so that the error message shows the text as it was given. "3,5" is
        // parsed as "3.5".
        std::string text = *s;
        for (char& c : text)
            if (c == ',') c = '.';
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        // The whole text must be used up, so "12 kg" is refused. An empty text needs its own test,
        // because end then already points at the terminator.
        if (text.empty() || *end != '\0')
            throw DatasetError("'" + *s + "' ist kein gültiger Gleitkommawert");
        return number;
    }
    AccessError(def, "Boolean");
}

double DateTimeOfValue(const FieldDef& def, const LocateValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        const auto date_time = ParseGermanDateTime(*s);
        if (!date_time)
            throw DatasetError("'" + *s + "' ist keine gültige Datums- und Uhrzeitangabe");
        return *date_time;
    }
    // A number is taken as a date-time number as it stands; a bool raises the error in
    // FloatOfValue.
    return FloatOfValue(def, value);
}

// Writes a 34-byte BCD value from whole ten-thousandths: the digit count, a byte with sign and
// scale 4, then two digits per byte, high half first. 12.5 arrives as 125000 and becomes 06 04 12
// 50 00, followed by zeros.
void EncodeBcdScaled(int64_t scaled, uint8_t* out) {
    std::memset(out, 0, 34);
    const bool negative = scaled < 0;
    // Negated as unsigned, because the smallest int64 has no positive counterpart.
    uint64_t magnitude = negative ? 0 - uint64_t(scaled) : uint64_t(scaled);
    std::string digits = std::to_string(magnitude);
    out[0] = static_cast<uint8_t>(digits.size());
    out[1] = static_cast<uint8_t>((negative ? 0x80 : 0) | 4);
    // The digits are merged with |=, which relies on the buffer having been zeroed above.
    for (size_t i = 0; i < digits.size(); ++i)
        out[2 + i / 2] |= static_cast<uint8_t>((digits[i] - '0') << (i % 2 == 0 ? 4 : 0));
}

bool InRange(int64_t v, int64_t lo, int64_t hi) {
    return v >= lo && v <= hi;
}

}  // namespace

// Turns a search value into the field's cell as a record stores it, so that Find can compare
// record with record. False means that the field cannot hold the value and nothing can match; a
// value that cannot be converted at all raises a DatasetError. Only this field's flag and value
// bytes are written.
bool EncodeLocateValue(const FieldDef& def, const LocateValue& value, uint8_t* record) {
    uint8_t* flag = record + def.offset;
    uint8_t* out = flag + 1;
    // Clearing the cell ends and pads shorter values with zeros and leaves a complete null cell
    // for the early return.
    std::memset(flag, 0, def.physical_size + 1u);
    // A null value keeps flag 0 and then finds records whose field is null, since two nulls
    // compare as equal.
    if (std::holds_alternative<std::monostate>(value)) return true;
    *flag = 1;
    switch (def.data_type) {
        case kTypeString: {
            const std::string text = TextOfValue(value);
            // Longer text is cut so that the terminator stays: with physical_size 21, a search
            // text of 25 characters looks for its first 20.
            std::memcpy(out, text.data(), std::min<size_t>(text.size(), def.physical_size - 1u));
            return true;
        }
        case kTypeBytes:
        case kTypeVarBytes: {
            const std::string bytes = TextOfValue(value);
            if (def.data_type == kTypeBytes) {
                std::memcpy(out, bytes.data(), std::min<size_t>(bytes.size(), def.size));
            } else if (def.size >= 2) {
                // Same layout as VarBytes reads in field.cpp: a two-byte length, then the bytes. A
                // size of 12 leaves room for 10.
                const size_t used = std::min<size_t>(bytes.size(), def.size - 2u);
                EncodeFixed16(out, static_cast<uint16_t>(used));
                std::memcpy(out + 2, bytes.data(), used);
            }
            return true;
        }
        case kTypeBoolean: {
            bool truth;
            if (const auto* b = std::get_if<bool>(&value)) {
                truth = *b;
            } else if (const auto* s = std::get_if<std::string>(&value)) {
                std::string upper;
                for (char c : *s)
                    upper += char(c >= 'a' && c <= 'z' ? c - 32 : c);
                // Only the words that mean true or false are accepted, in either language and any
                // case. Numbers are refused, even 0 and 1.
                if (upper == "WAHR" || upper == "TRUE")
                    truth = true;
                else if (upper == "FALSCH" || upper == "FALSE")
                    truth = false;
                else
                    AccessError(def, "String");
            } else {
                AccessError(def, std::holds_alternative<double>(value) ? "Float" : "Integer");
            }
            EncodeFixed16(out, truth ? 1 : 0);
            return true;
        }
        case kTypeSmallint:
        case kTypeInteger:
        case kTypeWord:
        case kTypeLargeint: {
            const auto number = IntegerOfValue(def, value);
            if (!number) return false;
            // The range is tested before narrowing; otherwise 40000 would wrap to -25536 in a
            // Smallint field and find the wrong records.
            if (def.data_type == kTypeSmallint) {
                if (!InRange(*number, INT16_MIN, INT16_MAX)) return false;
                EncodeFixed16(out, static_cast<uint16_t>(*number));
            } else if (def.data_type == kTypeWord) {
                if (!InRange(*number, 0, UINT16_MAX)) return false;
                EncodeFixed16(out, static_cast<uint16_t>(*number));
            } else if (def.data_type == kTypeInteger) {
                if (!InRange(*number, INT32_MIN, INT32_MAX)) return false;
                EncodeFixed32(out, static_cast<uint32_t>(*number));
            } else {
                EncodeFixed64(out, static_cast<uint64_t>(*number));
            }
            return true;
        }
        case kTypeFloat:
            EncodeDouble(out, FloatOfValue(def, value));
            return true;
        case kTypeBcd: {
            const double number = FloatOfValue(def, value);
            // Times 10000 this limit becomes 9.2e18, which still fits an int64; NaN is refused
            // too. The value is rounded to four decimals, so 1.23456 is searched as 1.2346.
            if (!(std::fabs(number) < 9.2e14)) return false;
            EncodeBcdScaled(std::llround(number * 10000.0), out);
            return true;
        }
        case kTypeDate:
        case kTypeTime:
        case kTypeDateTime: {
            const double date_time = DateTimeOfValue(def, value);
            // Tested before the split, so that only representable numbers are taken apart into day
            // and milliseconds.
            if (!IsRepresentableDateTime(date_time)) return false;
            int64_t day, ms;
            SplitDateTime(date_time, day, ms);
            // A date field drops the time of the search value and a time field drops its day; a
            // timestamp joins both into one count of milliseconds.
            if (def.data_type == kTypeDate)
                EncodeFixed32(out, static_cast<uint32_t>(day));
            else if (def.data_type == kTypeTime)
                EncodeFixed32(out, static_cast<uint32_t>(ms));
            else
                EncodeDouble(out, double(day) * double(kMsPerDay) + double(ms));
            return true;
        }
        default:
            AccessError(def, "Variant");
    }
}

// Returns a position in order_, not a record number. The probe is laid out like a record, with
// only the cells of the searched fields filled in, and options must be the ones the caller wants
// for both index choice and comparison.
std::optional<size_t> TableImpl::Find(const std::vector<const FieldDef*>& fields,
                                      const std::vector<uint8_t>& probe,
                                      LocateOptions options) const {
    // Case sensitivity matters for the choice of an index only if a string is among the searched
    // fields.
    bool has_string = false;
    for (const FieldDef* f : fields)
        has_string |= f->data_type == kTypeString;

    // An index whose leading key fields are the searched fields, in the same order.
    const IndexDef* index = nullptr;
    // The first fitting index wins, and the primary one stands at the front, so it is preferred.
    for (const IndexDef& candidate : index_defs_) {
        if (candidate.fields.size() < fields.size()) continue;
        bool leading = true;
        for (size_t i = 0; i < fields.size() && leading; ++i)
            leading = candidate.fields[i].field_no == fields[i]->field_no;
        // An index on fields 5, 2, 9 serves a search for 5, 2 but not one for 2, 5. With a string
        // among them, its case setting must also agree with the option.
        if (leading && (!has_string || candidate.case_insensitive == options.case_insensitive)) {
            index = &candidate;
            break;
        }
    }
    // Without an index, text is compared byte by byte. With one, the table's locale applies, so
    // under a linguistic collation "é" can match "e".
    const uint32_t locale = index ? header_.locale_id : 0;
    const auto matches = [&](const uint8_t* record) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const FieldDef& def = *fields[i];
            // Partial matching applies to the last searched field only, and only if it is a string
            // and the search value is not null.
            const bool partial = options.partial_key && i + 1 == fields.size() &&
                                 def.data_type == kTypeString && probe[def.offset] != 0;
            // Both cells must hold a value here; if either is null, the general comparison below
            // decides.
            if (def.data_type == kTypeBoolean && record[def.offset] && probe[def.offset]) {
                // Any non-zero number is true.
                if ((DecodeFixed16(record + def.offset + 1) != 0) !=
                    (DecodeFixed16(probe.data() + def.offset + 1) != 0))
                    return false;
            } else if (partial) {
                // Without this, an empty search text would also match null fields, as its prefix
                // length is 0.
                if (record[def.offset] == 0) return false;
                const auto* a = reinterpret_cast<const char*>(record + def.offset + 1);
                const auto* b = reinterpret_cast<const char*>(probe.data() + def.offset + 1);
                // The search text only has to be the beginning of the field: "Ber" matches
                // "Berlin". The prefix is compared byte by byte even if the index has a linguistic
                // collation, so accents count here.
                const size_t n = strnlen(b, def.physical_size - 1u);
                if (strnlen(a, def.physical_size - 1u) < n) return false;
                for (size_t k = 0; k < n; ++k) {
                    uint8_t x = static_cast<uint8_t>(a[k]), y = static_cast<uint8_t>(b[k]);
                    if (options.case_insensitive) x = AnsiUpper(x), y = AnsiUpper(y);
                    if (x != y) return false;
                }
            } else if (CompareFieldValues(def, record, probe.data(), options.case_insensitive,
                                          locale) != 0) {
                return false;
            }
        }
        return true;
    };

    std::optional<size_t> found;
    if (index && index != &index_defs_.front()) {
        // First in that index's order: the smallest matching record by its key and RecordID.
        const KeyOrder key = OrderOf(*index);
        // The scan follows the active order, which need not be that of the chosen index, so it
        // cannot stop at the first match. It keeps the position of the best match so far and
        // replaces it when a later one sorts lower.
        for (size_t p = 0; p < order_.size(); ++p) {
            const uint8_t* record = Record(order_[p]);
            if (!matches(record)) continue;
            if (!found) {
                found = p;
                continue;
            }
            const uint8_t* best = Record(order_[*found]);
            int c = CompareKeys(key, record, best);
            // With equal keys the lower RecordID wins: of the records 12 and 7, number 7 is found.
            if (c == 0) c = RecordIdOf(record) < RecordIdOf(best) ? -1 : 1;
            if (c < 0) found = p;
        }
        return found;
    }
    // The primary index is the active order: its first match is the scan's first match.
    for (size_t p = 0; p < order_.size(); ++p)
        if (matches(Record(order_[p]))) return p;
    return std::nullopt;
}

// Moves the table to the first match and returns true. On false or an exception the position and
// the bof and eof flags stay as they were, because they are set only after a successful search.
bool Table::Locate(std::string_view field_names, const std::vector<LocateValue>& values,
                   LocateOptions options) {
    TableImpl& t = *impl_;
    std::vector<const FieldDef*> fields;
    size_t start = 0;
    // After the last name start becomes size + 1, which ends the loop. An empty list runs through
    // once with an empty name and is refused below.
    while (start <= field_names.size()) {
        size_t end = field_names.find(';', start);
        if (end == std::string_view::npos) end = field_names.size();
        std::string_view name = field_names.substr(start, end - start);
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        // Empty names are skipped, so "A; ;B" gives two fields, and the values must be counted
        // accordingly.
        if (!name.empty()) fields.push_back(&FieldByName(name).Def());
        start = end + 1;
    }
    if (fields.empty()) throw DatasetError(t.Prefixed("No fields specified for locate"));
    if (fields.size() > kMaxLocateFields)
        throw DatasetError(t.Prefixed("Too many fields for locate"));
    for (const FieldDef* f : fields)
        if (f->data_type == kTypeBlob)
            throw DatasetError(
                t.Prefixed("Blob field '" + f->name + "' not allowed in locate or lookup"));
    // This has to precede the encoding loop, which reads values by the index of the field.
    if (values.size() != fields.size())
        throw DatasetError(t.Prefixed("Die Anzahl der Suchwerte passt nicht zu den Feldern"));

    // A zeroed buffer of full record size lets the field offsets be used on the probe just as on a
    // stored record.
    std::vector<uint8_t> probe(t.header_.record_size);
    // A value outside the field's range ends the search as not found, without an error.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!EncodeLocateValue(*fields[i], values[i], probe.data())) return false;

    const auto found = t.Find(fields, probe, options);
    if (!found) return false;
    t.pos_ = *found;
    t.bof_ = false;
    t.eof_ = false;
    return true;
}

}  // namespace qb6::tables
