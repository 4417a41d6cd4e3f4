/*
 * Breaks a document into pages. The whole body is laid out first as a list of paragraphs and
 * tables; the flow then walks it with a cursor, y_, on the current page, starting pages as room
 * runs out and reserving space at the bottom for footnotes. Headers and footers are measured when
 * a page starts, because they shape its body area, but are placed only after the flow, when the
 * page count is known; floating objects follow them. The result owns the laid-out blocks, and the
 * pages point into those.
 */
#include "render/page_flow.h"

#include <algorithm>
#include <map>

#include "render/float_layout.h"
#include "render/hyphenation.h"
#include "render/layout_context.h"

namespace qb6::render {

namespace {

// Space between the body and the footnotes' separator, between the separator and the notes,
// and the separator's length as a share of the text width, as LibreOffice draws them.
constexpr double kNoteSeparatorGap = 114;
// Together with the gap above, the first note on a page costs 114 + 57 = 171 twips on top of its
// own height.
constexpr double kNoteSeparatorSpacing = 57;
constexpr double kNoteSeparatorShare = 0.25;
constexpr doc::Twips kNoteSeparatorWidth = 10;

// Text widths and page sizes both go through this clamp, so they agree on the same paper.
doc::Twips PaperSide(doc::Twips side) {
    return std::clamp(side, kSmallestPaperSide, kLargestPaperSide);
}

// Headers and footers that show page numbers are laid out for every page. One of more
// paragraphs than this (no real one has) is laid out once, with the numbers of its first page:
// its work must not grow with the number of pages.
constexpr size_t kLargestRenumberedMargin = 100;

// Counts the paragraphs of `blocks` into `paragraphs` and tells whether one shows a page
// number or the page count.
bool HasPageFields(const std::vector<doc::Block>& blocks, size_t& paragraphs) {
    bool found = false;
    for (const auto& block : blocks) {
        if (const auto* p = std::get_if<doc::Paragraph>(&block.content)) {
            ++paragraphs;
            for (const auto& item : p->inlines) {
                found = found || item.kind == doc::InlineKind::kPageNumber ||
                        item.kind == doc::InlineKind::kPageCount;
            }
            continue;
        }
        for (const auto& row : std::get<doc::Table>(block.content).rows) {
            for (const auto& cell : row.cells) {
                // The call stands on the left on purpose: after a first hit, `found ||` would skip
                // it and the cell's paragraphs would go uncounted.
                found = HasPageFields(cell.blocks, paragraphs) || found;
            }
        }
    }
    return found;
}

bool LaidOutPerPage(const doc::Part& part) {
    size_t paragraphs = 0;
    // && finishes HasPageFields before `paragraphs` is read, so the count is complete at the
    // comparison.
    return HasPageFields(part.blocks, paragraphs) && paragraphs <= kLargestRenumberedMargin;
}

// Null when no part is a body; the flow then has no entries but still starts a page.
const doc::Part* BodyOf(const doc::Document& document) {
    for (const auto& part : document.parts) {
        if (part.kind == doc::PartKind::kBody) return &part;
    }
    return nullptr;
}

// Where a page stands among the pages, for choosing its header and footer.
struct PagePlace {
    // Index into the sections, and into a MarginTable.
    int section = 0;
    bool first_of_section = false;
    bool first_of_document = false;
    // The number shown on the page, which a section may restart, not the page's position in the
    // document.
    int number = 1;
};

// The headers or footers of each section by page range, the first stored of a range; sorted
// once, so that finding a page's own costs no walk over all parts.
using MarginTable = std::vector<std::map<doc::PageRange, const doc::Part*>>;

MarginTable MarginsOf(const doc::Document& document, doc::PartKind kind, size_t sections) {
    MarginTable table(sections);
    for (const auto& part : document.parts) {
        // emplace leaves an existing entry alone, which is how the first stored part of a range
        // wins. A part whose section lies outside the table is left out.
        if (part.kind == kind && part.section >= 0 && static_cast<size_t>(part.section) < sections)
            table[static_cast<size_t>(part.section)].emplace(part.range, &part);
    }
    return table;
}

// The header or footer of a page from `table`: that of the page's section, else of the nearest
// section before it that has one.
const doc::Part* MarginPart(const MarginTable& table, const doc::Section& section,
                            const PagePlace& place) {
    // The nearest section with any part of this kind settles the matter, even when the answer is
    // null. `section` remains the page's own, so its title and facing settings also govern parts
    // inherited from an earlier section.
    for (int s = place.section; s >= 0; --s) {
        const auto& ranges = table[static_cast<size_t>(s)];
        if (ranges.empty()) continue;
        const auto find = [&](doc::PageRange range) -> const doc::Part* {
            const auto it = ranges.find(range);
            return it == ranges.end() ? nullptr : it->second;
        };
        const bool first = place.first_of_section;
        // A title page without a first-page part gets null and stays blank instead of falling back
        // to the ordinary part.
        if (first && (section.page.title_page || find(doc::PageRange::kFirstPage) != nullptr)) {
            return find(doc::PageRange::kFirstPage);
        }
        const bool odd = place.number % 2 == 1;
        // If nothing is stored for the page's side, the search goes on with the broader ranges.
        if (section.page.facing_pages) {
            if (const auto* p =
                    find(odd ? doc::PageRange::kOddPages : doc::PageRange::kEvenPages)) {
                return p;
            }
        }
        if (const auto* p = find(doc::PageRange::kAllPages)) return p;
        if (!place.first_of_document) {
            if (const auto* p = find(doc::PageRange::kNotFirstPage)) return p;
        }
        // Nothing broader is stored, so a part meant for one side serves either, the odd one
        // first: with both stored and facing pages off, page 2 shows the odd one.
        if (const auto* p = find(doc::PageRange::kOddPages)) return p;
        return find(doc::PageRange::kEvenPages);
    }
    return nullptr;
}

// Holds the state of a single layout. Run moves the results out, so it can be called only once per
// object. The document is kept by reference and several maps are keyed by addresses inside it, so
// it must outlive the flow and stay unchanged meanwhile.
class Flow {
  public:
    Flow(const doc::Document& document, const FlowOptions& options)
        : document_(document), context_(document) {
        context_.markers_shown = options.markers_shown;
        context_.hyphenator = document.auto_hyphenation ? Hyphenator::German() : nullptr;
        sections_ = document.sections;
        // Sections are indexed without a check, so there must be at least one; the document's own
        // page setup stands in.
        if (sections_.empty()) sections_.push_back(doc::Section{document.page});
        // The tables take their size from sections_, which must be complete by now.
        headers_ = MarginsOf(document, doc::PartKind::kHeader, sections_.size());
        footers_ = MarginsOf(document, doc::PartKind::kFooter, sections_.size());
    }

    PageBoxes Run() {
        const doc::Part* body = BodyOf(document_);
        // The order of steps matters: pages are cut from the finished body layout, headers and
        // footers may show the final page count, and PlaceFloats looks for anchors among all lines
        // of a page, including those PlaceMargins has added.
        LayOutBody(body);
        StartPage(true, true);  // the first page keeps the space before its first paragraph
        for (size_t i = 0; i < entries_.size() && !full_; ++i) {
            Entry& entry = entries_[i];
            if (entry.section != section_) StartSection(entry.section);
            if (entry.laid.paragraph) {
                FlowParagraph(i);
            } else {
                FlowTable(*entry.laid.table);
            }
        }
        // Earlier pages had their notes placed when the next page started; the last one has no
        // successor to do it.
        FinishPage();
        PlaceMargins();
        PlaceFloats();
        auto body_blocks = std::make_unique<LaidBlocks>();
        // The placed lines point at these paragraphs, so the entries move into the result instead
        // of ending with the flow.
        for (Entry& entry : entries_) {
            body_blocks->entries.push_back(std::move(entry.laid));
        }
        out_.owned.push_back(std::move(body_blocks));
        out_.body = std::move(context_.body_paragraphs);
        out_.body_length = context_.body_position;
        return std::move(out_);
    }

  private:
    struct Entry {
        StackEntry laid;
        int section = 0;
    };

    const doc::PageSetup& Setup() const { return sections_[static_cast<size_t>(section_)].page; }
    double TextWidth(int section) const {
        const auto& p = sections_[static_cast<size_t>(section)].page;
        // Margins that use up the paper leave a width of 1, not zero or less. Paper 11906 wide
        // with margins of 1417 on both sides gives 9072.
        return std::max(
            1.0, static_cast<double>(PaperSide(p.paper_width) - p.margin_left - p.margin_right));
    }

    void LayOutBody(const doc::Part* body) {
        if (body == nullptr) return;
        // Set for the body alone: headers, notes and the text of floating objects are laid out
        // later, with the flag off.
        context_.in_body = true;
        int section = 0;
        const int last_section = static_cast<int>(sections_.size()) - 1;
        for (const auto& block : body->blocks) {
            Entry entry;
            // If more paragraphs end a section than there are sections, the surplus blocks stay in
            // the last one.
            entry.section = std::min(section, last_section);
            const double width = TextWidth(entry.section);
            if (const auto* paragraph = std::get_if<doc::Paragraph>(&block.content)) {
                entry.laid.paragraph = LayOutBodyParagraph(*paragraph, width, context_);
                // The paragraph that ends a section still belongs to it; the count moves on for
                // the next block.
                if (paragraph->ends_section) ++section;
            } else {
                entry.laid.table =
                    LayOutTable(std::get<doc::Table>(block.content), width, context_, 1);
            }
            if (entry.laid.paragraph && !entries_.empty() && entries_.back().laid.paragraph) {
                LaidParagraph& above = *entries_.back().laid.paragraph;
                // PlaceLines reads how neighbouring boxes join, so this is settled for the whole
                // body before the first line is placed.
                JoinBorderBoxes(above, *entry.laid.paragraph,
                                SpacingBetween(above, *entry.laid.paragraph));
            }
            entries_.push_back(std::move(entry));
        }
        context_.in_body = false;
        // A field left open here must not run on into the next text laid out with the same
        // context; the other layouts in this class clear the list for the same reason.
        context_.open_fields.clear();
    }

    // ----- pages

    void StartSection(int section) {
        section_ = section;
        const auto& s = sections_[static_cast<size_t>(section)];
        // StartPage takes its number from next_number_, so the restart has to come first.
        if (s.restart_page_numbers) next_number_ = s.first_page_number;
        if (s.start == doc::SectionStart::kContinuous) {
            // A continuous section opens no page. Its page setup takes effect with the next page,
            // which then counts as the section's first.
            section_pending_ = true;
            return;
        }
        StartPage(true, true);
        const bool odd = page().number % 2 == 1;
        // A page on the wrong side is left without body text. With next_number_ at 4 and a section
        // that must start on an odd page, page 4 stays empty and the text begins on page 5.
        if ((s.start == doc::SectionStart::kOddPage && !odd) ||
            (s.start == doc::SectionStart::kEvenPage && odd)) {
            StartPage(true, true);
        }
    }

    Page& page() { return out_.pages.back(); }

    // `after_break` says that a break and not mere overflow led here, which lets the first
    // paragraph keep its space before. At the page limit no page is added and full_ is set, so
    // callers must test full_ before they place anything more.
    void StartPage(bool after_break, bool new_section) {
        if (!out_.pages.empty()) FinishPage();
        if (static_cast<int>(out_.pages.size()) >= kMostPages) {
            full_ = true;
            out_.cut_off = true;
            return;
        }
        new_section = new_section || section_pending_;
        section_pending_ = false;
        const doc::PageSetup& setup = Setup();
        Page next;
        next.size = QSizeF(PaperSide(setup.paper_width), PaperSide(setup.paper_height));
        next.number = next_number_++;
        // Built before the page is added, while an empty page list still marks the first page of
        // the document.
        PagePlace place{section_, new_section, out_.pages.empty(), next.number};
        // places_[i] describes pages[i]; PlaceMargins relies on both growing together.
        places_.push_back(place);
        const auto& section = sections_[static_cast<size_t>(section_)];
        const double header = MarginHeight(MarginPart(headers_, section, place));
        const double footer = MarginHeight(MarginPart(footers_, section, place));
        // A tall header pushes the body down: a margin of 1440 with a header at 720 that is 1000
        // high gives a top of 1720. The footer raises the bottom in the same way.
        const double top =
            std::max<double>(std::abs(setup.margin_top), setup.header_distance + header);
        double bottom = next.size.height() - std::abs(setup.margin_bottom);
        if (footer > 0)
            bottom = std::min(bottom, next.size.height() - setup.footer_distance - footer);
        // However tall header and footer are, 720 twips of body remain, so its height stays
        // positive.
        bottom = std::max(bottom, top + 720);
        next.body = QRectF(setup.margin_left, top, TextWidth(section_), bottom - top);
        const double margin_top = std::abs(setup.margin_top);
        next.margins =
            QRectF(setup.margin_left, margin_top, TextWidth(section_),
                   std::max(1.0, next.size.height() - margin_top - std::abs(setup.margin_bottom)));
        out_.pages.push_back(std::move(next));
        exclusions_.clear();
        // Works out object positions against page(), so the new page must already be in the list
        // and the old page's exclusions gone.
        AddMarginExclusions(section, place);
        y_ = top;
        at_top_ = true;
        after_break_ = after_break;
        notes_height_ = 0;
        notes_.clear();
        // The first paragraph here takes its own space before, not a distance from a paragraph on
        // the page above.
        previous_ = nullptr;
    }

    void FinishPage() {
        if (notes_.empty()) return;
        Page& p = page();
        // The notes end exactly at the bottom of the body. With the bottom at 14000 and one note
        // 240 high, 411 is reserved: the separator stands at 13703, and the note runs from 13760
        // to 14000.
        double y = p.body.bottom() - notes_height_ + kNoteSeparatorGap;
        doc::Border separator;
        separator.style = doc::BorderStyle::kSingle;
        separator.width = kNoteSeparatorWidth;
        p.rules.push_back({QPointF(p.body.left(), y),
                           QPointF(p.body.left() + p.body.width() * kNoteSeparatorShare, y),
                           separator});
        y += kNoteSeparatorSpacing;
        for (const LaidBlocks* note : notes_) {
            PlaceBlocks(*note, QPointF(p.body.left(), y), p);
            y += note->height;
        }
        // When the page limit stops the flow, StartPage has already finished this page and Run
        // finishes it again; the emptied list keeps the notes from being placed twice.
        notes_.clear();
    }

    // Rises up the page as notes are accepted, so body text and notes share the room from both
    // ends.
    double Bottom() const { return out_.pages.back().body.bottom() - notes_height_; }
    double BodyHeight() const { return out_.pages.back().body.height(); }

    // ----- headers and footers

    LaidBlocks* LaidMargin(const doc::Part* part) {
        if (part == nullptr) return nullptr;
        // Laid out once, at the text width of the section current at the first use, and then
        // shared. The raw pointers stay valid while `owned` grows, because it holds each stack
        // through a unique_ptr.
        if (const auto it = margins_.find(part); it != margins_.end()) return it->second;
        auto laid =
            std::make_unique<LaidBlocks>(LayOutBlocks(part->blocks, TextWidth(section_), context_));
        context_.open_fields.clear();
        LaidBlocks* raw = laid.get();
        out_.owned.push_back(std::move(laid));
        margins_.emplace(part, raw);
        return raw;
    }

    double MarginHeight(const doc::Part* part) {
        const LaidBlocks* laid = LaidMargin(part);
        return laid == nullptr ? 0 : laid->height;
    }

    // The top of a header or footer on its page.
    static double MarginTop(const doc::PageSetup& setup, doc::PartKind kind,
                            const LaidBlocks& laid) {
        // A header is placed by its top edge and a footer by its bottom edge, so a taller footer
        // begins higher up.
        if (kind == doc::PartKind::kHeader) return setup.header_distance;
        return PaperSide(setup.paper_height) - setup.footer_distance - laid.height;
    }

    // Headers and footers go on the pages once the page count is known; those that show page
    // numbers are laid out for every page.
    void PlaceMargins() {
        context_.page_count = static_cast<int>(out_.pages.size());
        for (size_t i = 0; i < out_.pages.size(); ++i) {
            Page& p = out_.pages[i];
            const PagePlace& place = places_[i];
            const auto& section = sections_[static_cast<size_t>(place.section)];
            const auto& setup = section.page;
            context_.page_number = p.number;
            for (const auto kind : {doc::PartKind::kHeader, doc::PartKind::kFooter}) {
                const doc::Part* part = MarginPart(
                    kind == doc::PartKind::kHeader ? headers_ : footers_, section, place);
                if (part == nullptr) continue;
                // The part is sure to be in the map: StartPage chose it from the same table and
                // place, and laid it out to measure it.
                const LaidBlocks* laid = margins_.at(part);
                auto per_page = per_page_.find(part);
                if (per_page == per_page_.end())
                    per_page = per_page_.emplace(part, LaidOutPerPage(*part)).first;
                if (per_page->second) {
                    // The layout made during the flow could not know the page count, so this one
                    // replaces it on the page. It goes to `owned` as well, since the placed lines
                    // point into it.
                    auto fresh = std::make_unique<LaidBlocks>(
                        LayOutBlocks(part->blocks, p.body.width(), context_));
                    context_.open_fields.clear();
                    laid = fresh.get();
                    out_.owned.push_back(std::move(fresh));
                }
                PlaceBlocks(*laid, QPointF(setup.margin_left, MarginTop(setup, kind, *laid)), p);
            }
        }
    }

    // ----- floating objects

    // The laid-out text of a text box or frame, laid out once.
    const LaidBlocks* FloatText(const doc::FloatingObject& object, double column_width) {
        if (object.text.empty()) return nullptr;
        // Keyed by the object's address, so the flow and PlaceFloats share one layout, at the
        // column width of the first request.
        if (const auto it = float_texts_.find(&object); it != float_texts_.end()) {
            return it->second;
        }
        auto laid = std::make_unique<LaidBlocks>(
            LayOutBlocks(object.text, FloatTextWidth(object, column_width), context_));
        context_.open_fields.clear();
        const LaidBlocks* raw = laid.get();
        out_.owned.push_back(std::move(laid));
        float_texts_.emplace(&object, raw);
        return raw;
    }

    // Measures against the current page, so it serves only while pages are being filled;
    // PlaceFloats passes its page explicitly.
    QRectF RectOf(const doc::FloatingObject& object, const FloatAnchor& anchor) {
        const LaidBlocks* text = FloatText(object, anchor.column_width);
        return FloatRect(object, FloatSize(object, text, anchor.column_width), page(), anchor);
    }

    // The room that the objects anchored to `paragraph` keep free of text on this page.
    void AddExclusions(const LaidParagraph& paragraph, const FloatAnchor& anchor) {
        for (const auto& object : paragraph.source->floats) {
            if (object.wrap == doc::FloatWrap::kNone || object.behind_text) continue;
            if (static_cast<int>(exclusions_.size()) >= kMostFloatsPerPage) return;
            const double dx = object.wrap_distance_x;
            const double dy = object.wrap_distance_y;
            // The wrap distances widen the blocked area: an object from x = 1000 to 3000 with a
            // distance of 180 blocks 820 to 3180.
            exclusions_.push_back({RectOf(object, anchor).adjusted(-dx, -dy, dx, dy), object.wrap});
        }
    }

    // Objects of the page's header and footer keep their room free of the body's text too.
    void AddMarginExclusions(const doc::Section& section, const PagePlace& place) {
        for (const auto kind : {doc::PartKind::kHeader, doc::PartKind::kFooter}) {
            const doc::Part* part =
                MarginPart(kind == doc::PartKind::kHeader ? headers_ : footers_, section, place);
            const LaidBlocks* laid = LaidMargin(part);
            if (laid == nullptr) continue;
            const QPointF origin(section.page.margin_left, MarginTop(section.page, kind, *laid));
            for (const StackEntry& entry : laid->entries) {
                // Counts objects anchored to paragraphs directly in the header or footer, not
                // those inside its tables.
                if (!entry.paragraph || entry.paragraph->source->floats.empty()) continue;
                AddExclusions(*entry.paragraph, {origin.x(), entry.paragraph->width,
                                                 origin.y() + entry.top, QRectF()});
            }
        }
    }

    // Whether any object's room lies between `top` and the bottom of the page's body.
    bool WrapsBelow(double top) const {
        return std::any_of(exclusions_.begin(), exclusions_.end(), [&](const Exclusion& ex) {
            return ex.rect.bottom() > top && ex.rect.top() < Bottom();
        });
    }

    // A table row `height` high moves below the objects it would run into: rows do not wrap.
    void PushBelowFloats(double height) {
        const QRectF& body = page().body;
        // Moving below one object can bring the row against another, hence the repeated passes. A
        // row 300 high at 1000 meets an object from 1100 to 1500 and moves to 1500, where one from
        // 1600 to 1900 sends it on to 1900. Objects wholly beside the body area do not count.
        for (size_t moves = 0; moves <= exclusions_.size(); ++moves) {
            double below = y_;
            for (const Exclusion& ex : exclusions_) {
                const QRectF& r = ex.rect;
                if (r.top() < y_ + height && r.bottom() > y_ && r.right() > body.left() &&
                    r.left() < body.right()) {
                    below = std::max(below, r.bottom());
                }
            }
            if (below <= y_) return;
            y_ = below;
        }
    }

    // Every page shows the objects anchored to the paragraphs that start on it, headers and
    // footers included.
    void PlaceFloats() {
        for (Page& p : out_.pages) {
            context_.page_number = p.number;
            // PlaceFloat receives the page itself and may add to it, so the loop runs over a copy
            // of the lines.
            const std::vector<PlacedLines> lines = p.lines;
            int placed = 0;
            for (const PlacedLines& l : lines) {
                const std::optional<FloatAnchor> anchor = AnchorOf(l);
                if (!anchor) continue;
                for (const auto& object : l.paragraph->source->floats) {
                    // `placed` counts over the whole page, not per paragraph, so once the limit is
                    // reached the remaining lines add nothing.
                    if (placed++ >= kMostFloatsPerPage) break;
                    const LaidBlocks* text = FloatText(object, anchor->column_width);
                    const QRectF rect = FloatRect(
                        object, FloatSize(object, text, anchor->column_width), p, *anchor);
                    PlaceFloat(object, rect, text, p);
                }
            }
        }
    }

    // ----- footnotes

    // Lays out the notes referenced in line `line` of `paragraph`; their height.
    double NotesOfLine(const LaidParagraph& paragraph, int line,
                       std::vector<const LaidBlocks*>& laid) {
        const ParagraphLine& l = paragraph.lines[static_cast<size_t>(line)];
        double height = 0;
        for (const auto& note : paragraph.text.notes) {
            if (note.index < l.start || note.index >= l.start + l.length || !note.note) continue;
            // Keyed by paragraph and text position, so a line tried on one page and moved to the
            // next does not lay out its notes again.
            const auto key = std::make_pair(&paragraph, note.index);
            auto it = laid_notes_.find(key);
            if (it == laid_notes_.end()) {
                context_.note_number = note.number;
                auto blocks = std::make_unique<LaidBlocks>(
                    LayOutBlocks(*note.note, page().body.width(), context_));
                context_.open_fields.clear();
                it = laid_notes_.emplace(key, blocks.get()).first;
                out_.owned.push_back(std::move(blocks));
            }
            // Appends to the caller's list. The space around the separator is not included in the
            // height; FlowParagraph adds it.
            laid.push_back(it->second);
            height += it->second->height;
        }
        return height;
    }

    // ----- paragraphs

    // Height that must fit below the current place for a keep-with-next paragraph: itself and
    // the start of what follows (the next paragraph's first lines or the next table's first
    // row), through a chain of such paragraphs.
    double KeptHeight(size_t index) const {
        // The space before the first paragraph is left to the caller. A kept heading 400 high, a
        // spacing of 120 and a following paragraph with widow control and lines of 240 need 400 +
        // 120 + 480 = 1000.
        double need = 0;
        for (size_t i = index; i < entries_.size(); ++i) {
            const Entry& entry = entries_[i];
            if (entry.laid.table) {
                const auto& rows = entry.laid.table->rows;
                if (!rows.empty()) need += rows.front().height;
                break;
            }
            const LaidParagraph& p = *entry.laid.paragraph;
            const int count = static_cast<int>(p.lines.size());
            if (i > index && entries_[i - 1].laid.paragraph) {
                need += SpacingBetween(*entries_[i - 1].laid.paragraph, p);
            }
            if (p.source->format.keep_with_next && i + 1 < entries_.size()) {
                need += p.LinesHeight(0, count);
                continue;
            }
            need += p.LinesHeight(0, std::min(count, p.source->format.widow_control ? 2 : 1));
            break;
        }
        return need;
    }

    void FlowParagraph(size_t index) {
        LaidParagraph& p = *entries_[index].laid.paragraph;
        const auto& f = p.source->format;
        int count = static_cast<int>(p.lines.size());
        // At the top of a page the break has already happened; another would leave an empty page
        // behind.
        if (f.page_break_before && !at_top_) StartPage(true, false);
        if (full_) return;
        double spacing = previous_ != nullptr ? SpacingBetween(*previous_, p) : p.space_before;
        if (previous_ == nullptr && !at_top_) spacing += pending_after_;
        // Space before is dropped where the text merely ran over to a new page, and kept after a
        // break.
        if (at_top_ && !after_break_) spacing = 0;

        if (!at_top_) {
            double need = spacing;
            if (f.keep_with_next && index + 1 < entries_.size()) {
                need += KeptHeight(index);
            } else if (f.keep_together) {
                need += p.LinesHeight(0, count);
            }
            // Moves on only if something must be kept, it does not fit here and an empty page
            // could hold it. Anything taller than the body starts here and splits as usual.
            if (need > spacing && y_ + need > Bottom() && need - spacing <= BodyHeight()) {
                StartPage(false, false);
                if (full_) return;
                spacing = 0;
            }
        }

        if (!full_) {
            WrapAroundFloats(p, y_ + spacing);
            // Breaking around objects can change the number of lines.
            count = static_cast<int>(p.lines.size());
        }

        int i = 0;
        // Each round settles lines [i, j) for the current page. Lines are taken one by one with
        // their notes, then widow control may give some back before anything is placed.
        while (i < count && !full_) {
            const double start = y_ + (i == 0 ? spacing : 0);
            std::vector<const LaidBlocks*> line_notes;
            int j = i;
            double notes = 0;
            bool forced = false;
            while (j < count) {
                std::vector<const LaidBlocks*> these;
                double more = NotesOfLine(p, j, these);
                // The separator above the first note of the page.
                if (more > 0 && notes_.empty() && notes == 0) {
                    more += kNoteSeparatorGap + kNoteSeparatorSpacing;
                }
                // A line has to fit together with its own notes. With the bottom at 14000 and a
                // first note 240 high, it must end by 14000 - 411 = 13589.
                const double bottom = Bottom() - notes - more;
                // The first line on an empty page is accepted whatever its height; otherwise the
                // loop would go on opening pages for it up to the limit.
                if (start + p.LinesHeight(i, j + 1) > bottom && !(j == i && at_top_)) break;
                notes += more;
                line_notes.insert(line_notes.end(), these.begin(), these.end());
                ++j;
                at_top_ = false;
                if (p.lines[static_cast<size_t>(j - 1)].page_break_after) {
                    forced = true;
                    break;
                }
            }
            if (j < count && !forced && f.widow_control && count >= 2) {
                // The test on y_ matters: at the top of the body the single line stays, since
                // sending it on would lead to the same situation on the next page.
                if (i == 0 && j == 1 && y_ > page().body.top()) {
                    j = 0;  // a lone first line goes with the rest
                } else if (count - j == 1 && j - i >= 2) {
                    --j;  // the last line does not stand alone on the next page
                }
            }
            if (j > i) {
                const double origin_y =
                    i == 0 ? start + p.border_top : start - p.lines[static_cast<size_t>(i)].top;
                PlaceLines(p, QPointF(page().body.left(), origin_y), i, j, page());
                y_ = start + p.LinesHeight(i, j);
                for (const LaidBlocks* note : line_notes) {
                    notes_.push_back(note);
                }
                notes_height_ += notes;
                at_top_ = false;
            }
            // A forced break after the last line still opens a page, on which the next paragraph
            // begins.
            if (j >= count && !forced) break;
            StartPage(forced, false);
            // Nothing of the paragraph placed yet: its spacing goes with the page's top.
            if (j == 0) spacing = 0;
            i = j;
        }
        // Set after the loop, because StartPage clears it whenever the paragraph runs over to
        // another page.
        previous_ = &p;
        pending_after_ = p.space_after;
    }

    // The paragraph's own objects take their room on the page; where objects stand beside or
    // below its place (its top at `top`), its lines break again around them.
    void WrapAroundFloats(LaidParagraph& p, double top) {
        const FloatAnchor anchor{page().body.left(), p.width, top, QRectF()};
        // Added before the test below, so that a paragraph also wraps around the objects anchored
        // to itself.
        AddExclusions(p, anchor);
        if (!WrapsBelow(top)) return;
        const double origin = top + p.border_top;
        const double left = page().body.left();
        BreakLines(p, context_, [&](double line_top, double height) {
            // The exclusions are in page coordinates but BreakLines counts from the paragraph, so
            // the origin is added going in and taken off `below` coming out.
            LineRoom room = RoomBeside(exclusions_, left, p.width, origin + line_top, height);
            room.below -= origin;
            return room;
        });
    }

    // ----- tables

    void FlowTable(const LaidTable& table) {
        // The space after the paragraph above is applied here, as a table has no spacing of its
        // own in this flow; it is dropped where the text ran over to a new page.
        if (!at_top_ || after_break_) y_ += pending_after_;
        previous_ = nullptr;
        pending_after_ = 0;
        size_t headers = 0;
        // Only header rows at the very start of the table are repeated; one after an ordinary row
        // is placed once.
        while (headers < table.rows.size() && table.rows[headers].header) {
            ++headers;
        }
        const auto next_page = [&](size_t r) {
            StartPage(false, false);
            // `r` is the next row to place. While it is still a header row, the header is not
            // complete and repeating it would show rows twice.
            if (full_ || r < headers) return;
            // at_top_ stays true after the repeated rows. If it were cleared, a row that does not
            // fit below them would be sent to a new page again and again.
            for (size_t h = 0; h < headers; ++h) {
                PlaceRow(table.rows[h], QPointF(page().body.left(), y_), page());
                y_ += table.rows[h].height;
            }
        };
        for (size_t r = 0; r < table.rows.size() && !full_; ++r) {
            const LaidRow& row = table.rows[r];
            if (!exclusions_.empty()) PushBelowFloats(row.height);
            // A row that cannot be split and stands at the top of a page is placed even if it runs
            // past the bottom, as no later page would offer more room.
            if (y_ + row.height <= Bottom() || (at_top_ && !Splittable(row))) {
                PlaceRow(row, QPointF(page().body.left(), y_), page());
                y_ += row.height;
                at_top_ = false;
                continue;
            }
            // A row marked to stay together gets one move to a fresh page; if it is still too tall
            // there, it is split after all.
            if (!at_top_ && (!Splittable(row) || row.keep_together)) {
                next_page(r);
                // At row 0 the unsigned index wraps around, and the loop's ++r brings it back to
                // 0.
                --r;  // the row again, at the top of the new page
                continue;
            }
            FlowSplitRow(row, r, next_page);
        }
    }

    // A row that does not fit breaks over pages between the lines of its cells.
    template <typename NextPage>
    void FlowSplitRow(const LaidRow& row, size_t r, const NextPage& next_page) {
        // Content already shown, per cell; empty stands for the start of the row.
        std::vector<double> from;
        bool first = true;
        while (!full_) {
            RowSlice slice = SliceRow(row, from, Bottom() - y_);
            bool done = true;
            for (size_t i = 0; i < slice.to.size(); ++i) {
                // The row is finished only when every cell has shown its content, so cells with
                // less text stay empty on later slices.
                if (slice.to[i] + 0.5 < row.cells[i].content.height) done = false;
            }
            // If all the content fits in a single slice, the row still keeps its full laid-out
            // height, which may exceed that of its content.
            if (done && first) slice.height = std::max(slice.height, row.height);
            if (slice.height > 0) {
                PlaceRowSlice(row, slice, QPointF(page().body.left(), y_), page());
                y_ += slice.height;
                at_top_ = false;
                first = false;
                from = slice.to;
            } else if (at_top_) {
                // Not even one line fits on an empty page: give up on the rest of the row.
                return;
            }
            if (done) return;
            // Reached with content left over. A slice of height 0 also comes here when the page
            // already holds something, and is tried once more on a fresh page.
            next_page(r + 1);
        }
    }

    const doc::Document& document_;
    LayoutContext context_;
    std::vector<doc::Section> sections_;
    MarginTable headers_;
    MarginTable footers_;
    // The whole body in order, laid out before the first page starts and moved into out_ at the
    // end.
    std::vector<Entry> entries_;
    PageBoxes out_;
    std::vector<PagePlace> places_;
    // This map and those for float texts and notes only point at stacks; out_.owned owns them.
    std::map<const doc::Part*, LaidBlocks*> margins_;
    std::map<const doc::Part*, bool> per_page_;  // see LaidOutPerPage
    std::map<const doc::FloatingObject*, const LaidBlocks*> float_texts_;
    std::vector<Exclusion> exclusions_;  // on the current page
    std::map<std::pair<const LaidParagraph*, int>, LaidBlocks*> laid_notes_;
    std::vector<const LaidBlocks*> notes_;  // on the current page
    int section_ = 0;
    // Set by a continuous section and used up by the next StartPage.
    bool section_pending_ = false;
    int next_number_ = 1;
    // Where the next body content goes, in twips from the top of the page.
    double y_ = 0;
    // Room taken by notes_ on this page, including the space around the separator.
    double notes_height_ = 0;
    // No body text on the page yet, apart from repeated table header rows.
    bool at_top_ = true;
    bool after_break_ = false;
    bool full_ = false;
    // The paragraph directly above on this page; null after a table.
    const LaidParagraph* previous_ = nullptr;
    // Space after the last paragraph, held back because its use depends on what follows.
    double pending_after_ = 0;
};

}  // namespace

// A fresh Flow for each call, so nothing carries over between documents.
PageBoxes LayOutPages(const doc::Document& document, const FlowOptions& options) {
    return Flow(document, options).Run();
}

}  // namespace qb6::render
