#pragma once
// Report files (".qb6", ".qb5") as the report program writes them: the pupil table and the
// report table packed by the real zip program, encrypted with the archive password, the
// archive comment telling the kind.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "samplegen/sample_class.h"
#include "tablewriter/table_writer.h"

namespace qb6::samplegen {

inline constexpr char kArchivePassword[] = "K7p_WD";

struct ReportFileTables {
    std::string kind = "QB6";  // begins the table names and the archive comment
    tablewriter::TableSpec pupil_spec;
    std::vector<tablewriter::Row> pupils;
    tablewriter::TableSpec report_spec;
    std::vector<tablewriter::Row> reports;
};

// The tables of a sample class, its reports' documents included.
ReportFileTables TablesOf(const SampleClass& klasse);

// The table rows of one pupil and one report (texts converted to Windows-1252).
tablewriter::Row PupilRow(const SamplePupil& pupil, const SampleClass& klasse);
tablewriter::Row ReportRow(const SampleReport& report, const SampleClass& klasse,
                           std::string stored_document);

// Writes the table files into a fresh folder and packs them into `target` (replaced if it
// exists). Throws std::runtime_error when the zip program fails.
void WriteReportFile(const std::filesystem::path& target, const ReportFileTables& tables,
                     std::string_view archive_password = kArchivePassword);

// Runs the real zip program: `members` packed without their folders, encrypted when a
// password is given, with `comment` as the archive comment.
void RunZip(const std::filesystem::path& target, const std::vector<std::filesystem::path>& members,
            std::string_view comment, std::string_view password);

}  // namespace qb6::samplegen
