#pragma once
// The report document: what the readers of every stored form (RTF, tag form, HTML, plain text)
// produce and what the page view lays out. Plain data, no behaviour beyond small helpers.
//
// Units: lengths in twips (1/1440 inch), font sizes in half points, text in UTF-8.
// Formats are resolved: a reader applies style sheets, defaults and resets, so every run and
// every paragraph carries its complete format.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qb6::doc {

using Twips = int32_t;

struct Color {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const Color&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Page setup

struct PageSetup {
    Twips paper_width = 11906;  // A4 portrait
    Twips paper_height = 16838;
    Twips margin_left = 1440;
    Twips margin_right = 1440;
    Twips margin_top = 1440;
    Twips margin_bottom = 1440;
    Twips header_distance = 720;  // top edge of the paper to the top of the header
    Twips footer_distance = 720;  // bottom edge of the paper to the bottom of the footer
    bool landscape = false;       // paper_width/height are already given as laid out
    bool title_page = false;      // the first page has its own header and footer
    bool facing_pages = false;    // odd and even pages have their own header and footer
    bool operator==(const PageSetup&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Character format

enum class Underline : uint8_t {
    kNone,
    kSingle,
    kWords,  // words only, not the blanks between them
    kDouble,
    kThick,
    kDotted,
    kDash,
    kDashDot,
    kDashDotDot,
    kWave,
};

enum class VerticalPosition : uint8_t { kBaseline, kSuperscript, kSubscript };

// The kind of a font as the document describes it (RTF's font families), for choosing a font
// like it where the named one is not installed.
enum class FontFamily : uint8_t {
    kUnknown,
    kRoman,       // proportional with serifs (Times New Roman)
    kSwiss,       // proportional without serifs (Arial)
    kModern,      // fixed pitch (Courier New)
    kScript,      // handwriting
    kDecorative,  // display faces
    kTechnical,   // symbols
};

struct CharFormat {
    std::string font;  // font name as the document gives it; empty: default font
    FontFamily font_family = FontFamily::kUnknown;  // the kind of `font`, for a stand-in
    int32_t size_half_points = 24;                  // 12 pt
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool double_strike = false;
    bool hidden = false;  // not shown and not printed
    bool caps = false;    // shown in capitals
    bool small_caps = false;
    Underline underline = Underline::kNone;
    VerticalPosition vertical = VerticalPosition::kBaseline;
    std::optional<Color> color;      // none: automatic (black)
    std::optional<Color> highlight;  // background behind the characters; none: transparent
    Twips letter_spacing = 0;        // added after every character; negative: condensed
    bool operator==(const CharFormat&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Borders and shading (paragraphs, table rows, cells)

enum class BorderStyle : uint8_t {
    kNone,
    kSingle,
    kThick,
    kDouble,
    kDotted,
    kDashed,
    kDashSmall,
    kDotDash,
    kDotDotDash,
    kTriple,
    kWavy,
    kInset,
    kOutset,
    kEmboss,
    kEngrave,
};

struct Border {
    BorderStyle style = BorderStyle::kNone;
    Twips width = 0;             // line width; 0 with a style other than kNone: thinnest line
    Twips spacing = 0;           // space between the border and the text
    std::optional<Color> color;  // none: automatic (black)
    bool shadow = false;  // the box casts a shadow; not drawn, but it is a box of its own
    bool Present() const { return style != BorderStyle::kNone; }
    bool operator==(const Border&) const = default;
};

struct Borders {
    Border top;
    Border left;
    Border bottom;
    Border right;
    bool operator==(const Borders&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Paragraph format

enum class Alignment : uint8_t { kLeft, kCenter, kRight, kJustify };

enum class TabKind : uint8_t { kLeft, kCenter, kRight, kDecimal, kBar };

enum class TabLeader : uint8_t { kNone, kDots, kMiddleDots, kHyphens, kUnderline, kThick, kEquals };

struct TabStop {
    Twips position = 0;  // from the left indent's reference edge (the text area's left side)
    TabKind kind = TabKind::kLeft;
    TabLeader leader = TabLeader::kNone;
    bool operator==(const TabStop&) const = default;
};

enum class LineSpacingRule : uint8_t {
    kSingle,    // the font's natural line height
    kAtLeast,   // value: minimum line height in twips
    kExactly,   // value: line height in twips
    kMultiple,  // value: 240ths of a single line (360 = one and a half lines)
};

struct LineSpacing {
    LineSpacingRule rule = LineSpacingRule::kSingle;
    int32_t value = 0;
    bool operator==(const LineSpacing&) const = default;
};

struct ParagraphFormat {
    Alignment alignment = Alignment::kLeft;
    Twips left_indent = 0;
    Twips right_indent = 0;
    Twips first_line_indent = 0;  // relative to left_indent; negative: hanging
    Twips space_before = 0;
    Twips space_after = 0;
    LineSpacing line_spacing;
    std::vector<TabStop> tabs;  // ascending positions
    Borders borders;
    std::optional<Color> shading;  // background of the paragraph; none: transparent
    bool keep_together = false;
    bool keep_with_next = false;
    bool page_break_before = false;
    bool widow_control = false;  // no single first or last line of the paragraph on a page
    bool hyphenate = true;       // hyphenated when the document asks for automatic hyphenation
    // No spacing between this paragraph and a neighbour of the same style.
    bool contextual_spacing = false;
    int32_t style = 0;  // the paragraph style's number
    // A list item's label as shown (bullet or number) with what follows it (a tab, a blank or
    // nothing), drawn at the first-line indent before the text; empty: not a list item.
    std::string list_text;
    CharFormat list_format;
    bool operator==(const ParagraphFormat&) const = default;
};

// ---------------------------------------------------------------------------------------------
// Pictures

enum class PictureFormat : uint8_t { kUnknown, kPng, kJpeg, kWmf, kEmf, kBmp };

struct Picture {
    PictureFormat format = PictureFormat::kUnknown;
    std::string bytes;  // the picture file's bytes (a BMP without its file header as stored)
    // Size of the source: pixels for PNG/JPEG/BMP, hundredths of a millimetre for WMF/EMF;
    // 0 when unknown.
    int32_t source_width = 0;
    int32_t source_height = 0;
    Twips goal_width = 0;  // wanted size before scaling; 0: derive from the source size
    Twips goal_height = 0;
    // A bitmap's own size: its pixels at the resolution its header states (96 dpi where it
    // states none); 0 for metafiles and unreadable headers.
    Twips natural_width = 0;
    Twips natural_height = 0;
    int32_t scale_x = 100;  // percent
    int32_t scale_y = 100;
    Twips crop_left = 0;
    Twips crop_top = 0;
    Twips crop_right = 0;
    Twips crop_bottom = 0;
};

// ---------------------------------------------------------------------------------------------
// Inlines

// A merge field's opening marker. The closing marker carries the same pairing number; the
// field's current text is everything between the two, possibly over several paragraphs.
struct FieldMarker {
    std::string name;
    std::string command;
    std::string parameter;
    int32_t pairing = 0;
    bool form_field = false;
};

enum class InlineKind : uint8_t {
    kText,  // text: one run of characters of one format (no tabs, no line breaks)
    kTab,
    kLineBreak,  // new line within the paragraph
    kPageBreak,  // the rest of the paragraph starts on a new page
    kColumnBreak,
    kPicture,     // picture
    kFieldStart,  // field
    kFieldEnd,    // field.pairing
    kPageNumber,  // the current page number; text: the number as stored
    kPageCount,   // the number of pages; text: the number as stored
    kFootnote,    // a footnote's reference mark; text: its own mark, empty: numbered; note
    kNoteNumber,  // inside a footnote: the number of that footnote
};

struct Block;
using Blocks = std::vector<Block>;

struct Inline {
    InlineKind kind = InlineKind::kText;
    std::string text;   // kText, kPageNumber, kPageCount
    CharFormat format;  // applies to text, tabs, breaks, page numbers and the picture's line
    std::shared_ptr<const Picture> picture;  // kPicture
    FieldMarker field;                       // kFieldStart, kFieldEnd (pairing only)
    std::shared_ptr<const Blocks> note;      // kFootnote: the footnote's text
};

// Space between a box's edges and its text. In a cell, unset sides fall back to the row's,
// then to the row's gap (left and right) or 0 (top and bottom); in a text box to 0.
struct Padding {
    std::optional<Twips> left;
    std::optional<Twips> top;
    std::optional<Twips> right;
    std::optional<Twips> bottom;
};

// ---------------------------------------------------------------------------------------------
// Floating objects: pictures, text boxes and frames placed on the page apart from the text flow,
// each anchored to the paragraph it was written in.

// What an offset of a floating object counts from. Horizontally: the paper's left edge, the
// left margin or the left edge of the anchor's column; vertically: the paper's top edge, the
// top margin or the top of the anchor paragraph.
enum class FloatReference : uint8_t { kPage, kMargin, kColumn, kParagraph };

// Where the object stands within its reference: at its offset, or aligned to the reference's
// start (left, top), centre or end (right, bottom).
enum class FloatAlignment : uint8_t { kOffset, kStart, kCenter, kEnd };

enum class FloatWrap : uint8_t {
    kAround,     // lines beside the object get shorter
    kTopBottom,  // no text beside the object: the text goes on below it
    kNone,       // the text runs behind or in front of it (see behind_text)
};

struct FloatingObject {
    FloatReference horizontal = FloatReference::kColumn;
    FloatReference vertical = FloatReference::kParagraph;
    FloatAlignment align_x = FloatAlignment::kOffset;
    FloatAlignment align_y = FloatAlignment::kOffset;
    Twips x = 0;                   // offset of the left edge from the reference
    Twips y = 0;                   // offset of the top edge
    Twips width = 0;               // 0: as wide as the anchor's column
    Twips height = 0;              // 0: as high as its text
    bool height_at_least = false;  // a text that needs more room makes it higher
    FloatWrap wrap = FloatWrap::kAround;
    Twips wrap_distance_x = 0;  // room kept free left and right of the object
    Twips wrap_distance_y = 0;  // above and below
    bool behind_text = false;
    int32_t z_order = 0;                     // higher: drawn later, on top
    std::optional<Color> fill;               // none: transparent
    Border outline;                          // kNone: no outline
    Padding inset;                           // text box: room between the edges and the text
    std::shared_ptr<const Picture> picture;  // the picture that fills the object, if any
    Blocks text;                             // a text box's or frame's text; empty: none
};

// ---------------------------------------------------------------------------------------------
// Blocks

struct Paragraph {
    ParagraphFormat format;
    std::vector<Inline> inlines;
    // The format of the paragraph mark: the height of an empty paragraph comes from it.
    CharFormat mark_format{};
    // The paragraph ends its section (body only): the next paragraph starts the next entry of
    // Document::sections.
    bool ends_section = false;
    // Floating objects anchored here, in document order.
    std::vector<FloatingObject> floats{};
};

enum class CellVerticalAlignment : uint8_t { kTop, kCenter, kBottom };

// Which way a cell's lines run. Turned text keeps its own top: bottom to top turns it a quarter
// to the left (its top faces the cell's left side), top to bottom a quarter to the right.
enum class CellTextFlow : uint8_t { kHorizontal, kBottomToTop, kTopToBottom };

enum class CellMerge : uint8_t {
    kNone,
    kFirst,     // first cell of a merged range
    kContinue,  // merged into the cell before it (left, or above for a vertical merge)
};

struct CellFormat {
    // Right edge, from the left edge of the text area (like left); 0 in every cell of a row: the
    // row gives no edges, and the cells take their preferred widths or an even share.
    Twips right_boundary = 0;
    Twips preferred_width = 0;            // twips; 0: none
    int32_t preferred_width_percent = 0;  // of the available width, when no twips are given
    Padding padding;
    Borders borders;
    std::optional<Color> shading;
    CellVerticalAlignment vertical_alignment = CellVerticalAlignment::kTop;
    CellTextFlow text_flow = CellTextFlow::kHorizontal;
    CellMerge horizontal_merge = CellMerge::kNone;
    CellMerge vertical_merge = CellMerge::kNone;
};

struct Cell {
    CellFormat format;
    std::vector<Block> blocks;  // at least one paragraph in a read document
};

struct RowFormat {
    Twips left = 0;             // left edge of the row from the left edge of the text area
    Twips gap = 0;              // half the space between the texts of two neighbouring cells
    Padding padding;            // default cell padding of the row
    Twips height = 0;           // 0: as high as its content
    bool height_exact = false;  // height is exact rather than a minimum
    Alignment alignment = Alignment::kLeft;  // of the row between the margins
    bool header = false;  // repeated at the top of every page the table runs over
    bool keep_together = false;
    Borders borders;  // outer borders of the row
    Border inside_horizontal;
    Border inside_vertical;
};

struct Row {
    RowFormat format;
    std::vector<Cell> cells;  // in order; cells[i].format.right_boundary ascending
};

struct Table {
    std::vector<Row> rows;
};

struct Block {
    std::variant<Paragraph, Table> content;
};

// ---------------------------------------------------------------------------------------------
// Document parts

enum class PartKind : uint8_t { kBody, kHeader, kFooter, kOther };

enum class PageRange : uint8_t {
    kAllPages,
    kOddPages,
    kEvenPages,
    kFirstPage,
    kNotFirstPage,
    kLastPage,
    kNotLastPage,
    kNotFirstAndLastPages,
    kNone,  // stored but shown on no page
};

struct Part {
    PartKind kind = PartKind::kBody;
    PageRange range = PageRange::kAllPages;
    std::string name;
    int32_t section = 0;
    bool read_only = false;
    std::vector<Block> blocks;
};

// ---------------------------------------------------------------------------------------------
// Variables and the information group

enum class VariableKind : uint8_t { kText, kBinary };

enum class VariableType : uint8_t { kUntyped = 0, kText = 1, kInteger = 2, kYesNo = 3, kDate = 4 };

struct Variable {
    std::string name;
    std::string value;  // text: UTF-8; binary: the bytes
    VariableKind kind = VariableKind::kText;
    VariableType type = VariableType::kUntyped;
};

struct InfoEntry {
    std::string name;  // as written: "title", "subject", "author", ...
    std::string value;
};

// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Sections

enum class SectionStart : uint8_t { kNewPage, kContinuous, kOddPage, kEvenPage, kNewColumn };

struct Section {
    PageSetup page;
    SectionStart start = SectionStart::kNewPage;  // how the section begins after the one before
    bool restart_page_numbers = false;
    int32_t first_page_number = 1;  // with restart_page_numbers
};

// ---------------------------------------------------------------------------------------------

struct Document {
    PageSetup page;  // of the first section
    // Sections in body order (see Paragraph::ends_section); empty: one section of `page`.
    // Headers and footers belong to the section of their Part::section; a section without its
    // own takes those of the section before.
    std::vector<Section> sections;
    Twips default_tab = 720;          // distance of the default tab stops
    bool auto_hyphenation = false;    // the document asks for automatic hyphenation
    CharFormat default_format;        // font of runs with an empty font name, and the default size
    std::vector<Part> parts;          // storage order; exactly one body in a read document
    std::vector<Variable> variables;  // storage order; names unique without regard to case
    std::vector<InfoEntry> info;
};

}  // namespace qb6::doc
