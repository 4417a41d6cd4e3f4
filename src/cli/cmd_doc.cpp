// qb6 doc: reads a stored report document (any form) and shows its variables and merge fields.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "cli/cli_support.h"
#include "cli/stored_document.h"

namespace qb6::cli {

int RunDoc(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {}, {"--merged", "--text"});
    if (parsed.positionals.size() != 1) throw UsageError("Genau eine Dokumentdatei angeben");
    const std::string& path = parsed.positionals[0];
    std::error_code error;
    std::ifstream in(path, std::ios::binary);
    if (!std::filesystem::is_regular_file(path, error) || !in.is_open()) {
        PrintError("Datei kann nicht geöffnet werden: " + path);
        return kExitRefused;
    }
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        PrintError("Datei kann nicht gelesen werden: " + path);
        return kExitRefused;
    }
    return PrintStoredDocument(stored, parsed.Has("--merged"), parsed.Has("--text"));
}

}  // namespace qb6::cli
