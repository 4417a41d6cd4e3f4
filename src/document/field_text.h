#pragma once
// Finding a merge field's extent and current text in the paragraphs of one part.

#include <optional>
#include <string>
#include <vector>

#include "document/model.h"
#include "document/paragraph_walk.h"

namespace qb6::doc {

struct InlinePosition {
    size_t paragraph;  // index into the part's paragraphs in text order
    size_t index;      // index into that paragraph's inlines
};

// The part's paragraphs in text order, those of text boxes and frames after their anchor.
template <typename PartT>
auto ParagraphsOf(PartT& part) {
    using ParagraphT = std::conditional_t<std::is_const_v<PartT>, const Paragraph, Paragraph>;
    std::vector<ParagraphT*> paragraphs;
    ForEachParagraph(
        part.blocks,
        [&](auto&, size_t, ParagraphT& paragraph) { paragraphs.push_back(&paragraph); },
        FloatTexts::kVisited);
    return paragraphs;
}

// The closing marker of the field opened at `start`: the first closing marker of the same
// pairing number that is not taken by a later opening marker of that number. None when the
// field stays open to the end of the part.
template <typename ParagraphT>
std::optional<InlinePosition> FindFieldEnd(const std::vector<ParagraphT*>& paragraphs,
                                           InlinePosition start) {
    int32_t pairing = paragraphs[start.paragraph]->inlines[start.index].field.pairing;
    size_t open = 0;
    for (size_t p = start.paragraph; p < paragraphs.size(); ++p) {
        const auto& inlines = paragraphs[p]->inlines;
        for (size_t i = p == start.paragraph ? start.index + 1 : 0; i < inlines.size(); ++i) {
            const Inline& item = inlines[i];
            if (item.field.pairing != pairing) continue;
            if (item.kind == InlineKind::kFieldStart) {
                ++open;
            } else if (item.kind == InlineKind::kFieldEnd) {
                if (open == 0) return InlinePosition{p, i};
                --open;
            }
        }
    }
    return std::nullopt;
}

// The characters an inline contributes to a field's text.
inline void AppendFieldCharacters(std::string& out, const Inline& item) {
    switch (item.kind) {
        case InlineKind::kText:
        case InlineKind::kPageNumber:
        case InlineKind::kPageCount:
            out += item.text;
            break;
        case InlineKind::kTab:
            out += '\t';
            break;
        case InlineKind::kLineBreak:
            out += '\n';
            break;
        default:
            break;
    }
}

// Everything between the field's markers: the rest of the opening marker's paragraph, then each
// further paragraph preceded by a line feed; formatting dropped.
template <typename ParagraphT>
std::string FieldText(const std::vector<ParagraphT*>& paragraphs, InlinePosition start) {
    std::optional<InlinePosition> end = FindFieldEnd(paragraphs, start);
    size_t last = end ? end->paragraph : paragraphs.size() - 1;
    std::string text;
    for (size_t p = start.paragraph; p <= last; ++p) {
        if (p != start.paragraph) text += '\n';
        const auto& inlines = paragraphs[p]->inlines;
        size_t from = p == start.paragraph ? start.index + 1 : 0;
        size_t to = end && p == end->paragraph ? end->index : inlines.size();
        for (size_t i = from; i < to; ++i)
            AppendFieldCharacters(text, inlines[i]);
    }
    return text;
}

}  // namespace qb6::doc
