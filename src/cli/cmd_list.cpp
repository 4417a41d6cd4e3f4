// qb6 list: one line per report of a report file, in table order.

#include <iostream>

#include "base/cp1252.h"
#include "base/terminal_text.h"
#include "cli/cli_support.h"
#include "cli/report_file_session.h"

namespace qb6::cli {

// Walks the report table with the session's cursor and writes one tab-separated line per report. A
// report file that does not open ends the command with kExitRefused before a line is written.
int RunList(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {"--password"}, {});
    if (parsed.positionals.size() != 1) throw UsageError("Genau eine Zeugnisdatei angeben");
    ReportFileSession file(parsed.Values("--password"));
    if (!file.Open(parsed.positionals[0])) return kExitRefused;
    ReportSession& session = file.Session();
    for (session.CursorFirst(); !session.CursorEof(); session.CursorNext()) {
        // The cursor only chooses the report; it is shown before its pupil, class and form type
        // are read for the line.
        session.ShowCurrentReport();
        const PupilRecord& pupil = session.Schueler();
        Out() << session.RecNo() << '\t' << session.Zeugnis().ID << '\t' << pupil.ID << '\t'
              << PrintableLine(Cp1252ToUtf8(pupil.Vorname + " " + pupil.Name)) << '\t'
              << PrintableLine(Cp1252ToUtf8(session.Zeugnis().Klasse)) << '\t'
              << PrintableLine(Cp1252ToUtf8(session.FormType())) << '\n';
    }
    // An empty report table skips the loop and still counts as success.
    return kExitOk;
}

}  // namespace qb6::cli
