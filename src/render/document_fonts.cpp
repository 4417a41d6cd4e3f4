/*
 * Walks the default format first, then the paragraphs of the document's parts with their floating
 * texts, and pairs each distinct font name and family with what InstalledFamily returns for them.
 * One set of seen pairs spans all parts, so a repeated pair costs a lookup in the set and no
 * second font search.
 */
#include "render/document_fonts.h"

#include <set>
#include <utility>

#include "document/paragraph_walk.h"
#include "render/fonts.h"

namespace qb6::render {

std::vector<FontChoice> DocumentFontChoices(const doc::Document& document) {
    const doc::CharFormat& defaults = document.default_format;
    std::vector<FontChoice> choices;
    std::set<std::pair<std::string, doc::FontFamily>> seen;
    const auto add = [&](const doc::CharFormat& format) {
        const bool named = !format.font.empty();
        std::string name = named ? format.font : defaults.font;
        doc::FontFamily family = named ? format.font_family : defaults.font_family;
        // Formats with no name of their own and no default name all end in this single entry.
        if (name.empty()) {
            name = kFallbackFont;
            family = doc::FontFamily::kUnknown;
        }
        if (!seen.emplace(name, family).second) return;
        choices.push_back({name, family, InstalledFamily(name, family)});
    };
    add(defaults);
    for (const doc::Part& part : document.parts) {
        doc::ForEachParagraph(
            part.blocks,
            [&](const auto&, size_t, const doc::Paragraph& paragraph) {
                // A label's format counts only where there is a label text, but the paragraph mark
                // counts even in an empty paragraph.
                if (!paragraph.format.list_text.empty()) add(paragraph.format.list_format);
                for (const doc::Inline& item : paragraph.inlines)
                    add(item.format);
                add(paragraph.mark_format);
            },
            doc::FloatTexts::kVisited);
    }
    return choices;
}

}  // namespace qb6::render
