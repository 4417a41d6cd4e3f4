#pragma once
// The table password request of the command-line tool: first the passwords of the
// "--password" options, one per request, then, when stdin is a terminal, a prompt whose input
// is not echoed. An empty answer gives up.

#include <string>
#include <vector>

#include "tables/session.h"

namespace qb6::cli {

tables::Session::PasswordRequest MakePasswordRequest(std::vector<std::string> passwords);

}  // namespace qb6::cli
