// qb6 doc: reads a stored report document (any form) and shows its variables and merge fields.

#include "cli/cli_support.h"
#include "cli/input_file.h"
#include "cli/stored_document.h"

namespace qb6::cli {

int RunDoc(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {}, {"--merged", "--text"});
    if (parsed.positionals.size() != 1) throw UsageError("Genau eine Dokumentdatei angeben");
    std::optional<std::string> stored = ReadInputFile(parsed.positionals[0], kLargestDocumentFile);
    if (!stored) return kExitRefused;
    return PrintStoredDocument(*stored, parsed.Has("--merged"), parsed.Has("--text"));
}

}  // namespace qb6::cli
