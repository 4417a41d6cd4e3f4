#include "archive/member_selection.h"

#include "files/delete_folder.h"

namespace qb6::archive {
namespace {

// The longest file or folder name the file systems take (NAME_MAX).
constexpr size_t kMaxNamePartLength = 255;

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool MatchesPattern(std::string_view pattern, std::string_view path) {
    // Greedy matching that backtracks only to the most recent "*": linear in the common case,
    // at most pattern × path steps, no recursion.
    size_t p = 0, s = 0;
    size_t star = std::string_view::npos, star_s = 0;
    while (s < path.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_s = s;
        } else if (p < pattern.size() && LowerAscii(pattern[p]) == LowerAscii(path[s])) {
            ++p;
            ++s;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            s = ++star_s;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::array<std::string, 2> MemberPatterns(ReportKind kind) {
    return {ReportTableName(kind) + ".*", PupilTableName(kind) + ".*"};
}

bool IsSelectedMember(ReportKind kind, std::string_view path) {
    for (const auto& pattern : MemberPatterns(kind)) {
        if (MatchesPattern(pattern, path)) return true;
    }
    return false;
}

bool IsSafeMemberName(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    if (path.find('\\') != std::string_view::npos) return false;
    if (path.find('\0') != std::string_view::npos) return false;
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':') return false;
    int folders = 0;
    size_t start = 0;
    while (true) {
        size_t end = path.find('/', start);
        std::string_view part = path.substr(start, end - start);
        if (part == ".." || part.size() > kMaxNamePartLength) return false;
        if (end == std::string_view::npos) return part != "." && !part.empty();
        if (++folders > files::kMaxFolderDepth - 1) return false;
        start = end + 1;
    }
}

std::string PrintableName(std::string_view path) {
    std::string text(path);
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return text;
}

}  // namespace qb6::archive
