// qb6-samplegen OUTPUT_FOLDER: writes the sample report files of the README.

#include <exception>
#include <filesystem>
#include <iostream>

#include "samplegen/report_file.h"
#include "samplegen/sample_class.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Aufruf: qb6-samplegen AUSGABEORDNER\n";
        return 2;
    }
    using namespace qb6::samplegen;
    const std::filesystem::path out = argv[1];
    try {
        std::filesystem::create_directories(out);
        WriteReportFile(out / "Klasse_7b.qb6", TablesOf(ComprehensiveClass7b()));
        WriteReportFile(out / "Klasse_3a.qb5", TablesOf(PrimaryClass3a()));
        WriteReportFile(out / "Klasse_9c_verschluesselt.qb6", TablesOf(EncryptedClass9c()));
    } catch (const std::exception& e) {
        std::cerr << "qb6-samplegen: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
