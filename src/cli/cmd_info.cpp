// qb6 info: opens a report file as the viewer does and shows its kind, the unpacked table files
// and, for the pupil and the report table, the field names and the number of records.

#include "archive/report_kind.h"
#include "base/cp1252.h"
#include "base/terminal_text.h"
#include "cli/cli_support.h"
#include "cli/report_file_session.h"
#include "tables/table.h"

namespace qb6::cli {
namespace {

void PrintTable(const tables::Table& table) {
    Out() << "Tabelle " << PrintableLine(table.Name()) << "\n  RecordCount: " << table.RecordCount()
          << "\n  Felder:";
    for (const tables::FieldDef* field : table.Fields()) {
        Out() << ' ' << PrintableLine(Cp1252ToUtf8(field->name));
    }
    Out() << '\n';
}

}  // namespace

int RunInfo(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {"--password"}, {});
    if (parsed.positionals.size() != 1) throw UsageError("Genau eine Zeugnisdatei angeben");
    // Only the tables are shown: no report's document needs reading.
    ReportFileSession file(parsed.Values("--password"), std::nullopt, FirstReport::kNotShown);
    if (!file.Open(parsed.positionals[0])) return kExitRefused;
    const archive::OpenResult& result = file.Archive();
    const std::string kind(archive::KindText(*result.kind));
    Out() << "Art: " << kind << "\nDateien: " << result.unpacked_count << '\n';
    for (const auto& member : result.members) {
        Out() << "  " << PrintableLine(Cp1252ToUtf8(member.name)) << ' ' << member.size
              << " Bytes\n";
    }
    // The tables as the session opened them, with the passwords it was given or asked for.
    PrintTable(*file.Session().PupilTable());
    PrintTable(*file.Session().ReportTable());
    return kExitOk;
}

}  // namespace qb6::cli
