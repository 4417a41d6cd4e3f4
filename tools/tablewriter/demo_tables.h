#pragma once
// A small, realistic class: the pupil table "QB6_Schueler" and the report table
// "QB6_Zeugnisse" with the columns the report program uses, a few German pupils (umlauts
// included) and one deleted pupil row.

#include <string>
#include <vector>

#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

TableSpec PupilTableSpec();
std::vector<Row> DemoPupils();

TableSpec ReportTableSpec();
std::vector<Row> DemoReports();

}  // namespace qb6::tablewriter
