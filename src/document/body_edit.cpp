#include "document/body_edit.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/cp1252.h"
#include "document/paragraph_walk.h"
#include "document/queries.h"

namespace qb6::doc {
namespace {

int Utf16Width(char32_t code_point) {
    return code_point >= 0x10000 ? 2 : 1;
}

// A character boundary in UTF-8 text: its byte offset and the UTF-16 units before it.
struct TextCut {
    size_t byte;
    int units;
};

// The boundary at `units`; one inside a surrogate pair moves to the pair's start, or with
// `round_up` to its end.
TextCut CutAt(std::string_view text, int units, bool round_up) {
    TextCut cut{0, 0};
    while (cut.byte < text.size() && cut.units < units) {
        size_t next = cut.byte;
        int width = Utf16Width(DecodeUtf8(text, next));
        if (cut.units + width > units && !round_up) break;
        cut = {next, cut.units + width};
    }
    return cut;
}

// `offset` in the paragraph moved off the middle of a surrogate pair.
int SnappedOffset(const Paragraph& paragraph, int offset, bool round_up) {
    int at = 0;
    for (const Inline& item : paragraph.inlines) {
        int length = InlineLength(item);
        if (item.kind == InlineKind::kText && at < offset && offset < at + length)
            return at + CutAt(item.text, offset - at, round_up).units;
        at += length;
    }
    return offset;
}

// A body paragraph with the block list that holds it, for edits that add or remove blocks.
struct BodyEntry {
    std::vector<Block>* container;
    size_t index;
    Paragraph* paragraph;
    int start;
    int length;
};

std::vector<BodyEntry> BodyEntries(Document& document) {
    std::vector<BodyEntry> entries;
    // The body is found by the const query; the document it lies in is ours to change.
    Part* body = const_cast<Part*>(FindBody(document));
    if (!body) return entries;
    int start = 0;
    ForEachParagraph(body->blocks,
                     [&](std::vector<Block>& container, size_t index, Paragraph& paragraph) {
                         int length = ParagraphLength(paragraph);
                         entries.push_back({&container, index, &paragraph, start, length});
                         start += length + 1;
                     });
    return entries;
}

// The entry that holds `position`, already clamped to the body.
BodyEntry& EntryAt(std::vector<BodyEntry>& entries, int position) {
    auto after = std::upper_bound(entries.begin(), entries.end(), position,
                                  [](int p, const BodyEntry& entry) { return p < entry.start; });
    return *std::prev(after);
}

int LastPlace(const std::vector<BodyEntry>& entries) {
    return entries.back().start + entries.back().length;
}

// Joins the text runs on both sides of inline index `seam` when they have the same format.
void MergeTextAt(std::vector<Inline>& inlines, size_t seam) {
    if (seam == 0 || seam >= inlines.size()) return;
    Inline& before = inlines[seam - 1];
    const Inline& after = inlines[seam];
    if (before.kind != InlineKind::kText || after.kind != InlineKind::kText ||
        !(before.format == after.format))
        return;
    before.text += after.text;
    inlines.erase(inlines.begin() + static_cast<std::ptrdiff_t>(seam));
}

int FieldDepthChange(const Inline& item) {
    if (item.kind == InlineKind::kFieldStart) return 1;
    if (item.kind == InlineKind::kFieldEnd) return -1;
    return 0;
}

// The inline index where text typed at `offset` goes. A text run that the offset falls inside
// is split there. Among the gaps that zero-width inlines leave at the offset, the first with
// the fewest open fields is taken, so typing beside a field stays outside it.
size_t GapForTyping(std::vector<Inline>& inlines, int offset) {
    size_t gap = 0;
    for (int at = 0; gap < inlines.size() && at < offset; ++gap) {
        int length = InlineLength(inlines[gap]);
        if (at + length > offset) {
            Inline& run = inlines[gap];  // only text is longer than one character
            size_t byte = CutAt(run.text, offset - at, false).byte;
            Inline tail = run;
            tail.text = run.text.substr(byte);
            run.text.resize(byte);
            inlines.insert(inlines.begin() + static_cast<std::ptrdiff_t>(gap) + 1, std::move(tail));
            return gap + 1;
        }
        at += length;
    }
    size_t best = gap;
    int depth = 0;
    int best_depth = 0;
    for (size_t i = gap; i < inlines.size() && InlineLength(inlines[i]) == 0; ++i) {
        depth += FieldDepthChange(inlines[i]);
        if (depth < best_depth) {
            best_depth = depth;
            best = i + 1;
        }
    }
    return best;
}

// The format of typed text: that of the text before the gap, else after it, else the mark's.
CharFormat TypingFormat(const Paragraph& paragraph, size_t gap) {
    for (size_t i = gap; i > 0; --i)
        if (paragraph.inlines[i - 1].kind == InlineKind::kText)
            return paragraph.inlines[i - 1].format;
    for (size_t i = gap; i < paragraph.inlines.size(); ++i)
        if (paragraph.inlines[i].kind == InlineKind::kText) return paragraph.inlines[i].format;
    return paragraph.mark_format;
}

// Typed text as lines of inlines (runs, tabs, line breaks), their format still to be set.
std::vector<std::vector<Inline>> TypedLines(std::string_view utf8) {
    std::vector<std::vector<Inline>> lines(1);
    std::string run;
    auto flush = [&] {
        if (run.empty()) return;
        Inline item;
        item.text = std::move(run);
        lines.back().push_back(std::move(item));
        run.clear();
    };
    auto add = [&](InlineKind kind) {
        flush();
        Inline item;
        item.kind = kind;
        lines.back().push_back(std::move(item));
    };
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = DecodeUtf8(utf8, i);
        if (c == '\r' || c == '\n' || c == 0x2029) {
            if (c == '\r' && i < utf8.size() && utf8[i] == '\n') ++i;
            flush();
            lines.emplace_back();
        } else if (c == '\t') {
            add(InlineKind::kTab);
        } else if (c == 0x2028) {
            add(InlineKind::kLineBreak);
        } else if (c >= 0x20 && c != 0x7F) {
            AppendUtf8(run, c);  // also turns malformed bytes into U+FFFD
        }
    }
    flush();
    return lines;
}

// Removes the characters in [from, to) of the paragraph (both on character boundaries); field
// markers stay, emptied runs go.
void DeleteCharacters(Paragraph& paragraph, int from, int to) {
    std::vector<Inline> kept;
    size_t touched_begin = 0;
    size_t touched_end = 0;
    bool touched = false;
    int at = 0;
    for (Inline& item : paragraph.inlines) {
        int length = InlineLength(item);
        int start = at;
        at += length;
        if (length == 0 || at <= from || start >= to) {
            kept.push_back(std::move(item));
            continue;
        }
        if (!touched) touched_begin = kept.size();
        touched = true;
        if (item.kind == InlineKind::kText) {
            size_t cut_from = CutAt(item.text, std::max(from, start) - start, false).byte;
            size_t cut_to = CutAt(item.text, std::min(to, at) - start, false).byte;
            item.text.erase(cut_from, cut_to - cut_from);
            if (!item.text.empty()) kept.push_back(std::move(item));
        }
        touched_end = kept.size();
    }
    // Runs of one format that the removal brought together become one.
    for (size_t seam = touched_end; touched && seam >= std::max<size_t>(touched_begin, 1); --seam)
        MergeTextAt(kept, seam);
    paragraph.inlines = std::move(kept);
}

}  // namespace

int Utf16Length(std::string_view utf8) {
    int units = 0;
    for (size_t i = 0; i < utf8.size();)
        units += Utf16Width(DecodeUtf8(utf8, i));
    return units;
}

int InlineLength(const Inline& item) {
    switch (item.kind) {
        case InlineKind::kText:
            return Utf16Length(item.text);
        case InlineKind::kFieldStart:
        case InlineKind::kFieldEnd:
        case InlineKind::kNoteNumber:
            return 0;
        default:
            return 1;
    }
}

int ParagraphLength(const Paragraph& paragraph) {
    int length = 0;
    for (const Inline& item : paragraph.inlines)
        length += InlineLength(item);
    return length;
}

void ForEachBodyParagraph(const Document& document,
                          const std::function<void(const Paragraph&, int start)>& fn) {
    const Part* body = FindBody(document);
    if (!body) return;
    int start = 0;
    ForEachParagraph(body->blocks, [&](const auto&, size_t, const Paragraph& paragraph) {
        fn(paragraph, start);
        start += ParagraphLength(paragraph) + 1;
    });
}

int BodyLength(const Document& document) {
    int length = 0;
    ForEachBodyParagraph(document, [&](const Paragraph& paragraph, int start) {
        length = start + ParagraphLength(paragraph) + 1;
    });
    return length;
}

std::optional<BodyPlace> FindBodyPlace(const Document& document, int position) {
    int length = BodyLength(document);
    if (length == 0) return std::nullopt;
    position = std::clamp(position, 0, length - 1);
    std::optional<BodyPlace> place;
    ForEachBodyParagraph(document, [&](const Paragraph& paragraph, int start) {
        if (!place && position <= start + ParagraphLength(paragraph))
            place = BodyPlace{&paragraph, SnappedOffset(paragraph, position - start, false), start};
    });
    return place;
}

int ParagraphStart(const Document& document, const Paragraph* paragraph) {
    int found = -1;
    ForEachBodyParagraph(document, [&](const Paragraph& candidate, int start) {
        if (&candidate == paragraph) found = start;
    });
    return found;
}

int InsertBodyText(Document& document, int position, std::string_view utf8) {
    std::vector<BodyEntry> entries = BodyEntries(document);
    if (entries.empty()) return 0;
    position = std::clamp(position, 0, LastPlace(entries));
    BodyEntry& entry = EntryAt(entries, position);
    Paragraph& paragraph = *entry.paragraph;
    int offset = SnappedOffset(paragraph, position - entry.start, false);
    position = entry.start + offset;

    std::vector<std::vector<Inline>> lines = TypedLines(utf8);
    int inserted = static_cast<int>(lines.size()) - 1;
    for (const std::vector<Inline>& line : lines)
        for (const Inline& item : line)
            inserted += InlineLength(item);
    if (inserted == 0) return position;

    size_t gap = GapForTyping(paragraph.inlines, offset);
    CharFormat format = TypingFormat(paragraph, gap);
    for (std::vector<Inline>& line : lines)
        for (Inline& item : line)
            item.format = format;

    std::vector<Inline>& inlines = paragraph.inlines;
    std::vector<Inline> tail(std::make_move_iterator(inlines.begin() + gap),
                             std::make_move_iterator(inlines.end()));
    inlines.resize(gap);
    lines.back().insert(lines.back().end(), std::make_move_iterator(tail.begin()),
                        std::make_move_iterator(tail.end()));
    size_t last_seam = lines.back().size() - tail.size();
    MergeTextAt(lines.back(), last_seam);
    inlines.insert(inlines.end(), std::make_move_iterator(lines.front().begin()),
                   std::make_move_iterator(lines.front().end()));
    MergeTextAt(inlines, gap);
    if (lines.size() == 1) return position + inserted;

    // The new paragraphs take the paragraph's format; the section end moves to the last one.
    // A page break before the paragraph stays with the first half only.
    std::vector<Block> added;
    for (size_t l = 1; l < lines.size(); ++l) {
        Paragraph next{paragraph.format, std::move(lines[l]), paragraph.mark_format};
        next.format.page_break_before = false;
        added.push_back(Block{std::move(next)});
    }
    std::get<Paragraph>(added.back().content).ends_section = paragraph.ends_section;
    paragraph.ends_section = false;
    auto at = entry.container->begin() + static_cast<std::ptrdiff_t>(entry.index) + 1;
    entry.container->insert(at, std::make_move_iterator(added.begin()),
                            std::make_move_iterator(added.end()));
    return position + inserted;
}

void DeleteBodyText(Document& document, int from, int to) {
    std::vector<BodyEntry> entries = BodyEntries(document);
    if (entries.empty()) return;
    int last = LastPlace(entries);
    from = std::clamp(from, 0, last);
    to = std::clamp(to, 0, last);
    if (to < from) std::swap(from, to);
    {
        const BodyEntry& first = EntryAt(entries, from);
        from = first.start + SnappedOffset(*first.paragraph, from - first.start, false);
        const BodyEntry& final = EntryAt(entries, to);
        to = final.start + SnappedOffset(*final.paragraph, to - final.start, true);
    }
    if (from == to) return;

    for (const BodyEntry& entry : entries) {
        int begin = std::max(from, entry.start);
        int end = std::min(to, entry.start + entry.length);
        if (begin < end) DeleteCharacters(*entry.paragraph, begin - entry.start, end - entry.start);
    }
    // Joined from the last mark backwards: removing a block moves only blocks after it.
    for (size_t i = entries.size() - 1; i-- > 0;) {
        const BodyEntry& entry = entries[i];
        const BodyEntry& next = entries[i + 1];
        int mark = entry.start + entry.length;
        if (mark < from || mark >= to) continue;
        if (next.container != entry.container || next.index != entry.index + 1) continue;
        Paragraph& paragraph = *entry.paragraph;
        if (paragraph.ends_section) continue;
        size_t seam = paragraph.inlines.size();
        std::vector<Inline>& moved = next.paragraph->inlines;
        paragraph.inlines.insert(paragraph.inlines.end(), std::make_move_iterator(moved.begin()),
                                 std::make_move_iterator(moved.end()));
        MergeTextAt(paragraph.inlines, seam);
        paragraph.ends_section = next.paragraph->ends_section;
        entry.container->erase(entry.container->begin() + static_cast<std::ptrdiff_t>(next.index));
    }
}

}  // namespace qb6::doc
