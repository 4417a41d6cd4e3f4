// qb6 table: one table of a folder as JSON: its name, RecordCount, the fields offered to the
// dataset layer and the live rows in primary-index order, each value its text in UTF-8 (a
// BLOB field: the number of bytes of its value).

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/cp1252.h"
#include "cli/cli_support.h"
#include "cli/json_text.h"
#include "cli/password_prompt.h"
#include "tables/table.h"

namespace qb6::cli {

int RunTable(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {"--password"}, {});
    if (parsed.positionals.size() != 2) throw UsageError("Ordner und Tabellenname angeben");
    const std::string& folder = parsed.positionals[0];
    const std::string& name = parsed.positionals[1];

    tables::Session session;
    session.SetPasswordRequest(MakePasswordRequest(parsed.Values("--password")));
    tables::Table table = tables::Table::Open(folder, Utf8ToCp1252(name), session);

    nlohmann::json fields = nlohmann::json::array();
    std::vector<tables::Field> columns;
    for (const tables::FieldDef* def : table.Fields()) {
        fields.push_back(Cp1252ToUtf8(def->name));
        columns.push_back(table.FieldByName(def->name));
    }
    nlohmann::json rows = nlohmann::json::array();
    int exit_code = kExitOk;
    for (table.First(); !table.Eof(); table.Next()) {
        nlohmann::json row = nlohmann::json::array();
        for (const tables::Field& field : columns) {
            // A value that cannot be read (a damaged or oversized BLOB) is null in the dump and
            // named on stderr; the other values still come.
            std::string text;
            try {
                text = field.AsString();
            } catch (const std::runtime_error& e) {
                PrintError("Datensatz " + std::to_string(rows.size() + 1) + ", Feld " +
                           Cp1252ToUtf8(field.Def().name) + ": " + e.what());
                row.push_back(nullptr);
                exit_code = kExitRefused;
                continue;
            }
            if (field.Def().data_type == tables::kTypeBlob)
                row.push_back(text.size());
            else
                row.push_back(Cp1252ToUtf8(text));
        }
        rows.push_back(std::move(row));
    }
    const nlohmann::json out = {{"table", name},
                                {"RecordCount", table.RecordCount()},
                                {"fields", std::move(fields)},
                                {"rows", std::move(rows)}};
    Out() << JsonText(out) << '\n';
    return exit_code;
}

}  // namespace qb6::cli
