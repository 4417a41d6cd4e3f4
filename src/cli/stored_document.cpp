#include "cli/stored_document.h"

#include "cli/cli_support.h"
#include "document/document_error.h"
#include "document/load.h"

namespace qb6::cli {

std::optional<doc::Document> LoadStoredDocument(const std::string& stored) {
    try {
        return doc::LoadDocument(stored);
    } catch (const doc::DocumentError& e) {
        PrintError(std::string("Datenbankfehler: ") + e.what());
        return std::nullopt;
    }
}

}  // namespace qb6::cli
