/*
 * Turns document blocks into a QTextDocument that Qt lays out. BuildTextDocument sets the layout
 * device, width and default font, then a Builder walks the blocks with one cursor per container
 * (the body or a table cell), calling itself for nested tables. Open merge fields, cached
 * character formats and the list of tables with row heights are shared over the whole walk; field
 * names and decorations go into the BuiltDocument. The blocks go in as one edit, and the row
 * heights follow after it has ended, because they are measured on the finished layout.
 */
#include "render/text_document_builder.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QPaintDevice>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "render/char_formats.h"
#include "render/fonts.h"
#include "render/paragraph_layout.h"
#include "render/picture_image.h"
#include "render/units.h"

namespace qb6::render {

namespace {

// Tables nested deeper than this are left out; report cards nest two or three levels.
constexpr int kDeepestTable = 16;
// Half an inch. Past a paragraph's own tab stops, tabs advance by this distance.
constexpr double kDefaultTabDistanceTwips = 720;
constexpr double kThinnestBorderTwips = 10;  // half a point, the thinnest line Word draws
// Two inches: a table reaching further left than this widens the text no more and starts at its
// left edge instead.
constexpr double kLargestExtensionTwips = 2880;

QColor ToQColor(const doc::Color& c) {
    return QColor(c.red, c.green, c.blue);
}

// Qt has fewer styles than the model: a triple line is drawn double, small dashes as dashes, and a
// style without a case here, such as thick, as a solid line. The weight of a thick line comes from
// BorderWidthTwips.
QTextFrameFormat::BorderStyle ToBorderStyle(doc::BorderStyle style) {
    switch (style) {
        case doc::BorderStyle::kNone:
            return QTextFrameFormat::BorderStyle_None;
        case doc::BorderStyle::kDotted:
            return QTextFrameFormat::BorderStyle_Dotted;
        case doc::BorderStyle::kDashed:
        case doc::BorderStyle::kDashSmall:
            return QTextFrameFormat::BorderStyle_Dashed;
        case doc::BorderStyle::kDotDash:
            return QTextFrameFormat::BorderStyle_DotDash;
        case doc::BorderStyle::kDotDotDash:
            return QTextFrameFormat::BorderStyle_DotDotDash;
        case doc::BorderStyle::kDouble:
        case doc::BorderStyle::kTriple:
            return QTextFrameFormat::BorderStyle_Double;
        case doc::BorderStyle::kInset:
            return QTextFrameFormat::BorderStyle_Inset;
        case doc::BorderStyle::kOutset:
            return QTextFrameFormat::BorderStyle_Outset;
        case doc::BorderStyle::kEngrave:
            return QTextFrameFormat::BorderStyle_Groove;
        case doc::BorderStyle::kEmboss:
            return QTextFrameFormat::BorderStyle_Ridge;
        default:
            return QTextFrameFormat::BorderStyle_Solid;
    }
}

// The width a border takes in the layout; 0 when there is none. A double border needs room for two
// lines and the gap, so its width is tripled and is at least 45 twips, three CSS pixels: a width
// of 10 gives 45, a width of 20 gives 60. A thick one is at least 20.
double BorderWidthTwips(const doc::Border& border) {
    if (!border.Present()) return 0;
    double width = std::max<double>(border.width, kThinnestBorderTwips);
    if (border.style == doc::BorderStyle::kThick) width = std::max(width, 2 * kThinnestBorderTwips);
    if (border.style == doc::BorderStyle::kDouble) width = std::max(width * 3, 45.0);
    return width;
}

// Appends blocks to one document. BuildTopLevel comes first; ApplyRowHeights follows once the edit
// around it has ended. The document, the options and the result are held by reference and must
// outlive the builder.
class Builder {
  public:
    Builder(QTextDocument& document, const doc::CharFormat& default_format,
            const BuildOptions& options, double device_per_twip, BuiltDocument& out)
        : document_(document), options_(options), device_per_twip_(device_per_twip), out_(out) {
        // Runs that name no font take this family in ConvertCharFormat.
        default_font_ = default_format.font.empty() ? kFallbackFont : default_format.font;
    }

    // Builds the body at depth 0. The space before its first paragraph ends up as the root frame's
    // top margin.
    void BuildTopLevel(const std::vector<doc::Block>& blocks) {
        QTextCursor cursor(&document_);
        // A new document already holds one empty block, so the container starts fresh and the
        // first paragraph takes that block over.
        Container container{cursor, true, false};
        // Paragraphs add this to their left margin and tables to theirs, so that text and tables
        // keep their places relative to each other.
        container.extension = out_.left_extension;
        BuildBlocks(container, blocks, 0);
        Finish(container);
        // Qt drops the top margin of a frame's first block: the frame keeps that space.
        const double first_space = LeadingSpace(blocks);
        if (first_space > 0) {
            // The frame's format is read, changed and set back, which keeps its other properties.
            QTextFrameFormat root = document_.rootFrame()->frameFormat();
            root.setTopMargin(CssPixels(first_space));
            document_.rootFrame()->setFrameFormat(root);
        }
    }

    // The space before the first paragraph, for a frame or a cell to keep. It is 0 when there are
    // no blocks or a table comes first, and a negative space counts as 0.
    static double LeadingSpace(const std::vector<doc::Block>& blocks) {
        if (blocks.empty()) return 0;
        const auto* paragraph = std::get_if<doc::Paragraph>(&blocks.front().content);
        return paragraph == nullptr ? 0 : std::max<double>(paragraph->format.space_before, 0);
    }

  private:
    // Where the next block goes: `fresh` means the cursor stands in an empty block that the
    // next paragraph takes over instead of opening a new one.
    struct Container {
        QTextCursor cursor;
        bool fresh = true;
        // The fresh block is the one Qt keeps behind a table. A paragraph taking it over gives its
        // top space to that table; if nothing follows, Finish flattens it.
        bool fresh_after_table = false;
        // Meaningful while `fresh_after_table` is set; it is not cleared when a paragraph follows.
        QTextTable* last_table = nullptr;  // the table just before the cursor
        double pending_space = 0;          // space after the previous paragraph, in twips
        // Stays 0 in table cells, since only the body's text is shifted.
        double extension = 0;              // room left of the text area for tables reaching into it
        // Set while the cursor stands in a cell's first block: receives that block's
        // character format.
        QTextCharFormat* cell_start_format = nullptr;
    };

    // Gives the waiting empty block its formats and marks it as used; the next paragraph then
    // opens a block of its own.
    void SetFreshBlock(Container& container, const QTextBlockFormat& format,
                       const QTextCharFormat& char_format) {
        container.cursor.setBlockFormat(format);
        // Setting the block's character format at the start of a cell would replace the cell's
        // format and lose its spans. The format is handed to FillCell instead, which merges it in.
        if (container.cell_start_format != nullptr) {
            *container.cell_start_format = char_format;
            // Cleared after the first use: later fresh blocks of the cell, such as the one behind
            // a nested table, carry their own character format.
            container.cell_start_format = nullptr;
        } else {
            container.cursor.setBlockCharFormat(char_format);
        }
        container.fresh = false;
        container.fresh_after_table = false;
    }

    // Dispatches the blocks in order. FillCell calls it again for the blocks of a cell, with
    // `depth` one higher.
    void BuildBlocks(Container& container, const std::vector<doc::Block>& blocks, int depth) {
        for (const auto& block : blocks) {
            if (const auto* paragraph = std::get_if<doc::Paragraph>(&block.content)) {
                BuildParagraph(container, *paragraph);
            } else if (depth < kDeepestTable) {
                // `depth` counts the tables around this one. It runs from 0 to 15, so sixteen
                // levels are built and a deeper table is skipped with its content.
                BuildTable(container, std::get<doc::Table>(block.content), depth);
            }
        }
    }

    // The block left empty after a table at the end of a container takes no room.
    void Finish(Container& container) {
        // Both flags are needed: an empty cell is fresh too, but its block follows no table and
        // keeps its normal height.
        if (container.fresh && container.fresh_after_table) Flatten(container);
    }

    // Qt keeps a block before and after every table; one that holds no paragraph of the
    // document takes no room.
    void Flatten(Container& container) {
        QTextBlockFormat format;
        format.setLineHeight(0, QTextBlockFormat::FixedHeight);
        QTextCharFormat tiny;
        tiny.setFontPointSize(1);
        SetFreshBlock(container, format, tiny);
    }

    // Character formats repeat run after run: each distinct one is converted once.
    QTextCharFormat CharFormat(const doc::CharFormat& f) {
        // The key has to hold each value that ConvertCharFormat reads. A value read there but
        // missing here would let two different formats share one cached entry.
        std::string key = f.font;
        // The separator marks where the font name ends, so that its last characters cannot be
        // taken for the values that follow.
        key += '\x1f';
        key += static_cast<char>('a' + static_cast<int>(f.font_family));
        key += std::to_string(f.size_half_points);
        // The size before the flags varies in length, but exactly six flags and then a non-digit
        // follow it, so the key stays unambiguous: 24 half-points in bold reads 24100000.
        for (bool flag : {f.bold, f.italic, f.strike, f.double_strike, f.caps, f.small_caps}) {
            key += flag ? '1' : '0';
        }
        key += static_cast<char>('a' + static_cast<int>(f.underline));
        key += static_cast<char>('a' + static_cast<int>(f.vertical));
        for (const auto& color : {f.color, f.highlight}) {
            // An absent colour has its own mark. For a highlight the difference shows: black
            // paints a background, none paints nothing.
            key += color ? QColor(ToQColor(*color)).name().toStdString() : std::string("-");
        }
        auto cached = char_formats_.find(key);
        if (cached == char_formats_.end()) {
            cached = char_formats_.emplace(std::move(key), ConvertCharFormat(f)).first;
        }
        // The cached format carries no field. Inside a field the index is set on a copy, because
        // the same format also occurs outside it or in other fields; with nested fields the
        // innermost one counts.
        if (open_fields_.empty()) return cached->second;
        QTextCharFormat format = cached->second;
        format.setProperty(kFieldProperty, open_fields_.back().index);
        return format;
    }

    // Converts without looking at open fields, so that the result can be cached for the whole
    // document.
    QTextCharFormat ConvertCharFormat(const doc::CharFormat& f) {
        QTextCharFormat format;
        const std::string& family = f.font.empty() ? default_font_ : f.font;
        // Copies just the properties that the font sets explicitly; size, weight and the others
        // are then set from the run itself.
        format.setFont(DocumentFont(family, f.size_half_points, default_font_, f.font_family),
                       QTextCharFormat::FontPropertiesSpecifiedOnly);
        // Sizes count half-points: 21 gives 10.5 points. A size of 0 or less means none was given
        // and becomes 12 points.
        format.setFontPointSize(f.size_half_points > 0 ? f.size_half_points / 2.0 : 12.0);
        format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(f.italic);
        format.setFontStrikeOut(f.strike || f.double_strike);
        format.setUnderlineStyle(UnderlineStyleOf(f.underline));
        // Capitals win when a run has both kinds.
        if (f.caps) {
            format.setFontCapitalization(QFont::AllUppercase);
        } else if (f.small_caps) {
            format.setFontCapitalization(QFont::SmallCaps);
        }
        if (f.vertical == doc::VerticalPosition::kSuperscript) {
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        } else if (f.vertical == doc::VerticalPosition::kSubscript) {
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        }
        // Black is set explicitly, as text without a foreground would take the text colour of the
        // palette it is painted with.
        format.setForeground(f.color ? ToQColor(*f.color) : QColor(Qt::black));
        if (f.highlight) format.setBackground(ToQColor(*f.highlight));
        return format;
    }

    // `top_space` comes from the caller since it also holds the space after the previous
    // paragraph. Tab stops with a leader are appended to `leader_tabs` for Decorate, as Qt's tab
    // stops have no leaders.
    QTextBlockFormat BlockFormat(const doc::ParagraphFormat& f, double top_space,
                                 std::vector<doc::TabStop>& leader_tabs) {
        QTextBlockFormat format;
        switch (f.alignment) {
            case doc::Alignment::kLeft:
                // Without AlignAbsolute Qt would swap left and right in right-to-left text.
                format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
                break;
            case doc::Alignment::kCenter:
                format.setAlignment(Qt::AlignHCenter);
                break;
            case doc::Alignment::kRight:
                format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
                break;
            case doc::Alignment::kJustify:
                format.setAlignment(Qt::AlignJustify);
                break;
        }
        // Horizontal indents are taken in device units, vertical spacing in 1/96 inch.
        format.setLeftMargin(f.left_indent * device_per_twip_);
        format.setRightMargin(f.right_indent * device_per_twip_);
        format.setTextIndent(f.first_line_indent * device_per_twip_);
        format.setTopMargin(CssPixels(top_space));
        // The space after a paragraph waits in the container's `pending_space` and is added to the
        // next top margin. As a bottom margin it would be lost in part, because Qt takes the
        // larger of two adjoining margins: 120 after and 240 before have to give 360 twips.
        format.setBottomMargin(0);
        switch (f.line_spacing.rule) {
            case doc::LineSpacingRule::kSingle:
                break;
            case doc::LineSpacingRule::kAtLeast:
                // A value of 0 or less leaves Qt's normal line height in place, here and in the
                // two cases below.
                if (f.line_spacing.value > 0) {
                    format.setLineHeight(f.line_spacing.value * device_per_twip_,
                                         QTextBlockFormat::MinimumHeight);
                }
                break;
            case doc::LineSpacingRule::kExactly:
                if (f.line_spacing.value > 0) {
                    format.setLineHeight(f.line_spacing.value * device_per_twip_,
                                         QTextBlockFormat::FixedHeight);
                }
                break;
            case doc::LineSpacingRule::kMultiple:
                if (f.line_spacing.value > 0) {
                    // The value counts 240ths of a line and Qt wants percent: 360 gives 150, one
                    // and a half lines.
                    format.setLineHeight(f.line_spacing.value * 100.0 / 240.0,
                                         QTextBlockFormat::ProportionalHeight);
                }
                break;
        }
        if (f.shading) format.setBackground(ToQColor(*f.shading));
        if (f.page_break_before) format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);

        // Tab stops count from the text area's left side; Qt counts from the line's start.
        const double line_start = f.left_indent + f.first_line_indent;
        QList<QTextOption::Tab> tabs;
        // A hanging paragraph has an implied tab stop at its left indent, where the text behind a
        // label lines up. With a left indent of 720 and a first line at -360, the line starts at
        // 360, so that stop lies 360 twips into the line and a stop at 1440 lies 1080 into it.
        bool hanging_stop_needed = f.first_line_indent < 0;
        for (const auto& tab : f.tabs) {
            // A bar tab draws a line and stops no text. A stop at or before the start of the line
            // can't be reached.
            if (tab.kind == doc::TabKind::kBar || tab.position <= line_start) continue;
            // A stop of the paragraph's own between the line's start and the indent, or on the
            // indent, replaces the implied one.
            if (tab.position <= f.left_indent) hanging_stop_needed = false;
            // The first stop beyond the indent: the implied one goes in before it, which keeps the
            // stops in ascending order.
            if (hanging_stop_needed && tab.position > f.left_indent) {
                tabs.append(
                    QTextOption::Tab(CssPixels(f.left_indent - line_start), QTextOption::LeftTab));
                hanging_stop_needed = false;
            }
            tabs.append(QtTab(tab, CssPixels(tab.position - line_start)));
            // Kept with its position in the text area, not the one relative to the line.
            if (tab.leader != doc::TabLeader::kNone) leader_tabs.push_back(tab);
        }
        // No stop lies beyond the line's start, so the implied one is still to be added.
        if (hanging_stop_needed) {
            tabs.append(
                QTextOption::Tab(CssPixels(f.left_indent - line_start), QTextOption::LeftTab));
        }
        if (!tabs.isEmpty()) format.setTabPositions(tabs);
        return format;
    }

    // Starts a paragraph's block: in the waiting empty block if there is one, otherwise in a new
    // one after the cursor.
    void OpenBlock(Container& container, const QTextBlockFormat& format,
                   const QTextCharFormat& char_format) {
        if (container.fresh) {
            SetFreshBlock(container, format, char_format);
        } else {
            container.cursor.insertBlock(format, char_format);
        }
    }

    // Adds one paragraph: the space above is settled first, then the block is opened and
    // decorated, then the list label and the inlines are inserted at the cursor. A page break
    // splits it into several blocks.
    void BuildParagraph(Container& container, const doc::Paragraph& paragraph) {
        const auto& f = paragraph.format;
        std::vector<doc::TabStop> leader_tabs;
        // Qt drops the top margin of a block that follows a table: the table's own bottom
        // margin keeps that space instead.
        double top_space = container.pending_space + f.space_before;
        if (container.fresh_after_table && container.last_table != nullptr) {
            QTextTableFormat table_format = container.last_table->format();
            // `pending_space` is 0 right after a table, so this margin is the paragraph's space
            // before alone.
            table_format.setBottomMargin(CssPixels(top_space));
            container.last_table->setFormat(table_format);
            // The table's margin holds the space now; leaving it here as well could count it
            // twice.
            top_space = 0;
        }
        QTextBlockFormat format = BlockFormat(f, top_space, leader_tabs);
        // Tab stops need no such shift, since they count from the start of the line.
        format.setLeftMargin(format.leftMargin() + container.extension * device_per_twip_);
        // Overwritten only after `top_space` has taken the previous paragraph's value.
        container.pending_space = f.space_after;
        // A block's character format gives an empty paragraph its height. Without inlines the list
        // label's format serves for that.
        const QTextCharFormat first_format =
            CharFormat(paragraph.inlines.empty() ? f.list_format : paragraph.inlines[0].format);
        OpenBlock(container, format, first_format);
        // Has to follow OpenBlock, because it records the number of the block the cursor stands
        // in.
        Decorate(container, f, leader_tabs);

        QTextCursor& cursor = container.cursor;
        if (!f.list_text.empty()) {
            cursor.insertText(QString::fromStdString(f.list_text), CharFormat(f.list_format));
        }
        for (const auto& item : paragraph.inlines) {
            // Hidden inlines are left out, but the ends of fields are still handled: skipping one
            // would leave `open_fields_` unbalanced and mark later text as part of a field that
            // has ended.
            if (item.format.hidden && item.kind != doc::InlineKind::kFieldStart &&
                item.kind != doc::InlineKind::kFieldEnd) {
                continue;
            }
            switch (item.kind) {
                case doc::InlineKind::kText:
                    cursor.insertText(QString::fromStdString(item.text), CharFormat(item.format));
                    break;
                case doc::InlineKind::kTab:
                    cursor.insertText(QStringLiteral("\t"), CharFormat(item.format));
                    break;
                case doc::InlineKind::kLineBreak:
                    // A line separator stays within the block; a new block would bring paragraph
                    // margins and a first-line indent with it.
                    cursor.insertText(QString(QChar::LineSeparator), CharFormat(item.format));
                    break;
                case doc::InlineKind::kPageBreak:
                case doc::InlineKind::kColumnBreak: {
                    // Qt's page break policy belongs to blocks, so the paragraph goes on in a
                    // second block with the same format. The space above belongs to the first part
                    // alone. A column break is treated as a page break, since the text has one
                    // column.
                    QTextBlockFormat next = format;
                    next.setTopMargin(0);
                    next.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                    cursor.insertBlock(next, CharFormat(item.format));
                    // Decorations are kept by block number, so the new part needs its own entry
                    // for the same borders and leaders.
                    Decorate(container, f, leader_tabs);
                    break;
                }
                case doc::InlineKind::kPicture:
                    if (item.picture) InsertPicture(cursor, *item.picture, CharFormat(item.format));
                    break;
                case doc::InlineKind::kFieldStart:
                    OpenField(cursor, item);
                    break;
                case doc::InlineKind::kFieldEnd:
                    CloseField(cursor, item);
                    break;
                case doc::InlineKind::kPageNumber:
                    // Tells the caller that the text holds numbers taken from the options, which
                    // are fixed at the time of building.
                    out_.has_page_fields = true;
                    cursor.insertText(QString::number(options_.page_number),
                                      CharFormat(item.format));
                    break;
                case doc::InlineKind::kPageCount:
                    out_.has_page_fields = true;
                    cursor.insertText(QString::number(options_.page_count),
                                      CharFormat(item.format));
                    break;
                case doc::InlineKind::kFootnote:
                    // Flowing text shows the mark only; notes belong to pages.
                    cursor.insertText(QString::fromStdString(item.text), CharFormat(item.format));
                    break;
                case doc::InlineKind::kNoteNumber:
                    break;
            }
        }
    }

    // Records the borders and tab leaders that QTextBlockFormat doesn't carry, under the number of
    // the current block. A paragraph with neither gets no entry. The numbers stay valid because
    // building adds blocks behind the recorded ones.
    void Decorate(Container& container, const doc::ParagraphFormat& f,
                  const std::vector<doc::TabStop>& leader_tabs) {
        const auto& b = f.borders;
        if (!b.top.Present() && !b.left.Present() && !b.bottom.Present() && !b.right.Present() &&
            leader_tabs.empty()) {
            return;
        }
        out_.decorations.push_back(
            {container.cursor.block().blockNumber(), b, leader_tabs, container.extension});
    }

    void OpenField(QTextCursor& cursor, const doc::Inline& item) {
        out_.field_names.push_back(item.field.name);
        // Taken after the name was added, so indexes start at 1: the first field has index 1 and
        // its name is `field_names[0]`. Qt reads a missing integer property as 0, which thus
        // stands for text outside fields.
        const int index = static_cast<int>(out_.field_names.size());
        open_fields_.push_back({item.field.pairing, index});
        // Inserted after the field was opened, so the opening marker carries the field's index
        // too.
        if (options_.markers_shown) InsertMarker(cursor, "[", item.format);
    }

    void CloseField(QTextCursor& cursor, const doc::Inline& item) {
        // Searched from the innermost field outwards by pairing number, so a field may end while
        // one opened later stays open. An end without an open start is ignored and shows no
        // marker.
        for (auto it = open_fields_.rbegin(); it != open_fields_.rend(); ++it) {
            if (it->pairing != item.field.pairing) continue;
            // Inserted before the entry is erased, so that CharFormat still finds the field open.
            if (options_.markers_shown) InsertMarker(cursor, "]", item.format);
            // `std::next(it).base()` is the forward iterator to the same entry as `it`;
            // `it.base()` would point one past it. Returning at once matters, as the erase
            // invalidates the loop's iterator.
            open_fields_.erase(std::next(it).base());
            return;
        }
    }

    void InsertMarker(QTextCursor& cursor, const char* text, const doc::CharFormat& f) {
        doc::CharFormat shown = f;
        shown.hidden = false;
        QTextCharFormat format = CharFormat(shown);
        format.setForeground(QColor(Qt::red));
        // Lets markers be told from the document's own text. It is set on a copy, as is the red
        // colour, so the cached format stays unchanged.
        format.setProperty(kMarkerProperty, true);
        cursor.insertText(QString::fromLatin1(text), format);
    }

    // Adds the picture as a resource of the document and refers to it by name from an image
    // character at the cursor.
    void InsertPicture(QTextCursor& cursor, const doc::Picture& picture,
                       const QTextCharFormat& char_format) {
        const QSizeF size = PictureSizeTwips(picture);
        // Decoded at twice the shown size, for a sharp picture at 200 % zoom.
        QImage image = DecodePicture(picture, QSize(static_cast<int>(size.width() / 7.5),
                                                    static_cast<int>(size.height() / 7.5)));
        // Bytes that can't be decoded still leave a box of the right size. It is drawn at 15 twips
        // to a pixel, the shown size at 96 dpi.
        if (image.isNull()) {
            image = PicturePlaceholder(
                QSize(static_cast<int>(size.width() / 15), static_cast<int>(size.height() / 15)));
        }
        // The counter gives each inserted picture its own name, so that no resource replaces an
        // earlier one.
        const QString name = QStringLiteral("qb6-picture:%1").arg(++picture_count_);
        document_.addResource(QTextDocument::ImageResource, QUrl(name), image);
        QTextImageFormat format;
        // Merged first, so that the picture keeps the run's properties, such as the index of the
        // field it stands in.
        format.merge(char_format);
        format.setName(name);
        // Set explicitly, because the pixels don't give the shown size: a picture 1440 twips wide
        // is decoded at up to 192 pixels and shown at 96.
        format.setWidth(CssPixels(size.width()));
        format.setHeight(CssPixels(size.height()));
        cursor.insertImage(format);
    }

    // ----- tables -------------------------------------------------------------------------

    struct CellPlace {
        // Points into the model's table, as `row` does, so a place is valid only as long as that
        // table.
        const doc::Cell* cell = nullptr;
        const doc::Row* row = nullptr;
        int row_index = 0;
        int column = 0;
        int column_span = 1;
        int row_span = 1;
        // The cell's place among the cells of its own row in the model, not on the grid; FillCell
        // chooses outer or inside borders by it.
        bool first_in_row = false;
        bool last_in_row = false;
    };

    // Builds a table in steps: the distinct cell edges of its rows become the columns of one grid,
    // the cells get places and spans on it, Qt's table is inserted and merged, and then the cells
    // are filled. Rows with edges 0, 2000, 5000 and 0, 3000, 5000 give three columns, and the
    // first row's second cell spans two of them.
    void BuildTable(Container& container, const doc::Table& table, int depth) {
        std::vector<double> bounds;
        for (const auto& row : table.rows) {
            double left = row.format.left;
            bounds.push_back(left);
            for (const auto& cell : row.cells) {
                // An edge left of the previous one is moved up to it; the cell then has no width
                // and gets no place below.
                const double right = std::max<double>(cell.format.right_boundary, left);
                bounds.push_back(right);
                left = right;
            }
        }
        std::sort(bounds.begin(), bounds.end());
        // Equal edges of different rows become one; unique needs them sorted for that.
        bounds.erase(std::unique(bounds.begin(), bounds.end(),
                                 [](double a, double b) { return std::abs(a - b) < 1; }),
                     bounds.end());
        const int columns = static_cast<int>(bounds.size()) - 1;
        const int rows = static_cast<int>(table.rows.size());
        // Returns before the container is touched, so a table without rows or width leaves the
        // text around it as it was.
        if (columns < 1 || rows < 1) return;
        auto column_of = [&](double x) {
            // The half twip of slack makes an edge find its own entry despite rounding: with edges
            // 0, 2000, 3000 and 5000, 3000 gives 2. The right edge of the table gives `columns`,
            // one past the last column.
            auto it = std::lower_bound(bounds.begin(), bounds.end(), x - 0.5);
            return static_cast<int>(std::min<std::ptrdiff_t>(it - bounds.begin(), columns));
        };

        // Places of the cells on the grid, with horizontal and vertical merges.
        std::vector<CellPlace> places;
        std::map<std::pair<int, int>, size_t> open_vertical;  // (column, span) → place
        for (int r = 0; r < rows; ++r) {
            const doc::Row& row = table.rows[r];
            double left = row.format.left;
            // The place opened last in this row, which a horizontally merged cell widens; empty at
            // the start of a row.
            std::optional<size_t> previous;
            std::map<std::pair<int, int>, size_t> next_vertical;
            for (size_t c = 0; c < row.cells.size(); ++c) {
                const doc::Cell& cell = row.cells[c];
                const double right = std::max<double>(cell.format.right_boundary, left);
                const int first = column_of(left);
                const int last = column_of(right);
                left = right;
                if (last <= first) continue;
                // The merged cell's place is stretched to this cell's right edge: from column 1 to
                // an edge at 4 makes a span of 3. A continuation with nothing before it falls
                // through and gets a place of its own.
                if (cell.format.horizontal_merge == doc::CellMerge::kContinue && previous) {
                    CellPlace& merged = places[*previous];
                    merged.column_span = last - merged.column;
                    merged.last_in_row = c + 1 == row.cells.size();
                    continue;
                }
                if (cell.format.vertical_merge == doc::CellMerge::kContinue) {
                    // Joins the cell above when that has the same column and the same span.
                    // Otherwise the cell falls through and becomes an ordinary one.
                    auto it = open_vertical.find({first, last - first});
                    if (it != open_vertical.end()) {
                        // Counted from the merge's first row: opened in row 1 and continued in row
                        // 3, it spans 3 rows.
                        places[it->second].row_span = r - places[it->second].row_index + 1;
                        next_vertical[it->first] = it->second;
                        // The cell before this one is no longer the neighbour, so a horizontal
                        // continuation that follows must not widen it.
                        previous.reset();
                        continue;
                    }
                }
                CellPlace place{&cell,        &row, r,      first,
                                last - first, 1,    c == 0, c + 1 == row.cells.size()};
                places.push_back(place);
                previous = places.size() - 1;
                if (cell.format.vertical_merge == doc::CellMerge::kFirst) {
                    next_vertical[{first, last - first}] = places.size() - 1;
                }
            }
            // Only merges started or continued in this row stay open. A row that doesn't continue
            // one ends it.
            open_vertical = std::move(next_vertical);
        }

        QTextTableFormat format;
        QList<QTextLength> widths;
        for (int i = 0; i < columns; ++i) {
            widths.append(
                QTextLength(QTextLength::FixedLength, CssPixels(bounds[i + 1] - bounds[i])));
        }
        format.setColumnWidthConstraints(widths);
        format.setWidth(
            QTextLength(QTextLength::FixedLength, CssPixels(bounds.back() - bounds[0])));
        // The table draws no border of its own; the cells bring theirs in FillCell.
        format.setBorder(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setBorderCollapse(true);
        // setMargin sets the four sides at once, so it has to come before the top and left
        // margins.
        format.setMargin(0);
        format.setTopMargin(CssPixels(container.pending_space));
        // The table's top margin holds that space now, so the paragraph after the table must not
        // add it again.
        container.pending_space = 0;
        // With an extension of 108, a table starting at -108 gets margin 0 and one starting at 0
        // gets 108. The lower bound of 0 holds back tables beyond the largest extension and nested
        // ones with a negative start.
        format.setLeftMargin(CssPixels(std::max(0.0, container.extension + bounds[0])));
        // Qt aligns the table as a whole, so the first row decides for the others.
        switch (table.rows[0].format.alignment) {
            case doc::Alignment::kCenter:
                format.setAlignment(Qt::AlignHCenter);
                break;
            case doc::Alignment::kRight:
                format.setAlignment(Qt::AlignRight);
                break;
            default:
                format.setAlignment(Qt::AlignLeft);
                break;
        }
        int header_rows = 0;
        // Counts the unbroken run of header rows at the top; one further down is an ordinary row.
        while (header_rows < rows && table.rows[header_rows].format.header)
            ++header_rows;
        // When the whole table is marked as header, no row is, since none would be left to follow
        // it.
        if (header_rows < rows) format.setHeaderRowCount(header_rows);

        // A table inserted into an empty block takes that block's place: an empty paragraph
        // of the document right before the table gets a block of its own first.
        if (!container.fresh && container.cursor.block().length() == 1) {
            container.cursor.insertBlock();
            // The new block starts as a copy of the paragraph's formats. Marking it fresh lets
            // Flatten replace them.
            container.fresh = true;
        }
        if (container.fresh) Flatten(container);
        QTextTable* qt_table = container.cursor.insertTable(rows, columns, format);
        for (const auto& place : places) {
            // Merging comes before filling, while the cells are still empty, so no content is
            // moved between cells.
            if (place.row_span > 1 || place.column_span > 1) {
                qt_table->mergeCells(place.row_index, place.column, place.row_span,
                                     place.column_span);
            }
        }
        // The order matters: places run row by row, as Qt keeps the cells in the document. Filling
        // a cell shifts the block numbers behind it, and Decorate has by then recorded only
        // numbers before them.
        for (const auto& place : places)
            FillCell(*qt_table, place, rows, depth);

        // Inner tables come first in this list, so their rows have their height when the
        // rows around them are measured.
        SizedTable sized{qt_table, depth, {}, {}};
        bool any_height = false;
        for (const auto& row : table.rows) {
            // A height of 0 or less asks for nothing and leaves the row as high as its content.
            sized.row_heights.push_back(std::max<double>(row.format.height, 0));
            any_height = any_height || row.format.height > 0;
        }
        for (const auto& place : places) {
            // A cell over several rows is left out: padding it to the height of its first row
            // would say nothing about the rows below.
            if (place.row_span == 1) {
                sized.cells.push_back(
                    {place.row_index, place.column, place.cell->format.vertical_alignment});
            }
        }
        if (any_height) out_sized_.push_back(std::move(sized));

        // The last position lies in the last cell; the next block is the one Qt keeps behind the
        // table, where the container goes on.
        container.cursor = qt_table->lastCursorPosition();
        container.cursor.movePosition(QTextCursor::NextBlock);
        container.fresh = true;
        container.fresh_after_table = true;
        container.last_table = qt_table;
    }

    // A border of the cell itself wins. Otherwise the row gives one, from its outer borders on the
    // table's outside and from its inside borders between cells.
    doc::Border EffectiveBorder(const doc::Border& own, const doc::Border& outer,
                                const doc::Border& inner, bool on_outside) {
        if (own.Present()) return own;
        return on_outside ? outer : inner;
    }

    // Sets a cell's borders, padding and shading, builds its blocks through BuildBlocks and writes
    // the format back at the end.
    void FillCell(QTextTable& table, const CellPlace& place, int rows, int depth) {
        const doc::CellFormat& f = place.cell->format;
        const doc::RowFormat& rf = place.row->format;
        QTextTableCell cell = table.cellAt(place.row_index, place.column);
        // Starts from the cell's present format, which holds the spans that mergeCells set.
        QTextTableCellFormat format = cell.format().toTableCellFormat();
        const bool top_row = place.row_index == 0;
        // A merged cell is at the bottom when its last row is: row 1 with a span of 2 ends a table
        // of 3 rows.
        const bool bottom_row = place.row_index + place.row_span >= rows;
        const doc::Border top =
            EffectiveBorder(f.borders.top, rf.borders.top, rf.inside_horizontal, top_row);
        const doc::Border bottom =
            EffectiveBorder(f.borders.bottom, rf.borders.bottom, rf.inside_horizontal, bottom_row);
        const doc::Border left = EffectiveBorder(f.borders.left, rf.borders.left,
                                                 rf.inside_vertical, place.first_in_row);
        const doc::Border right = EffectiveBorder(f.borders.right, rf.borders.right,
                                                  rf.inside_vertical, place.last_in_row);
        // Qt has separate setters for the four sides, so they are passed in. An absent border gets
        // width 0.
        auto apply = [](const doc::Border& b, auto set_width, auto set_style, auto set_brush) {
            set_width(CssPixels(BorderWidthTwips(b)));
            set_style(ToBorderStyle(b.style));
            set_brush(QBrush(b.color ? ToQColor(*b.color) : QColor(Qt::black)));
        };
        apply(
            top, [&](qreal w) { format.setTopBorder(w); },
            [&](auto s) { format.setTopBorderStyle(s); },
            [&](const QBrush& b) { format.setTopBorderBrush(b); });
        apply(
            bottom, [&](qreal w) { format.setBottomBorder(w); },
            [&](auto s) { format.setBottomBorderStyle(s); },
            [&](const QBrush& b) { format.setBottomBorderBrush(b); });
        apply(
            left, [&](qreal w) { format.setLeftBorder(w); },
            [&](auto s) { format.setLeftBorderStyle(s); },
            [&](const QBrush& b) { format.setLeftBorderBrush(b); });
        apply(
            right, [&](qreal w) { format.setRightBorder(w); },
            [&](auto s) { format.setRightBorderStyle(s); },
            [&](const QBrush& b) { format.setRightBorderBrush(b); });
        // Applied on both sides, so the texts of neighbouring cells stand two gaps apart.
        const double gap = std::max<double>(rf.gap, 0);
        format.setLeftPadding(CssPixels(gap));
        format.setRightPadding(CssPixels(gap));
        // Qt drops the top margin of the cell's first block, as it does in the body, so the
        // padding keeps that space.
        format.setTopPadding(CssPixels(LeadingSpace(place.cell->blocks)));
        format.setBottomPadding(0);
        if (f.shading) format.setBackground(ToQColor(*f.shading));
        switch (f.vertical_alignment) {
            case doc::CellVerticalAlignment::kTop:
                format.setVerticalAlignment(QTextCharFormat::AlignTop);
                break;
            case doc::CellVerticalAlignment::kCenter:
                format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
                break;
            case doc::CellVerticalAlignment::kBottom:
                format.setVerticalAlignment(QTextCharFormat::AlignBottom);
                break;
        }
        // The cell's format (with its spans) lives on the character that opens its first
        // block, which is also that block's character format: the first paragraph's character
        // format goes into the cell's format instead of replacing it.
        QTextCharFormat first_char_format;
        // A cell comes with one empty block, so its container starts fresh. Its extension stays 0.
        Container inner{cell.firstCursorPosition(), true, false};
        inner.cell_start_format = &first_char_format;
        BuildBlocks(inner, place.cell->blocks, depth + 1);
        // Qt drops the bottom margin of a cell's last block: the cell's padding keeps it.
        if (inner.pending_space > 0 && !inner.fresh) {
            format.setBottomPadding(CssPixels(inner.pending_space));
        }
        Finish(inner);
        // The paragraph's character properties are laid over the cell's. The spans survive, as a
        // character format from CharFormat or Flatten has none.
        format.merge(first_char_format);
        cell.setFormat(format);
    }

    struct SizedCell {
        int row;
        int column;
        doc::CellVerticalAlignment alignment;
    };
    // A table with at least one row height, kept until the layout can be measured. The document
    // owns the QTextTable.
    struct SizedTable {
        QTextTable* table;
        int depth;
        std::vector<double> row_heights;  // twips, 0: as high as the content
        std::vector<SizedCell> cells;
    };
    std::vector<SizedTable> out_sized_;

  public:
    // Gives the rows with a height their height: Qt knows no row heights, so each cell of
    // such a row is padded up to it once its content has been laid out.
    void ApplyRowHeights() {
        // Innermost tables first: their heights are part of the rows around them. All cells
        // of one depth are measured on one layout and padded in one edit.
        int depth = 0;
        for (const auto& sized : out_sized_)
            depth = std::max(depth, sized.depth);
        // Going outwards, each depth is measured on a layout that already includes the padding of
        // the tables inside it.
        for (; depth >= 0; --depth) {
            std::vector<std::pair<QTextTableCell, QTextTableCellFormat>> changes;
            for (const auto& sized : out_sized_) {
                if (sized.depth == depth) PadRows(sized, changes);
            }
            // Without changes no edit is opened, and the layout stays as it is.
            if (changes.empty()) continue;
            QTextCursor edit(&document_);
            edit.beginEditBlock();
            for (auto& [cell, format] : changes)
                cell.setFormat(format);
            edit.endEditBlock();
        }
    }

    // Collects the padding that this table's cells lack; the caller applies it after the
    // measuring. A row is at least as high as asked: one whose content is higher is not cut.
    void PadRows(const SizedTable& sized,
                 std::vector<std::pair<QTextTableCell, QTextTableCellFormat>>& changes) {
        const auto* layout = document_.documentLayout();
        for (const auto& place : sized.cells) {
            const double wanted = sized.row_heights[static_cast<size_t>(place.row)];
            if (wanted <= 0) continue;
            QTextTableCell cell = sized.table->cellAt(place.row, place.column);
            const QTextBlock first = cell.firstCursorPosition().block();
            const QTextBlock last = cell.lastCursorPosition().block();
            // From the top of the first block to the bottom of the last, which takes in nested
            // tables between them. Layout rectangles are in device units, hence the division.
            const double content = (layout->blockBoundingRect(last).bottom() -
                                    layout->blockBoundingRect(first).top()) /
                                   device_per_twip_;
            QTextTableCellFormat format = cell.format().toTableCellFormat();
            // Borders and paddings were set in CSS pixels, so they are converted back to twips for
            // the comparison.
            const double frame = (format.topBorder() + format.bottomBorder() + format.topPadding() +
                                  format.bottomPadding()) *
                                 kTwipsPerCssPixel;
            // With 600 twips wanted, 276 of content and 30 of frame, 294 are missing, which is
            // 19.6 CSS pixels.
            const double missing = CssPixels(wanted - content - frame);
            if (missing <= 0) continue;
            // The padding goes on the side away from the content; for centred content it is split
            // in halves.
            switch (place.alignment) {
                case doc::CellVerticalAlignment::kTop:
                    format.setBottomPadding(format.bottomPadding() + missing);
                    break;
                case doc::CellVerticalAlignment::kBottom:
                    format.setTopPadding(format.topPadding() + missing);
                    break;
                case doc::CellVerticalAlignment::kCenter:
                    format.setTopPadding(format.topPadding() + missing / 2);
                    format.setBottomPadding(format.bottomPadding() + missing / 2);
                    break;
            }
            // Noted and not applied yet, since changing a cell here would make the layout change
            // between two measurements.
            changes.emplace_back(cell, format);
        }
    }

  private:
    struct OpenFieldEntry {
        int32_t pairing;
        int index;
    };

    QTextDocument& document_;
    const BuildOptions& options_;
    double device_per_twip_;  // horizontal indents are taken in device units
    BuiltDocument& out_;
    std::string default_font_;
    // Innermost last. It belongs to the builder and not to a paragraph, so a field may run over
    // several paragraphs.
    std::vector<OpenFieldEntry> open_fields_;
    // Converted formats by the key built in CharFormat, without field indexes.
    std::map<std::string, QTextCharFormat> char_formats_;
    int picture_count_ = 0;
};

}  // namespace

// Prepares the document, builds the blocks into it and pads the rows. Without a layout device one
// unit counts as a CSS pixel; a width of 0 or less leaves the text width unset.
BuiltDocument BuildTextDocument(const std::vector<doc::Block>& blocks,
                                const doc::CharFormat& default_format, double width_twips,
                                QPaintDevice* layout_device, const BuildOptions& options) {
    BuiltDocument out;
    out.document = std::make_unique<QTextDocument>();
    QTextDocument& document = *out.document;
    document.setUndoRedoEnabled(false);
    document.setUseDesignMetrics(true);
    double device_per_twip = 1.0 / kTwipsPerCssPixel;
    if (layout_device != nullptr) {
        // The layout keeps the bare pointer, so the device has to live as long as the document is
        // laid out with it.
        document.documentLayout()->setPaintDevice(layout_device);
        device_per_twip = layout_device->logicalDpiX() / double(kLayoutDpi);
    }
    // Sets the margins of the root frame, so it has to come before BuildTopLevel puts the leading
    // space into the top one.
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setTabStopDistance(CssPixels(kDefaultTabDistanceTwips));
    // A word longer than the line is broken inside rather than running out of the text area.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setDefaultFont(
        DocumentFont(default_format.font, default_format.size_half_points, kFallbackFont));
    // Tables may start left of the text area (Word puts the cell border there so that the text
    // lines up): the text gets that much room on its left, and painting shifts it back.
    for (const auto& block : blocks) {
        if (const auto* table = std::get_if<doc::Table>(&block.content)) {
            for (const auto& row : table->rows) {
                // A row starting at -108 asks for 108 twips; one starting at 0 or further right
                // asks for none. Tables inside cells don't count.
                out.left_extension = std::max<double>(out.left_extension, -row.format.left);
            }
        }
    }
    // Has to be settled before building, as BuildTopLevel copies it into the body's container.
    out.left_extension = std::min(out.left_extension, kLargestExtensionTwips);
    // The extension is added to the width so that the text keeps its own: 9000 twips with an
    // extension of 108 give 9108, of which the first 108 lie left of the text.
    if (width_twips > 0)
        document.setTextWidth((width_twips + out.left_extension) * device_per_twip);

    Builder builder(document, default_format, options, device_per_twip, out);
    {
        // One edit: the layout follows once, not after every insertion.
        QTextCursor edit(&document);
        edit.beginEditBlock();
        builder.BuildTopLevel(blocks);
        edit.endEditBlock();
    }
    // After the edit has ended, because the cells are measured on the laid-out text.
    builder.ApplyRowHeights();
    return out;
}

// Builds the first body part with default options, without a width or a device. Without a body the
// result is an empty document with the same defaults. The field names and decorations are dropped,
// since only the text document is returned.
std::unique_ptr<QTextDocument> BuildFlowingTextDocument(const doc::Document& document) {
    for (const auto& part : document.parts) {
        if (part.kind != doc::PartKind::kBody) continue;
        return BuildTextDocument(part.blocks, document.default_format, 0, nullptr, {}).document;
    }
    return BuildTextDocument({}, document.default_format, 0, nullptr, {}).document;
}

}  // namespace qb6::render
