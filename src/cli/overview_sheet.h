#pragma once
// The class overviews as a spreadsheet file (XLSX): one worksheet per report file, header row
// and name columns fixed, insufficient grades and missing subjects marked by cell formats,
// the check's findings as cell comments, and the plain averages as formulas.

#include <string>
#include <vector>

#include "cli/overview_files.h"

namespace qb6::cli {

// Writes the workbook at `path` (never a partial file there). Throws SaveError or
// std::runtime_error with a German message.
void WriteOverviewSheet(const std::vector<FileOverview>& files, const std::string& path,
                        const std::string& work_folder);

}  // namespace qb6::cli
