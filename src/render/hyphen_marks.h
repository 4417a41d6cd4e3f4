#pragma once
// libhyphen's hyphenation of one word, with its buffers owned and freed here.

#include <hyphen.h>

#include <string>
#include <string_view>
#include <vector>

namespace qb6::render {

struct HyphenMarks {
    // One mark per letter (per byte in single-byte dictionaries): odd means a break after it.
    std::string marks;
    // Whether the break after a letter changes the letters around it (old spellings such as
    // "Schiff-fahrt"): such a break cannot be drawn as a plain hyphen.
    std::vector<bool> replaced;
};

// The marks of `word` (in the dictionary's encoding), no fragment shorter than the given
// numbers of letters at either end; empty marks when libhyphen refuses the word. Reads the
// patterns only: safe from several threads at once.
HyphenMarks MarkHyphens(const HyphenDict& patterns, std::string_view word, int shortest_left,
                        int shortest_right);

}  // namespace qb6::render
