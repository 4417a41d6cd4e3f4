#pragma once
// Font names of the documents mapped to fonts that are installed. Report documents name the
// fonts of the office machine that wrote them: Windows' core fonts and Office's Calibri and
// Cambria, whose metric-compatible stand-ins (Liberation, Carlito, Caladea) fontconfig knows,
// so that lines break where they break on Windows.

#include <QFont>
#include <QString>
#include <string_view>

#include "document/model.h"

namespace qb6::render {

// The font of runs that name none in a document that names no default font either.
inline constexpr const char* kFallbackFont = "Times New Roman";

// Font names fontconfig may be asked about in vain: asking costs milliseconds, and a document
// may name thousands of fonts that are nowhere installed. Past this many unknown names, new
// names get the stand-in of their kind without asking.
inline constexpr int kMostFontLookups = 256;

// The installed family that shows the document font `name` of the kind `family`: the font
// itself, fontconfig's metric-compatible alias of it (Calibri: Carlito), the same for the name
// without a Windows script suffix ("Times New Roman CYR": Times New Roman), else the core font
// of its kind (serif: Times New Roman, sans serif: Arial, fixed pitch: Courier New) as Word
// substitutes, else fontconfig's default. Resolved once per name and kind.
QString InstalledFamily(std::string_view name, doc::FontFamily family);

// The name without a Windows script suffix (" CE", " CYR", " Greek", " Tur", " Baltic", ...);
// the name itself when it has none.
std::string_view WithoutScriptSuffix(std::string_view name);

// The Qt font for a document font name (empty: `fallback`) at a size in half points.
QFont DocumentFont(std::string_view name, int size_half_points, std::string_view fallback,
                   doc::FontFamily family = doc::FontFamily::kUnknown);

}  // namespace qb6::render
