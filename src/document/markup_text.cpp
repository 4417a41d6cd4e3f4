/*
 * Turns markup text into UTF-8 in one forward pass. DecodeAttributeValue tries DecodeEscape at
 * each "&" and hands the resulting code to AppendCode; other characters go through as stored
 * bytes. Codes 0x80 to 0xFF, from either route, end in the same lookup table, so an escape and a
 * raw byte of equal value give the same text.
 */
#include "document/markup_text.h"

#include <array>

#include "base/cp1252.h"

namespace qb6::doc {
namespace {

struct NamedEscape {
    std::string_view name;
    uint32_t code;
};

// "nsp" is the tag form's own name of the byte A0 in attribute values.
constexpr std::array<NamedEscape, 9> kNamedEscapes = {{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
    {"nbsp", 0xA0},
    {"nsp", 0xA0},
    {"pound", 0xA3},
    {"shy", 0xAD},
}};

// The UTF-8 forms of the bytes 0x80..0xFF, made once from the Windows-1252 table.
const std::array<std::string, 128>& HighBytes() {
    // Built on the first call; the returned reference stays valid for later calls.
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> result;
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char c = static_cast<char>(byte);
            result[byte - 0x80] = qb6::Cp1252ToUtf8(std::string_view(&c, 1));
        }
        return result;
    }();
    return table;
}

// Longest numeric escape accepted: "&#x10FFFF;" needs 6 digits, 8 leaves room for zeros.
constexpr size_t kMaxEscapeDigits = 8;

}  // namespace

std::optional<uint32_t> DecodeEscape(std::string_view text, size_t& pos) {
    std::string_view rest = text.substr(pos + 1);
    if (rest.starts_with('#')) {
        const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
        size_t i = hex ? 2 : 1;
        uint32_t code = 0;
        size_t digits = 0;
        // The loop may take a ninth digit, which only serves to reject the escape below. Eight
        // hexadecimal digits just fit in 32 bits, so an accepted code has not wrapped.
        for (; i < rest.size() && digits <= kMaxEscapeDigits; ++i, ++digits) {
            const char c = rest[i];
            int value;
            if (c >= '0' && c <= '9') {
                value = c - '0';
            } else if (hex && c >= 'a' && c <= 'f') {
                value = c - 'a' + 10;
            } else if (hex && c >= 'A' && c <= 'F') {
                value = c - 'A' + 10;
            } else {
                break;
            }
            code = code * (hex ? 16u : 10u) + static_cast<uint32_t>(value);
        }
        if (digits == 0 || digits > kMaxEscapeDigits || i >= rest.size() || rest[i] != ';') {
            return std::nullopt;
        }
        // `i` is the index of ";" in `rest`, which starts after the "&". For "&#228;" it is 4, so
        // `pos` moves by 6.
        pos += 1 + i + 1;
        return code;
    }
    for (const auto& named : kNamedEscapes) {
        // Names match with case, and the size test keeps the look at ";" within `rest`.
        if (rest.size() > named.name.size() && rest.starts_with(named.name) &&
            rest[named.name.size()] == ';') {
            pos += 1 + named.name.size() + 1;
            return named.code;
        }
    }
    return std::nullopt;
}

void AppendCode(std::string& utf8, uint32_t code) {
    if (code < 0x80) {
        utf8 += static_cast<char>(code);
    } else if (code < 0x100) {
        // Code 228 takes entry 100.
        utf8 += HighBytes()[code - 0x80];
    } else {
        qb6::AppendUtf8(utf8, code);
    }
}

std::string DecodeAttributeValue(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t pos = 0; pos < raw.size();) {
        const unsigned char c = static_cast<unsigned char>(raw[pos]);
        if (c == '&') {
            // A failed decode leaves `pos` on the "&", which is then copied literally. Decoded
            // output is not scanned again: "&amp;lt;" becomes "&lt;".
            if (auto code = DecodeEscape(raw, pos)) {
                AppendCode(out, *code);
                continue;
            }
        }
        AppendStoredByte(out, c);
        ++pos;
    }
    return out;
}

}  // namespace qb6::doc
