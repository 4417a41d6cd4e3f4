#pragma once
// Text from a file made safe to print on a terminal or to put into a file name: a crafted name
// must not carry escape sequences that move the cursor, rewrite earlier lines or change the
// terminal's title.

#include <string>
#include <string_view>

namespace qb6 {

// `text` (UTF-8) with every control character replaced by "?": the C0 controls including line
// ends and tabs, DEL, and the C1 controls U+0080 to U+009F (one "?" for their two bytes). For
// one-line values: names, form types, member names.
std::string PrintableLine(std::string_view text);

// The same, but line ends ("\n") and tabs stay: for text printed as lines of its own.
std::string PrintableText(std::string_view text);

}  // namespace qb6
