#pragma once

#include <stdexcept>

namespace qb6::doc {

// A stored document that its reader cannot read. The text says what is wrong; the viewer shows
// it after "Datenbankfehler:".
struct DocumentError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace qb6::doc
