#pragma once
// Which installed font shows each font a document names: for checking that a report card
// breaks its lines on this machine as on the office machine that wrote it.

#include <QString>
#include <string>
#include <vector>

#include "document/model.h"

namespace qb6::render {

struct FontChoice {
    std::string name;  // as the document names it
    doc::FontFamily family = doc::FontFamily::kUnknown;
    QString installed;  // the family that shows it
};

// The fonts of the document's text (runs, paragraph marks, list labels; runs without a font
// name count as the default font) in the order of their first use, each name and kind once.
std::vector<FontChoice> DocumentFontChoices(const doc::Document& document);

}  // namespace qb6::render
