#pragma once
// Operating-system errors in German: strerror speaks English under the C locale the programs
// run in, and these texts reach office staff.

#include <string>

namespace qb6 {

// A German text for an operating-system error number (errno), for messages about files and
// folders; strerror's text for the rare ones.
std::string FileErrorText(int error);

}  // namespace qb6
