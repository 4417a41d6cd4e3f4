#pragma once

#include <stdexcept>

namespace qb6::archive {

// A report file whose ZIP directory or member data cannot be read, or a member refused for its
// size. The text is German and meant for the user.
struct ArchiveError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace qb6::archive
