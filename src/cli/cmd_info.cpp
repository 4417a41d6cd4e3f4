// qb6 info: opens a report file as the viewer does and shows its kind, the unpacked table files
// and, for the pupil and the report table, the field names and the number of records.

#include <iostream>

#include "archive/open_report.h"
#include "base/cp1252.h"
#include "cli/cli_support.h"
#include "files/work_folder.h"
#include "tables/session.h"
#include "tables/table.h"

namespace qb6::cli {
namespace {

void PrintTable(const std::string& folder, const std::string& name, tables::Session& session) {
    tables::Table table = tables::Table::Open(folder, name, session);
    std::cout << "Tabelle " << name << "\n  RecordCount: " << table.RecordCount() << "\n  Felder:";
    for (const tables::FieldDef* field : table.Fields()) {
        std::cout << ' ' << Cp1252ToUtf8(field->name);
    }
    std::cout << '\n';
}

}  // namespace

int RunInfo(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {"--password"}, {});
    if (parsed.positionals.size() != 1) throw UsageError("Genau eine Zeugnisdatei angeben");
    const std::string& path = parsed.positionals[0];

    // Removed with everything in it when the command ends, also on an error.
    files::WorkFolder work_folder = files::WorkFolder::ForThisProcess();
    archive::OpenResult result = archive::OpenReportArchive(path, work_folder);
    if (result.status == archive::OpenStatus::kFileMissing) {
        PrintError("Die Datei wurde nicht gefunden: " + path);
        return kExitRefused;
    }
    if (!result.Opened()) {
        PrintError(result.message);
        return kExitRefused;
    }

    std::string kind(archive::KindText(*result.kind));
    std::cout << "Art: " << kind << "\nDateien: " << result.unpacked_count << '\n';
    for (const auto& member : result.members) {
        std::cout << "  " << Cp1252ToUtf8(member.name) << ' ' << member.size << " Bytes\n";
    }
    tables::Session session;
    for (const auto& password : parsed.Values("--password"))
        session.AddPassword(password);
    PrintTable(work_folder.Path(), kind + "_Schueler", session);
    PrintTable(work_folder.Path(), kind + "_Zeugnisse", session);
    return kExitOk;
}

}  // namespace qb6::cli
