#include "cli/stored_document.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "base/cp1252.h"
#include "base/terminal_text.h"
#include "cli/cli_support.h"
#include "cli/json_text.h"
#include "document/document_error.h"
#include "document/load.h"
#include "document/merge_pass.h"
#include "document/queries.h"
#include "document/stored_form.h"
#include "report/print_merge.h"

namespace qb6::cli {

std::optional<doc::Document> LoadStoredDocument(const std::string& stored) {
    try {
        return doc::LoadDocument(stored);
    } catch (const doc::DocumentError& e) {
        // A document file is no table: its reader's reason stands alone.
        PrintError(std::string("Das Dokument kann nicht gelesen werden: ") + e.what());
        return std::nullopt;
    }
}

int PrintStoredDocument(const std::string& stored, bool merged, bool body_text) {
    std::optional<doc::Document> loaded = LoadStoredDocument(stored);
    if (!loaded) return kExitRefused;
    doc::Document& document = *loaded;
    if (merged) doc::RunMergePass(document, PrintMergeCallback());
    if (body_text) {
        if (const doc::Part* body = doc::FindBody(document))
            Out() << PrintableText(doc::PartText(*body));
        return kExitOk;
    }
    nlohmann::ordered_json out;
    out["form"] = doc::StoredFormName(doc::DetectStoredForm(stored));
    // Names are unique in a read document (without regard to case), so the variables are
    // appended without the ordered object's search for an equal key, which would make many
    // variables take quadratic time.
    nlohmann::ordered_json variables = nlohmann::ordered_json::object();
    auto& entries = variables.get_ref<nlohmann::ordered_json::object_t&>();
    for (const doc::Variable& variable : document.variables)
        if (variable.kind == doc::VariableKind::kText)
            entries.Container::emplace_back(variable.name, variable.value);
    out["variables"] = std::move(variables);
    out["fields"] = nlohmann::ordered_json::array();
    // The texts as the merge-field-text query gives them: Windows-1252, shown in UTF-8.
    const doc::MergeFields fields = doc::MergeFieldsOf(document);
    for (const std::string& name : fields.names)
        out["fields"].push_back({name, Cp1252ToUtf8(Utf8ToCp1252(fields.Text(name)))});
    Out() << JsonText(out) << '\n';
    return kExitOk;
}

}  // namespace qb6::cli
