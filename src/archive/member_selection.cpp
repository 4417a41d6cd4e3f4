/*
 * Decides whether a member's stored path is one of a report kind's table files and makes paths
 * printable for messages. The whole path has to match table name plus extension, so a folder
 * prefix or a second extension rules it out.
 */
#include "archive/member_selection.h"

#include "base/terminal_text.h"

namespace qb6::archive {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

bool IsTableFile(ReportKind kind, std::string_view path) {
    for (const std::string& table : {ReportTableName(kind), PupilTableName(kind)}) {
        // The 4 is the length of an extension with its dot: "QB6_Schueler.dat" has 12 + 4 = 16
        // characters. Testing the length first also keeps both substr calls in range.
        if (path.size() != table.size() + 4 ||
            !EqualsIgnoringAsciiCase(path.substr(0, table.size()), table))
            continue;
        for (std::string_view extension : {".dat", ".idx", ".blb"})
            if (EqualsIgnoringAsciiCase(path.substr(table.size()), extension)) return true;
    }
    return false;
}

std::string PrintableName(std::string_view path) {
    return PrintableLine(path);
}

}  // namespace qb6::archive
