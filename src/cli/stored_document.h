#pragma once
// Loading a stored report document that a command was given as a file of its own.

#include <optional>
#include <string>

#include "document/model.h"

namespace qb6::cli {

// The document held in `stored`, or nothing after saying on stderr why it cannot be read.
std::optional<doc::Document> LoadStoredDocument(const std::string& stored);

// Prints the document's form, variables and merge fields as JSON on stdout (after the print
// merge pass when `merged`), or with `body_text` the body's text; returns the exit code.
int PrintStoredDocument(const std::string& stored, bool merged, bool body_text);

}  // namespace qb6::cli
