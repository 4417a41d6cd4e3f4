#pragma once
// Turns the blocks of one document part into a QTextDocument laid out at 1440 units per inch
// (layout coordinates are twips). Merge fields keep their identity in the character format of
// their text, so that markers, hit-testing and the print merge pass can find them.

#include <QTextDocument>
#include <QTextFormat>
#include <memory>
#include <string>
#include <vector>

#include "document/model.h"

class QPaintDevice;

namespace qb6::render {

// Character-format property holding the 1-based index into `BuiltDocument::field_names` of the
// innermost merge field that the text belongs to (absent: no field).
inline constexpr int kFieldProperty = QTextFormat::UserProperty + 1;
// Character-format property set on the "[" and "]" markers shown around merge fields.
inline constexpr int kMarkerProperty = QTextFormat::UserProperty + 2;

struct BuildOptions {
    bool markers_shown = false;
    int page_number = 1;  // replaces the PAGE fields of headers and footers
    int page_count = 1;
};

// A paragraph that needs painting beyond what Qt draws: borders, or tab stops with leaders.
struct ParagraphDecoration {
    int block_number = 0;
    doc::Borders borders;
    std::vector<doc::TabStop> leader_tabs;
    double tab_origin = 0;  // x of the text area's left side in the block's layout
};

struct BuiltDocument {
    std::unique_ptr<QTextDocument> document;
    std::vector<std::string> field_names;  // in text order
    std::vector<ParagraphDecoration> decorations;
    bool has_page_fields = false;  // the text shows a page number or page count
    // Twips of room left of the text area (for tables reaching into the margin): the layout's
    // x = left_extension is the text area's left side.
    double left_extension = 0;
};

// Builds the part's blocks into a new document of the given text width (twips; 0: no width)
// whose layout uses `layout_device` (1440 dpi for pages; it must outlive the document). With
// no device the document is laid out at screen resolution, as flowing text for a text browser.
BuiltDocument BuildTextDocument(const std::vector<doc::Block>& blocks,
                                const doc::CharFormat& default_format, double width_twips,
                                QPaintDevice* layout_device, const BuildOptions& options);

}  // namespace qb6::render

namespace qb6::render {

// The body of `document` as flowing text at screen resolution (no pages), e.g. for a help text
// in a text browser that wraps it to its own width.
std::unique_ptr<QTextDocument> BuildFlowingTextDocument(const doc::Document& document);

}  // namespace qb6::render
