/*
 * Paints class overviews as landscape tables onto any paged device and can return them as the
 * bytes of a PDF. Each overview is laid out twice by the same code, first to count its pages and
 * then to paint them, so both runs have to break pages at the same places. A layout measures the
 * columns, picks the paper size from their sum, opens a page, splits the columns into groups that
 * fit its width, and paints the rows and then the notes. These steps hand their results on in
 * members of the painter object, so their order matters.
 */
#include "render/overview_pages.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <algorithm>

#include "base/datetime.h"
#include "check/overview_table.h"

namespace qb6::render {
namespace {

using check::TableCell;

constexpr double kMargin = 28;       // points, on every side
constexpr double kCellPoints = 7.5;  // the table's font size
constexpr double kTitlePoints = 11;
constexpr double kPadding = 2.5;        // points left and right of a cell's text
constexpr double kWidestColumn = 120;   // points; longer texts are cut with "…"
constexpr size_t kRepeatedColumns = 3;  // "Nr.", "Name", "Vorname" stand on every page
// Lengths above are in points of 1/72 inch and are converted by Pt(): at this resolution a point
// is 300 / 72 = 4.17 device pixels and the margin of 28 points about 117.
constexpr int kPdfDpi = 300;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// What a cell shows on paper: marks in the text as well as in the look.
QString CellText(const TableCell& cell) {
    return Q(check::MarkedText(cell));
}

// Holds the state of one run over one device. The painter is not begun in the constructor but with
// the first painted page, because the size and orientation of that page must be set before.
class OverviewPainter {
  public:
    explicit OverviewPainter(QPagedPaintDevice& device)
        : device_(device), unit_(device.logicalDpiY() / 72.0) {
        cell_font_ = QFont(QStringLiteral("Arial"));
        cell_font_.setPointSizeF(kCellPoints);
        bold_font_ = cell_font_;
        bold_font_.setBold(true);
        title_font_ = bold_font_;
        title_font_.setPointSizeF(kTitlePoints);
    }

    bool Paint(const std::vector<const check::ClassOverview*>& overviews) {
        for (const check::ClassOverview* overview : overviews) {
            if (!PaintOne(*overview)) return false;
        }
        // No page has been opened if the list is empty; beginning here gives the device one blank
        // page, so that the painter can end properly.
        if (!painter_.isActive() && !Begin()) return false;
        return painter_.end();
    }

  private:
    double Pt(double points) const { return points * unit_; }

    // With the device's margins at zero the painter's origin is the corner of the sheet; the
    // visible margin comes from `page_`.
    bool Begin() {
        device_.setPageMargins(QMarginsF(0, 0, 0, 0));
        return painter_.begin(&device_);
    }

    // Counting leaves the painter and the device's pages alone. When painting, begin() already
    // opens the first page, so calling newPage() for it would put an empty sheet in front.
    bool NewPage() {
        if (counting_) return true;
        if (!painter_.isActive()) return Begin();
        return device_.newPage();
    }

    // Lays the overview out twice: once only counting its pages, for "Seite n von m", then
    // painting them.
    bool PaintOne(const check::ClassOverview& overview) {
        counting_ = true;
        // The result can be ignored: a layout fails only through NewPage, which returns true while
        // counting. The page number it leaves behind is the total, and it starts again for every
        // overview.
        LayOut(overview);
        page_count_ = page_number_;
        counting_ = false;
        return LayOut(overview);
    }

    // One complete pass over an overview, painting or counting according to `counting_`. Anything
    // that affects heights or page breaks must be computed in both cases; only the drawing itself
    // may be left out.
    bool LayOut(const check::ClassOverview& overview) {
        overview_ = &overview;
        page_number_ = 0;
        table_ = check::TableOf(overview);
        // The findings stand below the table; their column would be too wide for paper.
        const size_t columns = table_.columns.size() - 1;
        MeasureColumns(columns);
        double total = 0;
        for (double width : widths_)
            total += width;
        // 842 points is the width of A4 in landscape, so a table wider than 842 - 56 = 786 points
        // goes onto A3. One that is too wide for A3 as well is split by GroupColumns.
        const bool wide = total > Pt(842 - 2 * kMargin);
        device_.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Size and orientation apply to the page opened next, so they are set before NewPage. The
        // counting pass sets them too, since `page_` is taken from the device's width and height.
        device_.setPageSize(QPageSize(wide ? QPageSize::A3 : QPageSize::A4));
        device_.setPageOrientation(QPageLayout::Landscape);
        if (!NewPage()) return false;
        page_ = QRectF(QPointF(0, 0), QSizeF(device_.width(), device_.height()))
                    .adjusted(Pt(kMargin), Pt(kMargin), -Pt(kMargin), -Pt(kMargin));
        GroupColumns(columns);

        std::vector<const std::vector<TableCell>*> rows;
        for (const auto& row : table_.rows)
            rows.push_back(&row);
        // The figures continue the same list of rows; this index marks where they begin, for their
        // bold labels and the black line above the first.
        const size_t figures_from = rows.size();
        for (const auto& row : table_.figures)
            rows.push_back(&row);
        const double row_height = QFontMetricsF(cell_font_, &device_).height() + Pt(3);
        bool first = true;
        // The test of `first` gives an overview without rows its page with heading and column
        // titles. With two column groups the pages alternate: rows with the first group, rows with
        // the second, then the next rows with the first again.
        for (size_t from = 0; from < rows.size() || first;) {
            size_t to = from;
            for (size_t group = 0; group < groups_.size(); ++group) {
                if (!first && !NewPage()) return false;
                first = false;
                PaintHeading();
                const double header_top = page_.top() + HeadingHeight();
                double y = header_top + HeaderRow(group, header_top);
                to = from;
                // The 14 points kept free at the bottom hold the page number, which takes 10, and
                // a small gap.
                while (to < rows.size() && y + row_height <= page_.bottom() - Pt(14)) {
                    PaintRow(group, *rows[to], y, row_height, to >= figures_from,
                             to == figures_from);
                    y += row_height;
                    ++to;
                }
                y_after_table_ = y;
            }
            // Without this the loop would repeat forever on a page too low for a row. An empty
            // table leaves here as well.
            if (to == from) break;  // not even one row fits: nothing more to do
            from = to;
        }
        return PaintNotes();
    }

    void MeasureColumns(size_t columns) {
        const QFontMetricsF cell(cell_font_, &device_);
        const QFontMetricsF bold(bold_font_, &device_);
        widths_.assign(columns, 0);
        for (size_t c = 0; c < columns; ++c) {
            double width = 0;
            // Titles are wrapped at spaces by HeaderRow, so just their longest word counts; cell
            // texts stay on one line and count in full.
            for (const QString& word : Q(table_.columns[c].title).split(' '))
                width = std::max(width, bold.horizontalAdvance(word));
            for (const auto* rows : {&table_.rows, &table_.figures}) {
                const bool labels = rows == &table_.figures && c == 1;  // bold, as painted
                for (const auto& row : *rows) {
                    // Bold text is wider, so each cell is measured in the weight PaintRow will
                    // use; otherwise it could be cut.
                    const QFontMetricsF& metrics = row[c].insufficient || labels ? bold : cell;
                    width = std::max(width, metrics.horizontalAdvance(CellText(row[c])));
                }
            }
            // A point to spare: eliding must not cut a text that was measured to fit.
            widths_[c] = std::min(width, Pt(kWidestColumn)) + 2 * Pt(kPadding) + Pt(1);
        }
    }

    // Columns after the repeated ones, in groups that fit the page beside them.
    void GroupColumns(size_t columns) {
        groups_.clear();
        double fixed = 0;
        for (size_t c = 0; c < std::min(kRepeatedColumns, columns); ++c)
            fixed += widths_[c];
        std::vector<size_t> group;
        double used = fixed;
        for (size_t c = kRepeatedColumns; c < columns; ++c) {
            // A column starts a new group when it no longer fits, but a group gets at least one
            // column, however wide. With 200 points repeated, 786 available and columns of 126,
            // four fit (704) and the fifth (830) moves on.
            if (!group.empty() && used + widths_[c] > page_.width()) {
                groups_.push_back(group);
                group.clear();
                used = fixed;
            }
            group.push_back(c);
            used += widths_[c];
        }
        // Added even if empty: a table with nothing beyond the repeated columns still needs one
        // group to be painted.
        groups_.push_back(group);
    }

    // The column indices of one group with the repeated ones in front. Titles and rows both take
    // their order from here, which keeps the cells under their titles.
    std::vector<size_t> Columns(size_t group) const {
        std::vector<size_t> columns;
        for (size_t c = 0; c < std::min(kRepeatedColumns, widths_.size()); ++c)
            columns.push_back(c);
        columns.insert(columns.end(), groups_[group].begin(), groups_[group].end());
        return columns;
    }

    double HeadingHeight() const { return QFontMetricsF(title_font_, &device_).height() + Pt(8); }

    // The class, school year, half-year and date at the top, the page number at the foot.
    void PaintHeading() {
        // Counted before the early return, because the counting pass gets its total from this
        // line.
        ++page_number_;
        if (counting_) return;
        painter_.setPen(Qt::black);
        painter_.setFont(title_font_);
        const QRectF top(page_.left(), page_.top(), page_.width(), HeadingHeight());
        painter_.drawText(top, Qt::AlignLeft | Qt::AlignTop,
                          QStringLiteral("Notenübersicht ") + Q(check::OverviewTitle(*overview_)));
        painter_.setFont(cell_font_);
        painter_.drawText(top, Qt::AlignRight | Qt::AlignTop,
                          QStringLiteral("Stand: ") + Q(FormatGermanDate(overview_->today)));
        const QRectF foot(page_.left(), page_.bottom() - Pt(10), page_.width(), Pt(10));
        painter_.drawText(foot, Qt::AlignRight | Qt::AlignBottom,
                          QStringLiteral("Seite %1 von %2").arg(page_number_).arg(page_count_));
    }

    // Returns the height of the title row in both passes, as LayOut places the rows by it. The box
    // of 1e6 is tall enough that the column width alone decides where titles wrap.
    double HeaderRow(size_t group, double top) {
        const std::vector<size_t> columns = Columns(group);
        const QFontMetricsF bold(bold_font_, &device_);
        double height = 0;
        for (size_t c : columns)
            height =
                std::max(height, bold.boundingRect(QRectF(0, 0, widths_[c] - 2 * Pt(kPadding), 1e6),
                                                   Qt::TextWordWrap, Q(table_.columns[c].title))
                                     .height());
        // Two points above and two below the text, the same as taken off when drawing it.
        height += Pt(4);
        if (counting_) return height;
        painter_.setFont(bold_font_);
        double x = page_.left();
        for (size_t c : columns) {
            const QRectF cell(x, top, widths_[c], height);
            painter_.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
            painter_.drawText(cell.adjusted(Pt(kPadding), Pt(2), -Pt(kPadding), -Pt(2)),
                              Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignBottom,
                              Q(table_.columns[c].title));
            x += widths_[c];
        }
        painter_.setPen(QPen(Qt::black, Pt(0.8)));
        painter_.drawLine(QPointF(page_.left(), top + height), QPointF(x, top + height));
        return height;
    }

    void PaintRow(size_t group, const std::vector<TableCell>& row, double top, double height,
                  bool figure, bool first_figure) {
        if (counting_) return;
        double x = page_.left();
        for (size_t c : Columns(group)) {
            const TableCell& cell = row[c];
            const QRectF box(x, top, widths_[c], height);
            if (cell.insufficient) painter_.fillRect(box, QColor(0xFF, 0xD6, 0xD6));
            // Filled second, so a cell that is both missing and insufficient appears grey.
            if (cell.missing) painter_.fillRect(box, QColor(0xF0, 0xF0, 0xF0));
            QFont font = cell.insufficient || (figure && c == 1) ? bold_font_ : cell_font_;
            font.setItalic(cell.missing);
            painter_.setFont(font);
            painter_.setPen(cell.missing ? QColor(0x60, 0x60, 0x60) : QColor(Qt::black));
            const QRectF text = box.adjusted(Pt(kPadding), 0, -Pt(kPadding), 0);
            const QString shown = QFontMetricsF(font, &device_)
                                      .elidedText(CellText(cell), Qt::ElideRight, text.width());
            painter_.drawText(
                text, Qt::AlignVCenter | (cell.number ? Qt::AlignRight : Qt::AlignLeft), shown);
            x += widths_[c];
        }
        // The first row of figures has a strong black line above it and none below; other rows
        // have a thin grey one at their lower edge. After the loop `x` is the table's right edge,
        // where the line ends.
        painter_.setPen(QPen(first_figure ? Qt::black : QColor(0xC0, 0xC0, 0xC0),
                             Pt(first_figure ? 0.8 : 0.3)));
        const double line = first_figure ? top : top + height;
        painter_.drawLine(QPointF(page_.left(), line), QPointF(x, line));
    }

    // How the figures are computed and the findings of the check, below the table.
    bool PaintNotes() {
        QStringList paragraphs;
        paragraphs << QStringLiteral(
                          "Marken: „!“ nicht ausreichend (auch hinterlegt), „fehlt“: "
                          "das Zeugnis hat dieses Fach nicht, „*“: Befund unten.")
                   << Q(check::kOverviewFiguresExplained);
        // For each row, findings are gathered from its grades, then its absences, then the row
        // itself; they appear in that order under the row's number.
        for (const check::OverviewRow& row : overview_->rows) {
            const std::string name = row.name + ", " + row.first_name;
            std::vector<const check::Finding*> findings;
            for (const check::OverviewCell& cell : row.cells)
                for (const check::Finding& f : cell.findings)
                    findings.push_back(&f);
            for (const check::AbsenceCell& absence : row.absences)
                for (const check::Finding& f : absence.findings)
                    findings.push_back(&f);
            for (const check::Finding& f : row.findings)
                findings.push_back(&f);
            // Name and text are inserted by one call with two arguments, so a percent sign with a
            // digit in the name is not taken for a placeholder.
            for (const check::Finding* f : findings)
                paragraphs
                    << QStringLiteral("Nr. %1 %2: %3").arg(row.position).arg(Q(name), Q(f->text));
        }
        for (const check::Finding& f : overview_->file_findings)
            paragraphs << Q(f.text);

        const QFontMetricsF metrics(cell_font_, &device_);
        double y = y_after_table_ + Pt(10);
        // The last table row leaves its own font and a line pen behind, so both are set anew for
        // the notes.
        if (!counting_) {
            painter_.setFont(cell_font_);
            painter_.setPen(Qt::black);
        }
        for (const QString& paragraph : paragraphs) {
            const QRectF bound =
                metrics.boundingRect(QRectF(0, 0, page_.width(), 1e6), Qt::TextWordWrap, paragraph);
            // A paragraph is not split: if it does not fit above the page number, it moves as a
            // whole to a new page, which has the heading but no column titles.
            if (y + bound.height() > page_.bottom() - Pt(14)) {
                if (!NewPage()) return false;
                PaintHeading();
                y = page_.top() + HeadingHeight();
                if (!counting_) painter_.setFont(cell_font_);
            }
            if (!counting_)
                painter_.drawText(QRectF(page_.left(), y, page_.width(), bound.height()),
                                  Qt::TextWordWrap, paragraph);
            y += bound.height() + Pt(3);
        }
        return true;
    }

    QPagedPaintDevice& device_;
    const double unit_;  // device pixels per point
    QPainter painter_;
    QFont cell_font_, bold_font_, title_font_;
    // Points to the caller's data, which must stay unchanged while Paint runs.
    const check::ClassOverview* overview_ = nullptr;
    check::OverviewTable table_;
    std::vector<double> widths_;
    // Indices into the table's columns, without the repeated ones.
    std::vector<std::vector<size_t>> groups_;
    // The area inside the margins in device pixels, computed anew in each layout because the paper
    // size may differ.
    QRectF page_;
    // Where the table ended on the last page painted; the notes continue below it.
    double y_after_table_ = 0;
    int page_number_ = 0;
    int page_count_ = 0;
    bool counting_ = false;  // laying out without painting, to count the pages
};

}  // namespace

// Returns false if painting cannot begin, a page cannot be opened or the painter does not end
// properly. The device's margins, and with any overview its page size and orientation, are changed
// and not put back.
bool PaintOverviews(const std::vector<const check::ClassOverview*>& overviews,
                    QPagedPaintDevice& device) {
    return OverviewPainter(device).Paint(overviews);
}

QByteArray OverviewPdf(const std::vector<const check::ClassOverview*>& overviews) {
    QByteArray bytes;
    // The buffer writes straight into `bytes`; both are declared outside the block so that they
    // outlive the writer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(QStringLiteral("Notenübersicht"));
        // Has to come before PaintOverviews, which derives its pixels per point from the device
        // when it starts.
        writer.setResolution(kPdfDpi);
        // Each overview sets its own paper; these values remain in force just for an empty list,
        // whose blank page is A4 landscape.
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Landscape);
        // A failure gives an empty array, not the part written so far.
        if (!PaintOverviews(overviews, writer)) return {};
    }
    return bytes;
}

}  // namespace qb6::render
