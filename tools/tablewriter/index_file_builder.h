#pragma once
// The index file: header, the 32 definition slots, and one empty page per index.

#include <cstdint>
#include <string>
#include <vector>

#include "tablewriter/table_writer.h"

namespace qb6::tablewriter {

// `names` are the table's field names in field order. Sets `page_count` to the number of
// pages written.
std::string BuildIndexFile(const TableSpec& spec, const std::vector<std::string>& names,
                           uint32_t& page_count);

}  // namespace qb6::tablewriter
