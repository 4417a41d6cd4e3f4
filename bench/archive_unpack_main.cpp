// qb6-unpack REPORTFILE WORKFOLDER: opens the report file as the viewer does (work folder
// deleted, comment checked, table files unpacked) and removes the work folder at the end.

#include <exception>
#include <iostream>

#include "archive/open_report.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Aufruf: qb6-unpack ZEUGNISDATEI ARBEITSORDNER\n";
        return 2;
    }
    try {
        qb6::files::WorkFolder work(argv[2]);
        qb6::archive::OpenResult result = qb6::archive::OpenReportArchive(argv[1], work);
        if (!result.Opened()) {
            std::cerr << "qb6-unpack: " << result.message << '\n';
            return 1;
        }
        std::cout << result.unpacked_count << '\n';
    } catch (const std::exception& e) {
        std::cerr << "qb6-unpack: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
