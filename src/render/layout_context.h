#pragma once
// What laying out one document needs besides the blocks themselves: the converted character
// formats, whether field markers are shown, the page numbers that page fields show, footnote
// numbering and hyphenation. One context serves one layout of one document.

#include <string>
#include <vector>

#include "document/model.h"
#include "render/char_formats.h"

namespace qb6::render {

class Hyphenator;
struct LaidParagraph;

// Deepest table nesting that is laid out; tables nested deeper show their text as paragraphs.
inline constexpr int kDeepestTable = 8;
// Floating objects placed on one page; those of further anchors are not shown.
inline constexpr int kMostFloatsPerPage = 64;

struct LayoutContext {
    explicit LayoutContext(const doc::Document& document)
        : formats(document.default_format),
          default_tab(document.default_tab > 0 ? document.default_tab : 720),
          auto_hyphenation(document.auto_hyphenation) {}

    CharFormats formats;
    double default_tab;
    bool auto_hyphenation;
    const Hyphenator* hyphenator = nullptr;
    bool markers_shown = false;
    int page_number = 1;  // shown by PAGE fields
    int page_count = 1;   // shown by NUMPAGES fields
    int footnotes = 0;    // footnotes numbered so far
    int note_number = 0;  // the footnote whose text is being laid out
    int leader_tabs = 0;  // tabs looked at for their leaders so far (see kMostLeaderTabs)

    // Merge fields open at the current place; a field may run over several paragraphs.
    struct OpenField {
        int32_t pairing = 0;
        std::string name;
        // Whether the field has shown a character yet (markers count).
        bool shown = false;
    };
    std::vector<OpenField> open_fields;
    // Body paragraphs are numbered in body order for the caret (see BodyPosition).
    bool in_body = false;
    int body_position = 0;
    std::vector<const LaidParagraph*> body_paragraphs;  // in body order

    // What laying out counts in the context, so that blocks can be laid out on trial (to
    // measure them) and the context then put back as it was.
    struct Counts {
        int footnotes;
        int leader_tabs;
        int body_position;
        size_t body_paragraphs;
        std::vector<OpenField> open_fields;
    };
    Counts SaveCounts() const {
        return {footnotes, leader_tabs, body_position, body_paragraphs.size(), open_fields};
    }
    void RestoreCounts(const Counts& counts) {
        footnotes = counts.footnotes;
        leader_tabs = counts.leader_tabs;
        body_position = counts.body_position;
        body_paragraphs.resize(counts.body_paragraphs);
        open_fields = counts.open_fields;
    }
};

}  // namespace qb6::render
