// "Notenübersicht" in the viewer, under the offscreen platform: the sort by any column, the
// click to the report's field, and the printed overview as pdftotext reads it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>

#include "app/frozen_columns_view.h"
#include "app/grade_overview_model.h"
#include "app/grade_overview_window.h"
#include "app/main_window.h"
#include "app/page_view.h"
#include "app_test_support.h"
#include "run_process.h"
#include "scratch.h"

namespace qb6::app {
namespace {

using testing::Child;
using testing::DialogAnswerer;

const std::string kSample7b = QB6_SOURCE_DIR "/samples/Klasse_7b.qb6";

// Each test gets its own scratch folder, cleared settings, a five-report conference file and an
// active main window. The helpers find columns by caption and send clicks to whichever of the
// table's two parts shows that column, so a test names only a row and a title.
class GradeOverviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The path must be set before the next line creates a QSettings object, because clear()
        // empties whatever store is current at that moment.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(scratch_.Path("settings")));
        QSettings().clear();
        samplegen::WriteReportFile(scratch_.Path("konferenz.qb6"),
                                   samplegen::TablesOf(samplegen::ConferenceClass()));
        ReportSessionOptions options;
        options.work_folder = scratch_.Path("work");
        window_ = std::make_unique<MainWindow>(options);
        window_->show();
        window_->activateWindow();
        // OpenOverview sends a key shortcut, and shortcuts reach only an active window. A failed
        // assertion in SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }

    // Opens `path` and the overview by its key, as a user does.
    GradeOverviewWindow* OpenOverview(const std::string& path) {
        window_->OpenChosenFile(QString::fromStdString(path));
        // The wait notice of the open took the activation with it.
        window_->activateWindow();
        // The failures here are exceptions because the ASSERT macros need a function that returns
        // void. GoogleTest reports an escaped exception as a failure of the test.
        if (!QTest::qWaitForWindowActive(window_.get())) throw std::runtime_error("not active");
        QTest::keyClick(window_.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        GradeOverviewWindow* overview = window_->GradeOverview();
        if (overview == nullptr) throw std::runtime_error("not made");
        if (!overview->isVisible()) throw std::runtime_error("not shown");
        return overview;
    }
    FrozenColumnsView* Table(GradeOverviewWindow* overview) const {
        return Child<FrozenColumnsView>(overview, "grdNotenuebersicht");
    }
    // Gives the model's index of the first column with this caption. A caption that is missing
    // throws, so a renamed column fails with its name instead of a click in the wrong place.
    int Column(GradeOverviewWindow* overview, const QString& title) const {
        const QAbstractItemModel* model = Table(overview)->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == title) return c;
        throw std::runtime_error("no column " + title.toStdString());
    }
    // A click on the column's header, in the part of the table that shows it.
    void ClickHeader(GradeOverviewWindow* overview, const QString& title) {
        FrozenColumnsView* table = Table(overview);
        const int column = Column(overview, title);
        // The first kNameColumns columns belong to the frozen part and the others to the scrolling
        // table. Both parts use the same column numbers, so the index needs no conversion.
        QTableView* part = column < GradeOverviewModel::kNameColumns ? table->FrozenPart() : table;
        // Scrolling comes first because the position read below is relative to the viewport, and a
        // click on a column scrolled out of sight would miss it.
        part->scrollTo(part->model()->index(0, column));
        QHeaderView* header = part->horizontalHeader();
        // The click goes to the middle of the section, away from the edges where a header starts a
        // resize. A section at 120 that is 80 wide is clicked at x = 160.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    void ClickCell(GradeOverviewWindow* overview, int row, const QString& title) {
        FrozenColumnsView* table = Table(overview);
        const int column = Column(overview, title);
        QTableView* part = column < GradeOverviewModel::kNameColumns ? table->FrozenPart() : table;
        const QModelIndex index = part->model()->index(row, column);
        // visualRect() depends on the scroll position, so the cell has to be in view before its
        // centre is taken.
        part->scrollTo(index);
        QTest::mouseClick(part->viewport(), Qt::LeftButton, {}, part->visualRect(index).center());
    }
    // The column's texts from the top, the reports' and the figures' rows.
    QStringList Texts(GradeOverviewWindow* overview, const QString& title) const {
        // Reads from the model that the table shows, so the texts come in the sorted order and not
        // in the order of the file.
        const QAbstractItemModel* model = Table(overview)->model();
        const int column = Column(overview, title);
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, column).data().toString();
        return texts;
    }
    QString Position() const { return Child<QLabel>(window_.get(), "lbName")->text(); }

    // Declared before the window and so destroyed after it: the work folder still exists while the
    // window closes.
    qb6::testing::Scratch scratch_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(GradeOverviewTest, SortsByAnyColumnAndKeepsTheFiguresBelow) {
    GradeOverviewWindow* overview = OpenOverview(scratch_.Path("konferenz.qb6"));
    // The first five rows are the reports, so mid(5) leaves the captions of the figures' rows.
    // They are taken before any sort and must read the same after each one.
    const QStringList figures = Texts(overview, QStringLiteral("Name")).mid(5);
    ASSERT_EQ(figures.value(0), QStringLiteral("Durchschnitt Noten"));
    // Each case gives the order of the report numbers, top to bottom, after the given number of
    // clicks on one column.
    const struct {
        const char* column;
        int clicks;  // 1: upwards, 2: downwards
        QStringList positions;
    } cases[] = {
        // Grades by their value ("2+" 1,7), points by theirs; the empty entry last both ways.
        {"Deutsch", 1, {"4", "1", "5", "2", "3"}},
        {"Deutsch", 2, {"2", "5", "1", "4", "3"}},
        // "1-" counts 1,3; a text that is no grade ("gut+") after the numbers.
        {"Englisch", 1, {"4", "1", "3", "2", "5"}},
        // The missing subject (report 2 has no Wahlpflicht) last both ways.
        {"Wahlpflicht", 2, {"1", "5", "3", "4", "2"}},
        {"Durchschnitt Noten", 1, {"4", "1", "5", "3", "2"}},
        {"Name", 2, {"5", "3", "2", "1", "4"}},
        {"Nr.", 1, {"1", "2", "3", "4", "5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + std::to_string(c.clicks));
        const QString title = QString::fromUtf8(c.column);
        for (int click = 0; click < c.clicks; ++click)
            ClickHeader(overview, title);
        // The "Nr." column identifies the reports, so its order shows how the rows were moved
        // whichever column was sorted.
        const QStringList positions = Texts(overview, QStringLiteral("Nr."));
        EXPECT_EQ(positions.mid(0, 5), c.positions);
        EXPECT_EQ(Texts(overview, QStringLiteral("Name")).mid(5), figures);
        // Both parts of the header show the same order.
        EXPECT_EQ(Table(overview)->FrozenPart()->horizontalHeader()->sortIndicatorSection(),
                  Column(overview, title));
        // Sorted once more upwards for the next case's first click.
        if (c.clicks == 1) ClickHeader(overview, QStringLiteral("Befunde"));
    }
}

TEST_F(GradeOverviewTest, NamesSortInGermanOrder) {
    GradeOverviewWindow* overview = OpenOverview(kSample7b);
    ClickHeader(overview, QStringLiteral("Name"));
    const QStringList names = Texts(overview, QStringLiteral("Name")).mid(0, 24);
    // By plain character codes "Ç" and "Ö" would come after "Z". Being a direct neighbour of
    // "Becker", and "Petrovic" following "Öztürk", shows that they sort with C and O.
    EXPECT_EQ(names.indexOf(QStringLiteral("Çelik")), names.indexOf(QStringLiteral("Becker")) + 1);
    EXPECT_EQ(names.indexOf(QStringLiteral("Petrovic")),
              names.indexOf(QStringLiteral("Öztürk")) + 1);
    // Back to the order of the numbers before the optional picture is taken. It is saved only when
    // QB6_SCREENSHOTS names a folder.
    ClickHeader(overview, QStringLiteral("Nr."));
    if (const char* keep = std::getenv("QB6_SCREENSHOTS"))
        overview->grab().save(QDir(QString::fromLocal8Bit(keep)).filePath("notenuebersicht.png"));
}

TEST_F(GradeOverviewTest, AClickShowsTheReportWithItsFieldMarked) {
    GradeOverviewWindow* overview = OpenOverview(scratch_.Path("konferenz.qb6"));
    // Sorted, so that a row of the view is not the report of that number.
    ClickHeader(overview, QStringLiteral("Durchschnitt Noten"));  // 4, 1, 5, 3, 2
    // Rows count in the sorted view: row 2 holds report 5 and row 4 holds report 2, following the
    // order 4, 1, 5, 3, 2.
    const struct {
        int row;
        const char* column;
        const char* position;
        const char* field;  // empty: none marked
    } cases[] = {
        {2, "Englisch", "Zeugnis 5 von 5", "Note_Englisch@zeugnis"},
        {4, "Fehlstunden", "Zeugnis 2 von 5", "FST@zeugnis"},
        {0, "Mathematik Kurs", "Zeugnis 4 von 5", "Kurs_Mathematik@zeugnis"},
        {3, "Wahlpflicht Fach", "Zeugnis 3 von 5", "Fach_Wahlpflicht@zeugnis"},
        {1, "Vorname", "Zeugnis 1 von 5", ""},
        {4, "Wahlpflicht", "Zeugnis 2 von 5", ""},  // missing on that report
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.column);
        // Starts from a report other than the expected one, so that the position can be right only
        // if the click moved it. The case that expects the first report therefore starts from the
        // last.
        window_->ShowFirstReport();
        if (c.position == std::string("Zeugnis 1 von 5")) window_->ShowLastReport();
        ClickCell(overview, c.row, QString::fromUtf8(c.column));
        EXPECT_EQ(Position(), QString::fromUtf8(c.position));
        EXPECT_EQ(window_->View()->MarkedField(), QString::fromUtf8(c.field));
        if (*c.field != '\0') {
            // A marked name alone could belong to a field that the page does not have, so the
            // layout must also give at least one box for it.
            EXPECT_FALSE(window_->View()->Pages().Layout().FieldBoxes(c.field).empty())
                << "the field is in the document";
        }
    }
    // A row of the figures belongs to no report.
    const QString before = Position();
    // Rows 0 to 4 are the reports, so row 6 is the second row of the figures.
    ClickCell(overview, 6, QStringLiteral("Deutsch"));
    EXPECT_EQ(Position(), before);
}

TEST_F(GradeOverviewTest, AnotherFileGetsItsOwnOverview) {
    GradeOverviewWindow* overview = OpenOverview(scratch_.Path("konferenz.qb6"));
    EXPECT_EQ(overview->Overview().rows.size(), 5u);
    window_->OpenChosenFile(QString::fromStdString(kSample7b));
    EXPECT_FALSE(overview->isVisible()) << "the overview of the closed file goes";
    EXPECT_EQ(OpenOverview(kSample7b)->Overview().rows.size(), 24u);
    // Read through the pointer from the first file: the same window has to carry the new class,
    // with 24 reports and 12 rows of figures.
    EXPECT_EQ(Table(overview)->model()->rowCount(), 24 + 12);  // the reports and the figures
}

// Returns the text of a PDF. The "-" sends it to standard output, and -layout keeps the table's
// columns side by side. The wait ends after a minute at the latest.
QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Printed and saved, the overview gives the pages of `qb6 overview --pdf`.
TEST_F(GradeOverviewTest, PrintsThePagesOfTheCommandLine) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    GradeOverviewWindow* overview = OpenOverview(scratch_.Path("konferenz.qb6"));
    const QString saved = QString::fromStdString(scratch_.Path("saved.pdf"));
    {
        // Called for each dialog that comes up. Only the file dialog is handled here; the notice
        // after saving fails the cast and is left alone. The proposed name is checked before
        // selectFile() replaces it.
        DialogAnswerer answerer([&](QWidget* dialog) {
            if (auto* save = qobject_cast<QFileDialog*>(dialog)) {
                EXPECT_EQ(QFileInfo(save->selectedFiles().value(0)).fileName(),
                          QStringLiteral("Notenübersicht 7b.pdf"));
                save->selectFile(saved);
            }
        });
        Child<QPushButton>(overview, "btPdfOverview")->click();
        ASSERT_EQ(answerer.Seen().size(), 2u);  // the save dialog, then the notice
        ASSERT_TRUE(QFileInfo::exists(saved));
    }
    // Prints straight to a PDF file through the overview's Print(), without a print dialog.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = QString::fromStdString(scratch_.Path("printed.pdf"));
    printer.setOutputFileName(printed);
    ASSERT_TRUE(overview->Print(printer));

    const std::string command = scratch_.Path("cli.pdf");
    // The same report file goes through the command line tool, whose PDF is the reference for both
    // the saved and the printed one.
    const auto run = qb6::testing::RunCaptured(
        "env QT_QPA_PLATFORM=offscreen " + qb6::testing::ShellQuote(QB6_TOOL) + " overview " +
        qb6::testing::ShellQuote(scratch_.Path("konferenz.qb6")) + " --pdf " +
        qb6::testing::ShellQuote(command));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const QString expected = PdfText(QString::fromStdString(command));
    // The texts are compared and not the bytes, since PDF files usually carry a creation time that
    // differs from run to run.
    EXPECT_EQ(PdfText(saved), expected);

    const QString text = PdfText(printed);
    // pdftotext ends each page with a form feed. "A\fB\f" would split into A, B and an empty rest,
    // which SkipEmptyParts drops, so the size is the number of pages.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), expected.split('\f', Qt::SkipEmptyParts).size());
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pages[p].contains(
            QStringLiteral("Notenübersicht Klasse 7b – Schuljahr 2024/2025 – 2. Halbjahr")));
        EXPECT_TRUE(
            pages[p].contains(QStringLiteral("Seite %1 von %2").arg(p + 1).arg(pages.size())));
    }
    EXPECT_TRUE(text.contains(QStringLiteral("5- !")));  // insufficient, marked in the text
    EXPECT_TRUE(text.contains(QStringLiteral("fehlt")));
    // Report 5 is the one whose "gut+" sorted behind the numbers under "Englisch"; in print it
    // gets a remark with the pupil's name.
    EXPECT_TRUE(text.contains(QStringLiteral("Nr. 5 Çelik, Elif: Note „Englisch“ ist weder")));
}

}  // namespace
}  // namespace qb6::app
