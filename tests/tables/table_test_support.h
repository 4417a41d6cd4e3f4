#pragma once
// Shared pieces of the table reader's tests: a private scratch folder, the report table as the
// viewer's form declares it, and opening a table written by the table writer.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scratch.h"
#include "tables/table.h"
#include "tablewriter/table_writer.h"

namespace qb6::tables::testing {

namespace tw = qb6::tablewriter;

// The tests' one scratch folder, with the path type the table tests join names to.
class ScratchFolder {
  public:
    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }

  private:
    qb6::testing::Scratch scratch_;
    std::filesystem::path path_{scratch_.Root()};
};

// The report table with the definitions of the viewer's main form.
inline tw::TableSpec ReportSpec() {
    tw::TableSpec spec;
    spec.fields = {tw::AutoIncField("ID"),
                   tw::GuidField("GUID"),
                   tw::IntegerField("SchuelerID"),
                   tw::BooleanField("M"),
                   tw::BooleanField("MDruck"),
                   tw::BooleanField("MChecked"),
                   tw::StringField("Schuljahr", 9),
                   tw::IntegerField("Halbjahr"),
                   tw::DateField("Ausstellungsdatum"),
                   tw::StringField("Bundesland", 4),
                   tw::StringField("Schulform", 8),
                   tw::IntegerField("Stufe"),
                   tw::StringField("Klasse", 8),
                   tw::StringField("Formulartyp", 3),
                   tw::BlobField("Zeugnisdaten")};
    spec.primary.fields = {{"ID"}, {"SchuelerID"}};
    spec.secondary = {{"ixSchueler", {{"SchuelerID"}}},
                      {"ixHalbjahr", {{"Schuljahr"}, {"Halbjahr"}, {"SchuelerID"}}}};
    return spec;
}

inline tw::Row ReportRow(int64_t id, int64_t pupil, std::string document = {}) {
    tw::Row row;
    row.named = {{"ID", tw::Value::Int(id)},
                 {"SchuelerID", tw::Value::Int(pupil)},
                 {"Schuljahr", tw::Value::Text("2009/2010")},
                 {"Formulartyp", tw::Value::Text("QBZ")}};
    if (!document.empty()) row.named.push_back({"Zeugnisdaten", tw::Value::Blob(document)});
    return row;
}

// Writes `table` as `name` into `folder` and opens it.
inline Table WriteAndOpen(const ScratchFolder& folder, const tw::WrittenTable& table,
                          Session& session, const std::string& name = "T",
                          const OpenOptions& options = {}) {
    table.WriteTo(folder.Path(), name);
    return Table::Open(folder.Str(), name, session, options);
}

// The engine error code that opening raises, or 0.
inline uint32_t OpenErrorCode(const ScratchFolder& folder, const tw::WrittenTable& table,
                              Session& session) {
    try {
        WriteAndOpen(folder, table, session);
    } catch (const EngineError& e) {
        return e.Code();
    }
    return 0;
}

}  // namespace qb6::tables::testing
