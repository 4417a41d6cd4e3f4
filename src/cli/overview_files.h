#pragma once
// qb6 overview: its texts and options, shared by qb6 (text, CSV, JSON) and by qb6-render
// (spreadsheet and PDF), and the overviews of many report files worked out on all cores.

#include <string>
#include <vector>

#include "check/class_overview.h"
#include "cli/commands.h"

namespace qb6::cli {

inline constexpr char kOverviewUsage[] =
    "ZEUGNISDATEI|ORDNER... [--csv | --json | --xlsx AUSGABE.xlsx] "
    "[--password TABELLENPASSWORT]...";
inline constexpr char kOverviewSummary[] =
    "Notenübersicht für die Zeugniskonferenz: je Zeugnis eine Zeile, je Fach eine Spalte, "
    "Durchschnitte, nicht ausreichende Noten, Notenspiegel je Fach und Fehlzeiten; als Text, "
    "CSV (UTF-8, Semikolon), JSON oder Tabelle (XLSX); mehrere Dateien auf allen Kernen";
inline const std::vector<std::string> kOverviewValuedOptions = {"--password", "--xlsx"};
inline const std::vector<std::string> kOverviewFlags = {"--csv", "--json"};

struct FileOverview {
    std::string path;
    check::ClassOverview overview;
};

// The overview of each report file, in the order given, several at a time on all cores; each
// file is unpacked into a folder of its own.
std::vector<FileOverview> OverviewsOfFiles(const std::vector<std::string>& inputs,
                                           const std::vector<std::string>& passwords);

int RunOverview(const Args& args);       // cmd_overview.cpp, in qb6
int RunOverviewFiles(const Args& args);  // cmd_overview_files.cpp, in qb6-render: XLSX

}  // namespace qb6::cli
