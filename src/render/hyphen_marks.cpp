/*
 * Runs one word through libhyphen and moves the result into a HyphenMarks, which frees itself, so
 * the C arrays never leave this function.
 */
#include "render/hyphen_marks.h"

#include <cstdlib>

namespace qb6::render {

HyphenMarks MarkHyphens(const HyphenDict& patterns, std::string_view word, int shortest_left,
                        int shortest_right) {
    HyphenMarks result;
    const std::string text(word);
    // libhyphen requires a mark buffer five bytes longer than the word.
    std::string hyphens(text.size() + 5, '0');
    char** replacements = nullptr;
    int* positions = nullptr;
    int* cuts = nullptr;
    // libhyphen takes the dictionary as non-const but only reads it.
    auto* dictionary = const_cast<HyphenDict*>(&patterns);
    if (hnj_hyphen_hyphenate3(dictionary, text.c_str(), static_cast<int>(text.size()),
                              hyphens.data(), nullptr, &replacements, &positions, &cuts,
                              shortest_left, shortest_right, patterns.clhmin,
                              patterns.crhmin) == 0) {
        result.marks = hyphens.substr(0, text.size());
        result.replaced.resize(text.size());
        for (size_t i = 0; replacements && i < text.size(); ++i)
            result.replaced[i] = replacements[i] != nullptr;
    }
    // These run after a refusal too, since libhyphen may have allocated by then. The array stays
    // null when no break changes letters, so its entries are reached only behind this check.
    if (replacements) {
        for (size_t i = 0; i < text.size(); ++i)
            std::free(replacements[i]);
        std::free(replacements);
    }
    std::free(positions);
    std::free(cuts);
    return result;
}

}  // namespace qb6::render
