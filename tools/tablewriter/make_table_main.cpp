// qb6-maketable: writes the demo class (pupil table "QB6_Schueler" and report table
// "QB6_Zeugnisse") into a folder, for trying out the table reader before real samples exist.
//
//   qb6-maketable FOLDER [--password PW] [--upper-case]
//
// The password is read from the option only for demo tables; it is never printed.

#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "tablewriter/demo_tables.h"

namespace {

int Usage() {
    std::cerr << "Aufruf: qb6-maketable ORDNER [--password PASSWORT] [--upper-case]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qb6::tablewriter;
    std::string folder, password;
    ExtensionCase extension_case = ExtensionCase::Lower;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--password" && i + 1 < argc) {
            password = argv[++i];
        } else if (arg == "--upper-case") {
            extension_case = ExtensionCase::Upper;
        } else if (arg.starts_with("-") || !folder.empty()) {
            return Usage();
        } else {
            folder = arg;
        }
    }
    if (folder.empty()) return Usage();

    try {
        TableSpec pupils = PupilTableSpec();
        TableSpec reports = ReportTableSpec();
        pupils.password = reports.password = password;
        WriteTable(folder, "QB6_Schueler", pupils, DemoPupils(), {}, extension_case);
        WriteTable(folder, "QB6_Zeugnisse", reports, DemoReports(), {}, extension_case);
    } catch (const std::exception& e) {
        std::cerr << "qb6-maketable: Die Tabellen konnten nicht geschrieben werden: " << e.what()
                  << "\n";
        return 1;
    }
    std::cout << folder << "\n";
    return 0;
}
