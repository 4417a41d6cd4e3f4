/*
 * Feeds one class overview into a table and offers it for printing and as PDF. SetOverview moves
 * the data into model_; sorted_ reorders the rows for table_, so a click travels back from the
 * sorted index to the model's row before CellPicked leaves the window. Printing and saving read
 * Overview(), which is the data held by the model, so the sort order on screen has no effect on
 * the pages. has_overview_ tells the caller whether the window is filled: SetOverview sets it,
 * Clear resets it, and closing the window leaves it.
 */
#include "app/grade_overview_window.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>

#include "app/error_text.h"
#include "app/frozen_columns_view.h"
#include "app/grade_overview_model.h"
#include "app/recent_files.h"
#include "app/task_dialog.h"
#include "base/datetime.h"
#include "check/overview_table.h"
#include "files/safe_file.h"
#include "render/overview_pages.h"
#include "report/pupil_file_name.h"

namespace qb6::app {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

constexpr char kMarksExplained[] =
    "Marken: „!“ nicht ausreichend (auch fett und rot hinterlegt), „fehlt“: das Zeugnis hat "
    "dieses Fach nicht, „*“: die Prüfung hat hier etwas gefunden (Text in der Spalte „Befunde“ "
    "und beim Zeigen auf die Zelle). Ein Klick auf eine Zelle zeigt das Zeugnis mit dem Feld.";

// "Notenübersicht 7b.pdf", safe as a file name.
QString PdfFileName(const check::ClassOverview& overview) {
    // simplified() trims and closes double blanks, so a class made of blanks counts as empty and
    // the file is named without it; a "7  b" from SafeFileName gives "Notenübersicht 7 b.pdf".
    const QString klasse = Q(SafeFileName(overview.klasse)).simplified();
    return klasse.isEmpty() ? QStringLiteral("Notenübersicht.pdf")
                            : QStringLiteral("Notenübersicht %1.pdf").arg(klasse);
}

}  // namespace

// The models belong to this window as their Qt parent; table_ starts without one and is adopted,
// like the labels and buttons, when the layout takes it.
GradeOverviewWindow::GradeOverviewWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(new GradeOverviewModel(this)),
      sorted_(new GradeOverviewSortModel(this)),
      table_(new FrozenColumnsView(GradeOverviewModel::kNameColumns)) {
    setObjectName(QStringLiteral("frmNotenuebersicht"));
    setWindowTitle(QStringLiteral("Notenübersicht"));
    resize(1100, 650);

    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("lbOverviewTitle"));
    // The label has no parent yet, so this is the application's font rather than an inherited one;
    // the factor turns 10 points into 12.5.
    QFont title_font = title_->font();
    title_font.setBold(true);
    title_font.setPointSizeF(title_font.pointSizeF() * 1.25);
    title_->setFont(title_font);
    title_->setTextFormat(Qt::PlainText);

    sorted_->setSourceModel(model_);
    table_->setObjectName(QStringLiteral("grdNotenuebersicht"));
    table_->setModel(sorted_);
    table_->SetSortable();
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setAccessibleName(QStringLiteral("Notenübersicht"));
    connect(table_, &QAbstractItemView::clicked, this, &GradeOverviewWindow::CellClicked);
    // activated brings in the Enter key. Some styles also raise it for a mouse click, so
    // CellClicked may run twice for the same cell.
    connect(table_, &QAbstractItemView::activated, this, &GradeOverviewWindow::CellClicked);

    notes_ = new QLabel;
    notes_->setObjectName(QStringLiteral("lbOverviewNotes"));
    notes_->setTextFormat(Qt::PlainText);
    notes_->setWordWrap(true);
    notes_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    print_button_ = new QPushButton(QStringLiteral("&Drucken…"));
    print_button_->setObjectName(QStringLiteral("btPrintOverview"));
    connect(print_button_, &QPushButton::clicked, this, &GradeOverviewWindow::ChooseAndPrint);
    pdf_button_ = new QPushButton(QStringLiteral("Als &PDF speichern…"));
    pdf_button_->setObjectName(QStringLiteral("btPdfOverview"));
    connect(pdf_button_, &QPushButton::clicked, this, &GradeOverviewWindow::ChooseAndSavePdf);
    auto* close_button = new QPushButton(QStringLiteral("Schließen"));
    close_button->setObjectName(QStringLiteral("btCloseOverview"));
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    // The shortcut calls ChooseAndPrint without going through the button, so a disabled button
    // does not stop it; the check for empty rows there does.
    auto* print_key = new QShortcut(QKeySequence::Print, this);
    connect(print_key, &QShortcut::activated, this, &GradeOverviewWindow::ChooseAndPrint);
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself. Closing merely hides
    // the window, and the overview stays for the next time it is shown.
    auto* close_key = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close_key, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print_button_);
    buttons->addWidget(pdf_button_);
    buttons->addStretch(1);
    buttons->addWidget(close_button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(table_, 1);
    layout->addWidget(notes_);
    layout->addLayout(buttons);
}

const check::ClassOverview& GradeOverviewWindow::Overview() const {
    return model_->Overview();
}

void GradeOverviewWindow::SetOverview(check::ClassOverview overview) {
    // Reads the parameter until it is moved into the model. Whatever needs the overview, `rows`
    // included, has to be taken before that move.
    const check::ClassOverview& shown = overview;
    title_->setText(QStringLiteral("Notenübersicht ") + Q(check::OverviewTitle(shown)) +
                    QStringLiteral("  ·  Stand: ") + Q(FormatGermanDate(shown.today)));
    // Paragraphs with a blank line between: the two fixed explanations, then one for each finding
    // about the file as a whole.
    QStringList notes{QString::fromUtf8(kMarksExplained), Q(check::kOverviewFiguresExplained)};
    for (const check::Finding& finding : shown.file_findings)
        notes << Q(finding.text);
    notes_->setText(notes.join(QStringLiteral("\n\n")));
    const bool rows = !shown.rows.empty();
    model_->SetOverview(std::move(overview));
    // The sort of a previous file makes no sense for this one.
    table_->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
    table_->FitColumns();
    print_button_->setEnabled(rows);
    pdf_button_->setEnabled(rows);
    has_overview_ = true;
}

// Leaves has_overview_ false, which makes MainWindow::ShowGradeOverview read the class again
// instead of showing the old one.
void GradeOverviewWindow::Clear() {
    hide();
    model_->SetOverview({});
    title_->clear();
    notes_->clear();
    has_overview_ = false;
}

void GradeOverviewWindow::CellClicked(const QModelIndex& index) {
    const QModelIndex source = sorted_->mapToSource(index);
    if (!source.isValid()) return;
    const GradeOverviewModel::CellField at = model_->FieldAt(source.row(), source.column());
    // Rows of figures have position 0 and send nothing. A name cell sends its report's position
    // with an empty field.
    if (at.position > 0) emit CellPicked(at.position, at.field);
}

void GradeOverviewWindow::ChooseAndPrint() {
    if (Overview().rows.empty()) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Notenübersicht"));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    // The pages follow from the table; they are printed whole.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) return;
    Print(printer);
}

bool GradeOverviewWindow::Print(QPrinter& printer) {
    bool printed = false;
    {
        // BusyCursor lives in the inner block, so that the wait cursor is gone before an error
        // message appears.
        BusyCursor busy;
        printed = render::PaintOverviews({&Overview()}, printer);
    }
    if (!printed) ShowError(this, QStringLiteral("Die Notenübersicht kann nicht gedruckt werden."));
    return printed;
}

void GradeOverviewWindow::ChooseAndSavePdf() {
    if (Overview().rows.empty()) return;
    RecentFiles recent;
    QFileDialog dialog(this, QStringLiteral("Notenübersicht als PDF speichern unter"));
    dialog.setObjectName(QStringLiteral("dlgSavePdf"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF-Datei (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(recent.SaveFolder());
    dialog.selectFile(PdfFileName(Overview()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().constFirst();
    if (!SavePdf(path)) return;
    recent.SetSaveFolder(QFileInfo(path).absolutePath());
    // The text is HTML, as the tags in the main window's calls show, so a "&" or "<" in the path
    // is escaped.
    ShowTaskDialog(this, QStringLiteral("QB6 Viewer"), QStringLiteral("Notenübersicht gespeichert"),
                   QStringLiteral("Die Notenübersicht wurde in der Datei %1 gespeichert.")
                       .arg(QDir::toNativeSeparators(path).toHtmlEscaped()),
                   TaskIcon::Information);
}

bool GradeOverviewWindow::SavePdf(const QString& path) {
    try {
        BusyCursor busy;
        // The whole PDF is built in memory before the file is touched; an empty result becomes an
        // exception, so that it ends in the same message as a failed write.
        const QByteArray bytes = render::OverviewPdf({&Overview()});
        if (bytes.isEmpty()) throw std::runtime_error("Die PDF-Datei kann nicht erzeugt werden");
        // The length is passed along because PDF data can contain zero bytes, at which a C string
        // would end.
        SaveFileReplacing(QFile::encodeName(path).toStdString(),
                          std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    } catch (const std::exception& error) {
        ShowError(this, UserErrorText(error));
        return false;
    }
    return true;
}

}  // namespace qb6::app
