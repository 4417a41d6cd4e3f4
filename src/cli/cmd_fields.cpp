// qb6 fields: the variables and merge fields of one report of a report file, as "qb6 doc" shows
// them for a stored document.

#include <string>

#include "cli/cli_support.h"
#include "cli/report_file_session.h"
#include "cli/stored_document.h"

namespace qb6::cli {

namespace {

int ReportNumber(const std::string& text) {
    size_t used = 0;
    int number = 0;
    try {
        number = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || number < 1)
        throw UsageError("--report erwartet eine Zeugnisnummer ab 1: " + text);
    return number;
}

}  // namespace

int RunFields(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {"--report", "--password"}, {"--merged"});
    if (parsed.positionals.size() != 1) throw UsageError("Genau eine Zeugnisdatei angeben");
    if (!parsed.Value("--report")) throw UsageError("--report N fehlt");
    const int number = ReportNumber(*parsed.Value("--report"));

    ReportFileSession file(parsed.Values("--password"));
    if (!file.Open(parsed.positionals[0])) return kExitRefused;
    ReportSession& session = file.Session();
    if (number > session.RecordCount()) {
        PrintError("Die Zeugnisdatei enthält " + std::to_string(session.RecordCount()) +
                   " Zeugnisse, kein Zeugnis " + std::to_string(number));
        return kExitRefused;
    }
    session.CursorFirst();
    for (int i = 1; i < number; ++i)
        session.CursorNext();
    session.ShowCurrentReport();
    // Only a report whose own document was read has fields; any other shows an empty one.
    return PrintStoredDocument(session.HasDocument() ? session.StoredDocument() : std::string(),
                               parsed.Has("--merged"), false);
}

}  // namespace qb6::cli
