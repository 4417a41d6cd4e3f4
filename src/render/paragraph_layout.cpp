#include "render/paragraph_layout.h"

#include <QTextOption>
#include <algorithm>
#include <cmath>

#include "render/layout_context.h"

namespace qb6::render {

namespace {

constexpr double kThinnestBorder = 10;  // half a point, the thinnest line word processors draw
// Exact line height: the baseline at four fifths of the line, as LibreOffice places it.
constexpr double kExactAscentShare = 0.8;
// A paragraph narrower than this still gets its lines (they overflow rather than vanish).
constexpr double kNarrowestLine = 20;

// The most default tab stops laid down for a line that does not start at the text area's left
// side; a document with closer ones keeps Qt's stops from the line's start.
constexpr int kMostDefaultTabs = 64;

// Qt measures tab stops from the start of the line, the document from the left side of the
// text area: the stops are given from `origin`, the first line's start, where the tabs of most
// paragraphs stand (list labels, form lines).
QList<QTextOption::Tab> TabStops(const doc::ParagraphFormat& f, double origin, double width,
                                 double default_tab) {
    QList<QTextOption::Tab> tabs;
    const auto add = [&](const doc::TabStop& tab, double position) {
        tabs.append(QtTab(tab, position - origin));
    };
    // A hanging indent is a tab stop of its own: the list label or the first line's text
    // reaches the left indent by a tab.
    bool hanging_stop = f.first_line_indent < 0;
    const doc::TabStop hanging{f.left_indent, doc::TabKind::kLeft, doc::TabLeader::kNone};
    double last = origin;
    for (const auto& tab : f.tabs) {
        if (tab.kind == doc::TabKind::kBar) continue;
        if (hanging_stop && tab.position >= f.left_indent) {
            if (tab.position > f.left_indent && f.left_indent > origin) {
                add(hanging, f.left_indent);
            }
            hanging_stop = false;
        }
        add(tab, tab.position);
        last = std::max(last, static_cast<double>(tab.position));
    }
    if (hanging_stop && f.left_indent > origin) {
        add(hanging, f.left_indent);
        last = std::max(last, static_cast<double>(f.left_indent));
    }
    // Beyond the document's stops, default stops every `default_tab` from the left side.
    if (origin != 0 && default_tab > 0 && (width - last) / default_tab <= kMostDefaultTabs) {
        const doc::TabStop stop{};
        for (double at = (std::floor(last / default_tab) + 1) * default_tab; at < width;
             at += default_tab) {
            add(stop, at);
        }
    }
    return tabs;
}

Qt::Alignment AlignmentOf(doc::Alignment alignment) {
    switch (alignment) {
        case doc::Alignment::kCenter:
            return Qt::AlignHCenter;
        case doc::Alignment::kRight:
            return Qt::AlignRight | Qt::AlignAbsolute;
        case doc::Alignment::kJustify:
            return Qt::AlignJustify;
        default:
            return Qt::AlignLeft | Qt::AlignAbsolute;
    }
}

// The room above and below the baseline that the characters of [start, end) take. Runs are in
// text order and lines come in text order: `first_run` goes on from the runs that ended before
// the previous line, so a paragraph's lines cost one walk over its runs.
FontExtent ExtentOfLine(const ParagraphText& text, int start, int end, size_t& first_run) {
    FontExtent extent;
    bool any = false;
    while (first_run < text.runs.size() &&
           text.runs[first_run].start + text.runs[first_run].length <= start)
        ++first_run;
    for (size_t r = first_run; r < text.runs.size() && text.runs[r].start < end; ++r) {
        const auto& run = text.runs[r];
        if (run.start + run.length <= start) continue;
        extent.ascent = std::max(extent.ascent, run.extent.ascent);
        extent.descent = std::max(extent.descent, run.extent.descent);
        any = true;
    }
    return any ? extent : text.mark_extent;
}

// The farthest right tab stop: text aligned at a stop beyond the lines' right edge stands past
// that edge on its line, as Word sets it (grade lists, tables of contents).
double FarthestRightStop(const doc::ParagraphFormat& f) {
    double farthest = 0;
    for (const auto& tab : f.tabs) {
        if (tab.kind == doc::TabKind::kRight) farthest = std::max<double>(farthest, tab.position);
    }
    return farthest;
}

bool HasTab(const QTextLine& line, const QString& text) {
    return QStringView(text).mid(line.textStart(), line.textLength()).contains(QChar('\t'));
}

// Whether `line` runs to the end of the paragraph or to a line break.
bool ReachesItsEnd(const QTextLine& line, const QString& text) {
    const int end = line.textStart() + line.textLength();
    return end >= text.size() || text[end - 1] == QChar(QChar::LineSeparator);
}

// Height and baseline of a line of `natural` extent under the paragraph's spacing rule.
void ApplyLineSpacing(const doc::LineSpacing& spacing, FontExtent natural, ParagraphLine& line) {
    const double height = natural.ascent + natural.descent;
    line.height = height;
    line.baseline = natural.ascent;
    switch (spacing.rule) {
        case doc::LineSpacingRule::kSingle:
            break;
        case doc::LineSpacingRule::kAtLeast:
            if (spacing.value > height) {
                line.baseline += spacing.value - height;
                line.height = spacing.value;
            }
            break;
        case doc::LineSpacingRule::kExactly:
            if (spacing.value > 0) {
                line.height = spacing.value;
                line.baseline = spacing.value * kExactAscentShare;
            }
            break;
        case doc::LineSpacingRule::kMultiple:
            if (spacing.value > 0) {
                const double factor = spacing.value / 240.0;
                line.height = height * factor;
                // Less than single spacing takes the room from above the text.
                if (factor < 1) line.baseline = natural.ascent - (height - line.height);
            }
            break;
    }
}

// Finding where a tab starts and ends on its line is slow (a third of a millisecond in a long
// paragraph): past this many tabs of paragraphs with leaders in one document, no more leaders
// are drawn. A report has a few dozen.
constexpr int kMostLeaderTabs = 2000;

void FindLeaders(LaidParagraph& laid, const doc::ParagraphFormat& f, LayoutContext& context) {
    if (std::none_of(f.tabs.begin(), f.tabs.end(),
                     [](const doc::TabStop& t) { return t.leader != doc::TabLeader::kNone; })) {
        return;
    }
    const QString& text = laid.text.text;
    auto range = laid.text.formats.begin();  // in text order, like the tabs
    for (int i = 0; i < static_cast<int>(laid.lines.size()); ++i) {
        const QTextLine line = laid.layout->lineAt(i);
        const int end = laid.lines[i].start + laid.lines[i].length;
        for (int at = laid.lines[i].start; at < end; ++at) {
            if (text[at] != QChar('\t')) continue;
            ++laid.leader_tabs;
            if (++context.leader_tabs > kMostLeaderTabs) return;
            const double from = line.cursorToX(at);
            const double to = line.cursorToX(at + 1);
            // The stop the tab ends at is the first one beyond where it starts; default stops
            // have no leader.
            const auto stop = std::find_if(f.tabs.begin(), f.tabs.end(), [&](const auto& t) {
                return t.kind != doc::TabKind::kBar && t.position > from + 1;
            });
            if (stop == f.tabs.end() || stop->leader == doc::TabLeader::kNone || to <= from) {
                continue;
            }
            while (range != laid.text.formats.end() && range->start + range->length <= at)
                ++range;
            TabLeaderRun run{i, from, to, stop->leader, {}, QColor(Qt::black)};
            if (range != laid.text.formats.end() && at >= range->start) {
                run.font = range->format.font();
                run.color = range->format.foreground().color();
            }
            laid.leaders.push_back(run);
        }
    }
}

}  // namespace

QTextOption::Tab QtTab(const doc::TabStop& tab, double position) {
    QTextOption::Tab qt_tab(position, QTextOption::LeftTab);
    switch (tab.kind) {
        case doc::TabKind::kCenter:
            qt_tab.type = QTextOption::CenterTab;
            break;
        case doc::TabKind::kRight:
            qt_tab.type = QTextOption::RightTab;
            break;
        case doc::TabKind::kDecimal:
            qt_tab.type = QTextOption::DelimiterTab;
            qt_tab.delimiter = QChar(',');
            break;
        default:
            break;
    }
    return qt_tab;
}

double BorderLineWidth(const doc::Border& border) {
    if (!border.Present()) return 0;
    double width = std::max<double>(border.width, kThinnestBorder);
    if (border.style == doc::BorderStyle::kThick) width = std::max(width, 2 * kThinnestBorder);
    if (border.style == doc::BorderStyle::kDouble) width = width * 3;
    if (border.style == doc::BorderStyle::kTriple) width = width * 5;
    return width;
}

double BorderRoom(const doc::Border& border) {
    if (!border.Present()) return 0;
    return BorderLineWidth(border) + std::max<double>(border.spacing, 0);
}

double JoinBorderBoxes(LaidParagraph& above, LaidParagraph& below, double spacing) {
    const auto& a = above.source->format;
    const auto& b = below.source->format;
    const auto& borders = a.borders;
    const bool bordered = borders.top.Present() || borders.bottom.Present() ||
                          borders.left.Present() || borders.right.Present();
    if (!bordered || !(borders == b.borders) || a.left_indent != b.left_indent ||
        a.right_indent != b.right_indent) {
        return 0;
    }
    const double given_up = above.border_bottom;
    above.joined_below = true;
    above.border_bottom = 0;
    above.gap_below = spacing;
    below.joined_above = true;
    below.border_top = 0;
    return given_up;
}

double LaidParagraph::LinesHeight(int first, int last) const {
    first = std::clamp(first, 0, static_cast<int>(lines.size()));
    last = std::clamp(last, first, static_cast<int>(lines.size()));
    if (first == last) return 0;
    // From the paragraph's top: its first line may stand lower, below a floating object.
    const double top = first == 0 ? 0 : lines[first].top;
    double height = lines[last - 1].top + lines[last - 1].height - top;
    if (first == 0) height += border_top;
    if (last == static_cast<int>(lines.size())) height += border_bottom;
    return height;
}

std::unique_ptr<LaidParagraph> LayOutParagraph(const doc::Paragraph& paragraph, double width,
                                               LayoutContext& context) {
    const doc::ParagraphFormat& f = paragraph.format;
    auto laid = std::make_unique<LaidParagraph>();
    laid->source = &paragraph;
    laid->width = width;
    laid->text = BuildParagraphText(paragraph, context);
    laid->space_before = std::max<double>(f.space_before, 0);
    laid->space_after = std::max<double>(f.space_after, 0);
    laid->border_top = BorderRoom(f.borders.top);
    laid->border_bottom = BorderRoom(f.borders.bottom);

    const double first_start = f.left_indent + BorderRoom(f.borders.left) + f.first_line_indent;

    laid->layout = std::make_unique<QTextLayout>(laid->text.text);
    QTextOption option(AlignmentOf(f.alignment));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabs(TabStops(f, first_start, width, context.default_tab));
    option.setTabStopDistance(context.default_tab);
    laid->layout->setTextOption(option);
    laid->layout->setFormats(laid->text.formats);
    laid->layout->setCacheEnabled(true);

    BreakLines(*laid, context, nullptr);
    return laid;
}

void BreakLines(LaidParagraph& laid, LayoutContext& context, const LineRoomAt& room) {
    const doc::ParagraphFormat& f = laid.source->format;
    const double left = f.left_indent + BorderRoom(f.borders.left);
    const double right = laid.width - f.right_indent - BorderRoom(f.borders.right);
    const double first_start = left + f.first_line_indent;
    const bool left_aligned =
        f.alignment != doc::Alignment::kCenter && f.alignment != doc::Alignment::kRight;
    const double beyond_edge = left_aligned ? FarthestRightStop(f) : 0;
    laid.lines.clear();
    laid.leaders.clear();
    // Lines broken again look at the same tabs: they count once towards the document's cap.
    context.leader_tabs -= laid.leader_tabs;
    laid.leader_tabs = 0;
    size_t first_run = 0;
    const auto measure = [&](const QTextLine& line, ParagraphLine& metrics) {
        metrics.start = line.textStart();
        metrics.length = line.textLength();
        const FontExtent extent = ExtentOfLine(
            laid.text, metrics.start, metrics.start + std::max(1, metrics.length), first_run);
        ApplyLineSpacing(f.line_spacing, extent, metrics);
    };

    laid.layout->beginLayout();
    double y = 0;
    size_t next_break = 0;
    for (;;) {
        QTextLine line = laid.layout->createLine();
        if (!line.isValid()) break;
        double x = laid.lines.empty() ? first_start : left;
        line.setLineWidth(std::max(kNarrowestLine, right - x));
        if (beyond_edge > right && HasTab(line, laid.text.text)) {
            // A stop past the edge: the line reaches it when the text aligned there then ends
            // the line, as a page number in a table of contents does.
            line.setLineWidth(beyond_edge - x);
            if (!HasTab(line, laid.text.text) || !ReachesItsEnd(line, laid.text.text))
                line.setLineWidth(std::max(kNarrowestLine, right - x));
        }
        ParagraphLine metrics;
        measure(line, metrics);
        // A line moves down past objects that leave no room beside it; each move passes one
        // object's bottom, so there are at most as many moves as objects.
        for (int moves = 0; room && moves <= kMostFloatsPerPage; ++moves) {
            const LineRoom r = room(y, metrics.height);
            if (r.below > y) {
                y = r.below;
                continue;
            }
            const double from = std::max(x, r.from);
            const double to = std::min(right, r.to);
            if (from > x || to < right) {
                x = from;
                line.setLineWidth(std::max(kNarrowestLine, to - from));
                measure(line, metrics);
            }
            break;
        }
        metrics.top = y;
        line.setPosition(QPointF(x, y + metrics.baseline - line.ascent()));
        const int end = metrics.start + metrics.length;
        while (next_break < laid.text.page_breaks.size() &&
               laid.text.page_breaks[next_break] < end) {
            metrics.page_break_after = true;
            ++next_break;
        }
        y += metrics.height;
        laid.lines.push_back(metrics);
    }
    laid.layout->endLayout();
    laid.lines_height = y;
    FindLeaders(laid, f, context);
}

}  // namespace qb6::render
