/*
 * Orders whole records by an index key. The key comparison walks the parts of the key and passes
 * table fields on to the field comparison, which decodes by type and sends text either to a plain
 * byte comparison or to the collation. The results are -1, 0 or 1, and nothing is kept between
 * calls. Equal keys give 0, so a caller that needs a definite order must break ties itself, as
 * Find in locate.cpp does with the RecordID.
 */
#include "tables/key_compare.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/little_endian.h"
#include "tables/data_file.h"
#include "tables/value_text.h"

namespace qb6::tables {

namespace {

// Compares without subtracting, so that values at opposite ends of an integer range cannot
// overflow.
template <typename T>
int Compare(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Two NaNs are equal; NaN against 5 compares true with false and gives 1.
int CompareDoubles(double a, double b) {
    // NaN sorts after every number, so that the order stays total for std::sort.
    if (std::isnan(a) || std::isnan(b)) return Compare(std::isnan(a), std::isnan(b));
    return Compare(a, b);
}

// The view points into the record and copies nothing, so it must not outlive the record's buffer.
// A text without a terminator runs to physical_size - 1.
std::string_view TextOf(const FieldDef& def, const uint8_t* value) {
    const auto* chars = reinterpret_cast<const char*>(value);
    const size_t capacity = def.physical_size > 0 ? def.physical_size - 1u : 0;
    const void* end = std::memchr(chars, 0, capacity);
    return {chars, end ? size_t(static_cast<const char*>(end) - chars) : capacity};
}

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(AnsiUpper(static_cast<uint8_t>(c)));
    return out;
}

// memcmp takes the bytes as unsigned, so characters from 0x80 on sort behind ASCII. If one text
// begins with the other, the shorter comes first: "ab" before "abc".
int CompareBytes(std::string_view a, std::string_view b) {
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return Compare(a.size(), b.size());
}

// Primary weight of a character at the collation's first level: 0x100 + byte for punctuation
// and symbols, 0x200 + digit, 0x300 + letter; a letter with accent counts as its base
// letters. The third level holds the case: lower before upper.
void Weigh(uint8_t c, std::vector<uint16_t>& primary, std::vector<uint8_t>& tertiary) {
    // Indexed by the character minus 0xC0. The two empty entries belong to the signs 0xD7 and
    // 0xF7, which the branch below keeps out.
    static const char* const kHigh[64] = {
        // 0xC0 … 0xFF
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",
        "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};
    const char* letters = nullptr;
    // Zero-filled, so the one letter put in front is already a terminated string for the loop
    // below.
    char single[2] = {};
    bool upper = false;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        upper = c <= 'Z';
        single[0] = static_cast<char>(upper ? c + 32 : c);
        letters = single;
    } else if (c >= 0xC0 && c != 0xD7 && c != 0xF7) {
        letters = kHigh[c - 0xC0];
        // 0xDE is the last capital of this block; 0xDF (ß) counts as lower case and is weighed as
        // two s.
        upper = c < 0xDF;
    } else if (c == 0x8A || c == 0x9A) {
        letters = "s";
        upper = c == 0x8A;
    } else if (c == 0x8C || c == 0x9C) {
        letters = "oe";
        upper = c == 0x8C;
    } else if (c == 0x8E || c == 0x9E) {
        letters = "z";
        upper = c == 0x8E;
    } else if (c == 0x9F) {
        letters = "y";
        upper = true;
    }
    // One character may add several weights: 0xC6 (Æ) adds 0x300 and 0x304, with an upper-case
    // mark for each, so both lists keep the same length.
    if (letters) {
        for (const char* l = letters; *l; ++l) {
            primary.push_back(static_cast<uint16_t>(0x300 + (*l - 'a')));
            tertiary.push_back(upper ? 1 : 0);
        }
    } else if (c >= '0' && c <= '9') {
        primary.push_back(static_cast<uint16_t>(0x200 + (c - '0')));
        tertiary.push_back(0);
    } else {
        // The highest possible result is 0x1FF, so symbols stay below the digits, which start at
        // 0x200.
        primary.push_back(static_cast<uint16_t>(0x100 + c));
        tertiary.push_back(0);
    }
}

}  // namespace

uint8_t AnsiUpper(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
    // 0xF7 is the division sign and stays as it is, and so does ß at 0xDF, which lies below the
    // range.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<uint8_t>(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<uint8_t>(c - 16);
    // The capital of ÿ lies outside the regular distance of 32, at 0x9F.
    if (c == 0xFF) return 0x9F;
    return c;
}

int CollateTexts(std::string_view a, std::string_view b) {
    std::vector<uint16_t> pa, pb;
    std::vector<uint8_t> ta, tb;
    for (const char c : a)
        Weigh(static_cast<uint8_t>(c), pa, ta);
    for (const char c : b)
        Weigh(static_cast<uint8_t>(c), pb, tb);
    // Case is looked at only if all primary weights agree. There is no level for accents, so "é"
    // and "e" compare as equal.
    if (pa != pb)
        return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end()) ? -1 : 1;
    // The marks are compared from the left with lower as 0: "ab" comes before "Ab".
    if (ta != tb) return ta < tb ? -1 : 1;
    return 0;
}

// Takes whole records and finds the cell through the field's offset. Both records must use the
// layout that def describes.
int CompareFieldValues(const FieldDef& def, const uint8_t* a, const uint8_t* b,
                       bool case_insensitive, uint32_t locale_id) {
    const bool a_null = a[def.offset] == 0;
    const bool b_null = b[def.offset] == 0;
    // A null compares as false and so comes first: null against a value gives -1, two nulls give
    // 0, and the bytes behind a null flag are not read.
    if (a_null || b_null) return Compare(!a_null, !b_null);
    const uint8_t* x = a + def.offset + 1;
    const uint8_t* y = b + def.offset + 1;
    switch (def.data_type) {
        case kTypeInteger:
        case kTypeDate:
        case kTypeTime:
            return Compare(static_cast<int32_t>(DecodeFixed32(x)),
                           static_cast<int32_t>(DecodeFixed32(y)));
        case kTypeSmallint:
            return Compare(static_cast<int16_t>(DecodeFixed16(x)),
                           static_cast<int16_t>(DecodeFixed16(y)));
        case kTypeWord:
        case kTypeBoolean:
            // Booleans are ordered by their stored number, so 1 and 2 differ here although both
            // mean true; Find compares them by truth instead.
            return Compare(DecodeFixed16(x), DecodeFixed16(y));
        case kTypeLargeint:
            return Compare(static_cast<int64_t>(DecodeFixed64(x)),
                           static_cast<int64_t>(DecodeFixed64(y)));
        case kTypeFloat:
        case kTypeDateTime:
            return CompareDoubles(DecodeDouble(x), DecodeDouble(y));
        case kTypeBcd:
            return Compare(BcdScaled(DecodeBcd(x)), BcdScaled(DecodeBcd(y)));
        case kTypeString: {
            std::string_view s = TextOf(def, x);
            std::string_view t = TextOf(def, y);
            // Declared outside the if because s and t point into these strings until the
            // comparison below.
            std::string su, tu;
            if (case_insensitive) {
                su = Upper(s);
                tu = Upper(t);
                s = su;
                t = tu;
            }
            return locale_id == 0 ? CompareBytes(s, t) : CollateTexts(s, t);
        }
        // Byte fields are compared over their full physical size, which for variable bytes
        // includes the length prefix and the unused tail.
        default: {
            const int c = std::memcmp(x, y, def.physical_size);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
}

// The first part that differs decides. RecordID and RecordHash are read from the record itself and
// must be handled before part.def is used, as it is null for them.
int CompareKeys(const KeyOrder& order, const uint8_t* a, const uint8_t* b) {
    for (const KeyPart& part : order.parts) {
        int c;
        if (part.field_no == kKeyRecordId) {
            c = Compare(RecordIdOf(a), RecordIdOf(b));
        } else if (part.field_no == kKeyRecordHash) {
            const int m = std::memcmp(a + record_layout::kHash, b + record_layout::kHash,
                                      record_layout::kHashSize);
            c = m < 0 ? -1 : (m > 0 ? 1 : 0);
        } else {
            c = CompareFieldValues(*part.def, a, b, order.case_insensitive, order.locale_id);
        }
        // Reversing applies to nulls too, so they come last in a descending field.
        if (part.descending) c = -c;
        if (c != 0) return c;
    }
    return 0;
}

}  // namespace qb6::tables
