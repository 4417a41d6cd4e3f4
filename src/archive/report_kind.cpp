/*
 * Builds the table names from a kind's text and a fixed suffix, and recognises a kind by building
 * the same names again and comparing. Name building and recognition therefore cannot drift apart.
 */
#include "archive/report_kind.h"

namespace qb6::archive {

namespace {

constexpr std::string_view kReportTableSuffix = "_Zeugnisse";
constexpr std::string_view kPupilTableSuffix = "_Schueler";
// KindFromComment tries just these kinds, so a new enumerator has to be added here as well as in
// KindText.
constexpr ReportKind kKinds[] = {ReportKind::QB6, ReportKind::QB5};

// Only `text` is lowered, so `ending` must be passed in lower case: ".qb6" matches "A.QB6", but
// ".QB6" would match nothing.
bool EndsWithWithoutCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) return false;
    text.remove_prefix(text.size() - ending.size());
    for (size_t i = 0; i < ending.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

}  // namespace

std::string_view KindText(ReportKind kind) {
    // Every value other than QB6 yields "QB5".
    return kind == ReportKind::QB6 ? "QB6" : "QB5";
}

std::string ReportTableName(ReportKind kind) {
    return std::string(KindText(kind)) + std::string(kReportTableSuffix);
}

std::string PupilTableName(ReportKind kind) {
    return std::string(KindText(kind)) + std::string(kPupilTableSuffix);
}

std::optional<ReportKind> KindFromComment(std::string_view comment) {
    for (ReportKind kind : kKinds)
        if (comment == ReportTableName(kind)) return kind;
    return std::nullopt;
}

bool IsReportFile(std::string_view path) {
    return EndsWithWithoutCase(path, ".qb6") || EndsWithWithoutCase(path, ".qb5");
}

}  // namespace qb6::archive
