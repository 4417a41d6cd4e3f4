// qb6 doc: reads a stored report document (any form) and shows its variables and merge fields.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "base/cp1252.h"
#include "cli/cli_support.h"
#include "cli/stored_document.h"
#include "document/merge_pass.h"
#include "document/queries.h"
#include "document/stored_form.h"
#include "report/print_merge.h"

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
    std::optional<doc::Document> loaded = LoadStoredDocument(stored);
    if (!loaded) return kExitRefused;
    doc::Document& document = *loaded;
    if (parsed.Has("--merged")) doc::RunMergePass(document, PrintMergeCallback());
    if (parsed.Has("--text")) {
        if (const doc::Part* body = doc::FindBody(document)) std::cout << doc::PartText(*body);
        return kExitOk;
    }
    nlohmann::ordered_json out;
    out["form"] = doc::StoredFormName(doc::DetectStoredForm(stored));
    out["variables"] = nlohmann::ordered_json::object();
    for (const doc::Variable& variable : document.variables)
        if (variable.kind == doc::VariableKind::kText && !out["variables"].contains(variable.name))
            out["variables"][variable.name] = doc::VariableText(document, variable.name);
    out["fields"] = nlohmann::ordered_json::array();
    // The texts as the merge-field-text query gives them: Windows-1252, shown in UTF-8.
    std::unordered_map<std::string, std::string> texts = doc::MergeFieldTextsUtf8(document);
    for (const std::string& name : doc::MergeFieldNames(document))
        out["fields"].push_back({name, Cp1252ToUtf8(Utf8ToCp1252(texts[doc::FoldedName(name)]))});
    std::cout << out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return kExitOk;
}

}  // namespace qb6::cli
