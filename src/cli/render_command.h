#pragma once
// qb6 render: its texts and options, shared by qb6, which runs the program qb6-render beside
// it, and by qb6-render, which does the work with Qt.

#include <string>
#include <vector>

#include "cli/commands.h"

namespace qb6::cli {

inline constexpr char kRenderUsage[] =
    "ZEUGNISDATEI|DOKUMENT... [-o AUSGABE.pdf|ORDNER] [--each ORDNER] [--report N] [--merged] "
    "[--markers] [--png ORDNER --dpi N] [--password TABELLENPASSWORT]...";
inline constexpr char kRenderSummary[] =
    "gibt die Seiten der Zeugnisse (oder eines Dokuments) als PDF oder PNG-Bilder aus; "
    "--merged wie beim Drucken; --each schreibt je Schüler eine PDF-Datei \"Zeugnis <Klasse> "
    "<Nachname>, <Vorname>.pdf\" (wie beim Drucken); mehrere Dateien auf allen Kernen, -o ist "
    "dann ein Ordner und --each bekommt je Datei einen Unterordner";

inline const std::vector<std::string> kRenderValuedOptions = {"-o",    "--report",   "--png",
                                                              "--dpi", "--password", "--each"};
inline const std::vector<std::string> kRenderFlags = {"--merged", "--markers"};

// The name of the rendering program, found in the folder of the running qb6.
inline constexpr char kRenderProgram[] = "qb6-render";

int RunRender(const Args& args);         // cmd_render.cpp, in qb6-render: one input file
int RunRenderProgram(const Args& args);  // render_launcher.cpp, in qb6: runs qb6-render
// Replaces the running qb6 by qb6-render with `args`; returns only when it cannot be started.
int RunRenderProgramWith(const Args& args);

}  // namespace qb6::cli
