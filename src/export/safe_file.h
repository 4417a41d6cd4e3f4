#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace qb6 {

struct SaveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes `content` to a new file beside `path` and renames it over `path` only once it is
// complete and on disk, so that a failure leaves any earlier file of that name untouched.
// Throws SaveError with a German message.
void SaveFileReplacing(const std::string& path, std::string_view content);

}  // namespace qb6
