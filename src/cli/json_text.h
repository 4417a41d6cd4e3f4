#pragma once
// JSON as the commands print it: indented, invalid UTF-8 replaced, and no control character
// raw on the terminal. The library escapes the C0 controls itself; DEL and the C1 controls
// (U+0080 to U+009F, which some terminals obey) are escaped here, so that a crafted name from a
// file cannot drive the terminal while the JSON still reads back as the same text.

#include <nlohmann/json.hpp>
#include <string>

namespace qb6::cli {

std::string JsonText(const nlohmann::json& value);
// The same for an object whose members keep their order.
std::string JsonText(const nlohmann::ordered_json& value);

}  // namespace qb6::cli
