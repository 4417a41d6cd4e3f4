// Value encodings of the physical record: a null flag (0 = null, writers write 1) followed by
// the value bytes, little-endian.

#include "tablewriter/record_encoder.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "base/little_endian.h"

namespace qb6::tablewriter {

namespace {

// Turns one value into the null flag and value bytes at its place in a record. EncodeFieldValue
// clears the slot, leaves it at that for null, and otherwise converts by the field's native type.
// The helpers check kind and range and report a mismatch through Misfit, which throws with the
// field's name. The flag becomes 1 only after the value bytes are written, so a rejected value
// never looks present. BLOB fields go through EncodeBlobReference instead, because the record
// holds just a pointer to their data.
[[noreturn]] void Misfit(const FieldSpec& field, const std::string& why) {
    throw std::invalid_argument("field '" + field.name + "': " + why);
}

// Both bounds are inclusive and tested on the full 64-bit value, before the caller narrows it.
// Thus 40000 in a small integer field throws instead of wrapping to -25536.
int64_t IntegerIn(const FieldSpec& field, const Value& value, int64_t low, int64_t high) {
    if (value.kind != Value::Kind::Integer) Misfit(field, "expects an integer value");
    if (value.integer < low || value.integer > high) Misfit(field, "integer out of range");
    return value.integer;
}

// Integers are accepted too; beyond 2^53 the conversion to double may round them.
double NumberOf(const FieldSpec& field, const Value& value) {
    if (value.kind == Value::Kind::Float) return value.number;
    if (value.kind == Value::Kind::Integer) return static_cast<double>(value.integer);
    Misfit(field, "expects a number");
}

// Windows-1252 case mapping of the letters that have a partner in the code page.
uint8_t ToUpper(uint8_t c) {
    // 0xF7 is the division sign, which has no upper-case partner. 0xDF (ß) lies outside the range
    // and stays as it is, while 0xE4 (ä) becomes 0xC4.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 0x10;
    if (c == 0xFF) return 0x9F;
    return c;
}

uint8_t ToLower(uint8_t c) {
    // Without the exception for 0xD7, the multiplication sign would turn into the division sign
    // 0xF7.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 0x10;
    if (c == 0x9F) return 0xFF;
    return c;
}

// The text as a writer stores it; an empty result means null.
std::string StoredText(const FieldSpec& field, const Value& value) {
    if (value.kind != Value::Kind::Bytes) Misfit(field, "expects text");
    std::string text = value.bytes;
    if (value.verbatim) return text;
    // For a text of blanks only, the search returns npos, and npos + 1 wraps to 0, so the whole
    // text is erased and ends up as null.
    if (field.sub_type != kSubTypeFixedChar) text.erase(text.find_last_not_of(' ') + 1);
    for (char& c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (field.char_case == 1) c = static_cast<char>(ToLower(byte));
        if (field.char_case == 2) c = static_cast<char>(ToUpper(byte));
    }
    return text;
}

}  // namespace

void EncodeFieldValue(const FieldSpec& field, const Value& value, std::span<uint8_t> slot) {
    const size_t size = PhysicalSize(field);
    if (slot.size() < size + 1) Misfit(field, "record slot too small");
    // Short texts and byte values rely on these zeros as their padding, and a null needs nothing
    // further.
    std::fill(slot.begin(), slot.begin() + static_cast<std::ptrdiff_t>(size + 1), 0);
    if (value.kind == Value::Kind::Null) return;
    uint8_t* v = slot.data() + 1;

    switch (field.type) {
        case kTypeString: {
            const std::string text = StoredText(field, value);
            if (text.empty() && !value.verbatim) return;  // an empty text is stored as null
            // At least one zero byte must remain behind the text: a physical size of 21 takes 20
            // bytes. An empty verbatim text passes here and is stored as flag 1 with zero bytes.
            if (text.size() > size - 1) Misfit(field, "text longer than the field");
            std::copy(text.begin(), text.end(), v);
            break;
        }
        case kTypeBoolean:
            if (value.kind == Value::Kind::Boolean) {
                EncodeFixed16(v, value.boolean ? 1 : 0);
            } else {
                EncodeFixed16(v, static_cast<uint16_t>(IntegerIn(field, value, 0, 65535)));
            }
            break;
        case kTypeSmallInt:
            // The cast keeps the two's complement bits, so -1 is stored as 0xFFFF.
            EncodeFixed16(v, static_cast<uint16_t>(IntegerIn(field, value, -32768, 32767)));
            break;
        case kTypeWord:
            EncodeFixed16(v, static_cast<uint16_t>(IntegerIn(field, value, 0, 65535)));
            break;
        case kTypeDate:
        case kTypeTime:
        case kTypeInteger:
            EncodeFixed32(v, static_cast<uint32_t>(IntegerIn(field, value,
                                                             std::numeric_limits<int32_t>::min(),
                                                             std::numeric_limits<int32_t>::max())));
            break;
        case kTypeLargeInt:
            EncodeFixed64(v, static_cast<uint64_t>(IntegerIn(field, value,
                                                             std::numeric_limits<int64_t>::min(),
                                                             std::numeric_limits<int64_t>::max())));
            break;
        case kTypeFloat:
        case kTypeDateTime:
            EncodeDouble(v, NumberOf(field, value));
            break;
        case kTypeBcd: {
            std::string text;
            if (value.kind == Value::Kind::Bytes) {
                text = value.bytes;
            } else if (value.kind == Value::Kind::Integer) {
                // Integers take the detour over text so that EncodeBcd does the scaling to the
                // field's decimals for both kinds.
                text = std::to_string(value.integer);
            } else {
                Misfit(field, "expects a decimal text or an integer");
            }
            const auto bcd = EncodeBcd(text, field.decimals);
            std::copy(bcd.begin(), bcd.end(), v);
            break;
        }
        case kTypeBlob:
            Misfit(field, "BLOB values are stored in the BLOB file");
        default:  // fixed and variable bytes, and codes without a known encoding
            if (value.kind != Value::Kind::Bytes) Misfit(field, "expects bytes");
            if (value.bytes.size() > size) Misfit(field, "more bytes than the field holds");
            std::copy(value.bytes.begin(), value.bytes.end(), v);
            break;
    }
    slot[0] = 1;
}

// The slot must have at least 9 bytes: flag, first block, sequence number. Block number 0 stands
// for "no data", and the reference then stays all zero.
void EncodeBlobReference(std::span<uint8_t> slot, int32_t first_block, int32_t sequence) {
    std::fill(slot.begin(), slot.begin() + 9, 0);
    if (first_block == 0) return;
    slot[0] = 1;
    EncodeFixed32(slot.data() + 1, static_cast<uint32_t>(first_block));
    EncodeFixed32(slot.data() + 5, static_cast<uint32_t>(sequence));
}

}  // namespace qb6::tablewriter
