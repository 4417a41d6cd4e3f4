#pragma once
// Font names of the documents mapped to fonts that are installed. The report documents name
// the Windows core fonts; the Liberation fonts have the same metrics, so lines break where
// they break on Windows.

#include <QFont>
#include <string_view>

namespace qb6::render {

// The font of runs that name none in a document that names no default font either.
inline constexpr const char* kFallbackFont = "Times New Roman";

// Registers the substitutions once per process; safe to call again.
void InstallFontSubstitutions();

// The Qt font for a document font name (empty: `fallback`) at a size in half points.
QFont DocumentFont(std::string_view name, int size_half_points, std::string_view fallback);

}  // namespace qb6::render
