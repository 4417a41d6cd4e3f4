/*
 * Holds the one table of subcommands, from which main both prints its help and finds the function
 * to run. The order of the entries is the order of the help, and a build with QB6_WITH_RENDER adds
 * render at the end.
 */
#include "cli/commands.h"

#include "cli/overview_files.h"
#ifdef QB6_WITH_RENDER
#include "cli/render_command.h"
#endif

namespace qb6::cli {

// Each signature must match the run pointer in Command, or the entry in the table does not
// compile; a declaration whose definition is absent shows only when linking.
int RunDoc(const Args& args);     // cmd_doc.cpp
int RunInfo(const Args& args);    // cmd_info.cpp
int RunList(const Args& args);    // cmd_list.cpp
int RunExport(const Args& args);  // cmd_export.cpp
int RunFields(const Args& args);  // cmd_fields.cpp
int RunTable(const Args& args);   // cmd_table.cpp
int RunCheck(const Args& args);   // cmd_check.cpp

const std::vector<Command>& Commands() {
    // Built on the first call and shared afterwards, so the reference handed out stays valid while
    // the program runs. Command holds bare pointers: its texts must be literals or arrays of
    // static duration such as kOverviewUsage, never the buffer of a temporary string.
    static const std::vector<Command> commands = {
        {"info", "ZEUGNISDATEI [--password TABELLENPASSWORT]...",
         "zeigt Art, entpackte Tabellendateien, Felder und Datensatzzahl einer Zeugnisdatei",
         RunInfo},
        {"doc", "DOKUMENT [--merged | --text]",
         "zeigt Form, Variablen und Seriendruckfelder eines gespeicherten Zeugnisdokuments",
         RunDoc},
        {"list", "ZEUGNISDATEI [--password TABELLENPASSWORT]...",
         "listet die Zeugnisse einer Zeugnisdatei: Position, ID, Schüler-ID, Name, Klasse, "
         "Formulartyp",
         RunList},
        {"export", "ZEUGNISDATEI|ORDNER... [-o AUSGABE] [--password TABELLENPASSWORT]...",
         "speichert die Notendatei (XML) jeder Zeugnisdatei, mehrere auf allen Kernen; -o - "
         "schreibt auf die Standardausgabe",
         RunExport},
        {"fields", "ZEUGNISDATEI --report N [--merged] [--password TABELLENPASSWORT]...",
         "zeigt Variablen und Seriendruckfelder des N-ten Zeugnisses einer Zeugnisdatei wie doc",
         RunFields},
        {"table", "ORDNER TABELLE [--password TABELLENPASSWORT]...",
         "gibt eine Tabelle als JSON aus: Felder und Datensätze in der Reihenfolge des "
         "Primärindex",
         RunTable},
        {"check", "ZEUGNISDATEI|ORDNER... [--json] [--password TABELLENPASSWORT]...",
         "prüft die Zeugnisse vor dem Drucken und Weitergeben: leere Felder, die als Striche "
         "gedruckt werden, ungültige Noten und Fehlzeiten, fehlende Schüler, Klassen, "
         "Schul- und Halbjahre, unlesbare Zeugnisdokumente, doppelte Schüler; Exit-Code 0 "
         "ohne Befund, 3 nur Warnungen, 4 Fehler",
         RunCheck},
        {"overview", kOverviewUsage, kOverviewSummary, RunOverview},
#ifdef QB6_WITH_RENDER
        {"render", kRenderUsage, kRenderSummary, RunRenderProgram},
#endif
    };
    return commands;
}

}  // namespace qb6::cli
