#pragma once

#include <string>
#include <string_view>

namespace qb6 {

// The n-th piece (from 1) of `text` cut at every `separator`. An empty text is one empty
// piece; n = 0 or n past the last piece gives an empty result.
std::string TextToken(std::string_view text, char separator, size_t n);

}  // namespace qb6
