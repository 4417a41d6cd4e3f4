#include "archive/report_kind.h"

namespace qb6::archive {

std::string_view KindText(ReportKind kind) {
    return kind == ReportKind::QB6 ? "QB6" : "QB5";
}

std::optional<ReportKind> KindFromComment(std::string_view comment) {
    if (comment == "QB6_Zeugnisse") return ReportKind::QB6;
    if (comment == "QB5_Zeugnisse") return ReportKind::QB5;
    return std::nullopt;
}

}  // namespace qb6::archive
