#include "render/fonts.h"

#include <QString>

namespace qb6::render {

namespace {

struct Substitution {
    const char* family;
    const char* replacement;
};

// Windows core fonts and their metric-compatible Liberation counterparts.
constexpr Substitution kSubstitutions[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

}  // namespace

void InstallFontSubstitutions() {
    static const bool installed = [] {
        for (const auto& s : kSubstitutions) {
            QFont::insertSubstitution(QString::fromLatin1(s.family),
                                      QString::fromLatin1(s.replacement));
        }
        return true;
    }();
    (void)installed;
}

QFont DocumentFont(std::string_view name, int size_half_points, std::string_view fallback) {
    const std::string_view family = name.empty() ? fallback : name;
    QFont font(QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size())));
    font.setPointSizeF(size_half_points > 0 ? size_half_points / 2.0 : 12.0);
    font.setStyleStrategy(QFont::PreferOutline);
    font.setKerning(true);
    return font;
}

}  // namespace qb6::render
