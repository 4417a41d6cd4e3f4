#pragma once
// Loading a stored report document that a command was given as a file of its own.

#include <optional>
#include <string>

#include "document/model.h"

namespace qb6::cli {

// The document held in `stored`, or nothing after reporting why it cannot be read as a
// database error on stderr.
std::optional<doc::Document> LoadStoredDocument(const std::string& stored);

}  // namespace qb6::cli
