/*
 * Returns the n-th piece of a separated text, counted from 1: piece 2 of "a;b;c" at ';' is "b".
 */
#include "base/text_token.h"

namespace qb6 {

std::string TextToken(std::string_view text, char separator, size_t n) {
    if (n == 0) return {};
    size_t start = 0;
    for (size_t piece = 1; piece < n; ++piece) {
        size_t cut = text.find(separator, start);
        // Fewer than n pieces gives an empty string, just as an empty piece does.
        if (cut == std::string_view::npos) return {};
        start = cut + 1;
    }
    size_t end = text.find(separator, start);
    return std::string(text.substr(start, end == std::string_view::npos ? end : end - start));
}

}  // namespace qb6
