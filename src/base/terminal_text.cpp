/*
 * Copies text byte by byte and puts '?' in place of control characters; the two public functions
 * differ only in whether line ends and tabs survive.
 */
#include "base/terminal_text.h"

namespace qb6 {
namespace {

std::string Printable(std::string_view text, bool keep_lines) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (keep_lines && (c == '\n' || c == '\t')) {
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            out += '?';
        } else if (c == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            out += '?';
            // Skips the second byte of the pair: C2 9B gives one '?', and without this step 9B
            // would be copied as a stray byte.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::string PrintableLine(std::string_view text) {
    return Printable(text, false);
}

std::string PrintableText(std::string_view text) {
    return Printable(text, true);
}

}  // namespace qb6
