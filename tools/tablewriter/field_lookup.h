#pragma once
// Field names compare without regard to case (ASCII letters), as the engine's lookup does.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qb6::tablewriter {

inline bool SameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Zero-based position of `name` in `names`, if present.
inline std::optional<size_t> FindName(const std::vector<std::string>& names,
                                      std::string_view name) {
    for (size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], name)) return i;
    return std::nullopt;
}

}  // namespace qb6::tablewriter
