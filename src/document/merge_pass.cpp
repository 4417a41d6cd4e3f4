#include "document/merge_pass.h"

#include "document/field_text.h"

namespace qb6::doc {
namespace {

// The inlines of a replacement text: runs in `format`, tabs as tab inlines, one list per line.
std::vector<std::vector<Inline>> ReplacementLines(const std::string& text,
                                                  const CharFormat& format) {
    std::vector<std::vector<Inline>> lines(1);
    std::string run;
    auto flush = [&] {
        if (run.empty()) return;
        Inline item;
        item.text = std::move(run);
        item.format = format;
        lines.back().push_back(std::move(item));
        run.clear();
    };
    for (char c : text) {
        if (c == '\n') {
            flush();
            lines.emplace_back();
        } else if (c == '\t') {
            flush();
            Inline tab;
            tab.kind = InlineKind::kTab;
            tab.format = format;
            lines.back().push_back(std::move(tab));
        } else if (c != '\r') {
            run += c;
        }
    }
    flush();
    return lines;
}

// Where a paragraph of the part lies: its block list and index there.
struct Location {
    std::vector<Block>* container;
    size_t index;
};

std::vector<Location> LocationsOf(Part& part) {
    std::vector<Location> locations;
    ForEachParagraph(
        part.blocks,
        [&](std::vector<Block>& container, size_t index, Paragraph&) {
            locations.push_back({&container, index});
        },
        FloatTexts::kVisited);
    return locations;
}

// Replaces the content between the field's markers (the opening one at `start`) by `text`.
// Returns whether paragraphs were added or removed.
bool ReplaceFieldText(Part& part, const std::vector<Paragraph*>& paragraphs, InlinePosition start,
                      const std::string& text) {
    std::optional<InlinePosition> end = FindFieldEnd(paragraphs, start);
    Paragraph& first = *paragraphs[start.paragraph];
    size_t last_index = end ? end->paragraph : paragraphs.size() - 1;
    Paragraph& last = *paragraphs[last_index];
    size_t tail_from = end ? end->index : last.inlines.size();

    // The replacement takes the character format found at the field's start.
    CharFormat format = first.inlines[start.index].format;
    size_t stop = start.paragraph == last_index ? tail_from : first.inlines.size();
    for (size_t i = start.index + 1; i < stop; ++i) {
        if (first.inlines[i].kind == InlineKind::kText) {
            format = first.inlines[i].format;
            break;
        }
    }
    std::vector<std::vector<Inline>> lines = ReplacementLines(text, format);

    std::vector<Inline> tail(std::make_move_iterator(last.inlines.begin() + tail_from),
                             std::make_move_iterator(last.inlines.end()));
    first.inlines.resize(start.index + 1);
    if (start.paragraph == last_index && lines.size() == 1) {
        for (std::vector<Inline>* run : {&lines[0], &tail})
            for (Inline& item : *run)
                first.inlines.push_back(std::move(item));
        return false;
    }

    std::vector<Location> locations = LocationsOf(part);
    const Location& from = locations[start.paragraph];
    const Location& to = locations[last_index];
    if (from.container != to.container) {
        // The field runs across table cells: keep the block structure, empty what lies between,
        // and put the text, its lines joined by line breaks, at the start.
        for (size_t l = 0; l < lines.size(); ++l) {
            if (l > 0) {
                Inline line_break;
                line_break.kind = InlineKind::kLineBreak;
                line_break.format = format;
                first.inlines.push_back(std::move(line_break));
            }
            for (Inline& item : lines[l])
                first.inlines.push_back(std::move(item));
        }
        for (size_t p = start.paragraph + 1; p < last_index; ++p)
            paragraphs[p]->inlines.clear();
        last.inlines = std::move(tail);
        return false;
    }

    // The paragraphs replaced keep the floating objects anchored to them.
    std::vector<Block> replacement;
    Paragraph head{first.format, std::move(first.inlines)};
    head.floats = std::move(first.floats);
    if (&last != &first)
        head.floats.insert(head.floats.end(), std::make_move_iterator(last.floats.begin()),
                           std::make_move_iterator(last.floats.end()));
    for (size_t l = 0; l < lines.size(); ++l) {
        Paragraph paragraph = l == 0 ? std::move(head) : Paragraph{first.format, {}};
        for (Inline& item : lines[l])
            paragraph.inlines.push_back(std::move(item));
        if (l + 1 == lines.size())
            for (Inline& item : tail)
                paragraph.inlines.push_back(std::move(item));
        replacement.push_back(Block{std::move(paragraph)});
    }
    std::vector<Block>& container = *from.container;
    auto begin = container.begin() + static_cast<std::ptrdiff_t>(from.index);
    auto past = container.begin() + static_cast<std::ptrdiff_t>(to.index) + 1;
    auto at = container.erase(begin, past);
    container.insert(at, std::make_move_iterator(replacement.begin()),
                     std::make_move_iterator(replacement.end()));
    return true;
}

// The first opening marker at or after `from` in text order.
std::optional<InlinePosition> NextFieldStart(const std::vector<Paragraph*>& paragraphs,
                                             InlinePosition from) {
    for (size_t p = from.paragraph; p < paragraphs.size(); ++p) {
        const std::vector<Inline>& inlines = paragraphs[p]->inlines;
        for (size_t i = p == from.paragraph ? from.index : 0; i < inlines.size(); ++i)
            if (inlines[i].kind == InlineKind::kFieldStart) return InlinePosition{p, i};
    }
    return std::nullopt;
}

void MergePart(Part& part, const MergeCallback& callback) {
    std::vector<Paragraph*> paragraphs = ParagraphsOf(part);
    InlinePosition from{0, 0};
    while (std::optional<InlinePosition> start = NextFieldStart(paragraphs, from)) {
        std::string name = paragraphs[start->paragraph]->inlines[start->index].field.name;
        std::optional<std::string> replacement = callback(name, FieldText(paragraphs, *start));
        if (replacement) {
            // Text before the field keeps its place, so the field's opening marker does too.
            if (ReplaceFieldText(part, paragraphs, *start, *replacement))
                paragraphs = ParagraphsOf(part);
        }
        from = {start->paragraph, start->index + 1};
    }
}

}  // namespace

void RunMergePass(Document& document, const MergeCallback& callback) {
    for (Part& part : document.parts)
        if (part.kind == PartKind::kBody) MergePart(part, callback);
    for (Part& part : document.parts)
        if (part.kind != PartKind::kBody) MergePart(part, callback);
}

}  // namespace qb6::doc
