// The whole class in the viewer: pupil list, search, findings panel and the whole-class PDF,
// under the offscreen platform.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <set>

#include "app/class_panels.h"
#include "app/class_print.h"
#include "app/elided_label.h"
#include "app/main_window.h"
#include "app/page_view.h"
#include "app/recent_files.h"
#include "app_test_support.h"
#include "run_process.h"
#include "scratch.h"

namespace qb6::app {
namespace {

using testing::Child;
using testing::DialogAnswerer;

// QB6_SOURCE_DIR has to be defined as a string literal, since it is joined to the path by placing
// the two side by side. Tests that open this file count on its 24 reports and their order.
const std::string kSample7b = QB6_SOURCE_DIR "/samples/Klasse_7b.qb6";

// Overwrites the field called name in one report. A name the report lacks changes nothing and
// raises no error, so a misspelt one leaves the sample's value in place. The report index starts
// at 0, while the window's positions start at 1.
void SetField(samplegen::SampleClass& c, size_t report, const std::string& name,
              const std::string& text) {
    for (auto& [field, value] : c.reports[report].fields)
        if (field == name) value = text;
}

// Gives each test a scratch folder, emptied settings and one active window. Members are destroyed
// in reverse order, so window_ goes before scratch_, whose folder it works in; keep them declared
// in this order.
class ClassPanelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(scratch_.Path("settings")));
        // The test main gives all tests of the process one settings folder, so whatever an earlier
        // test stored has to go before the window is built.
        QSettings().clear();
        // As a user who has shown the pupil list once (it starts hidden).
        QSettings().setValue(QStringLiteral("Ansicht/Schuelerliste"), true);
        window_ = NewWindow();
    }

    // Each window gets the same work folder and settings, so replacing window_ plays a restart. In
    // such an assignment the new window is built before the old one is destroyed: what the old one
    // should hand over must be stored by then, by closing it if need be. The wait is an EXPECT
    // because gtest's ASSERT macros cannot be used in a function that returns a value.
    std::unique_ptr<MainWindow> NewWindow() {
        ReportSessionOptions options;
        options.work_folder = scratch_.Path("work");
        auto window = std::make_unique<MainWindow>(options);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));  // for the shortcuts
        return window;
    }

    void Open(const std::string& path) { window_->OpenChosenFile(QString::fromStdString(path)); }
    // These helpers look their widget up by object name at each call, so they follow when a test
    // replaces window_. Child throws if the widget is missing, which fails the test instead of
    // passing on a null pointer.
    QTreeWidget* Pupils() const { return Child<QTreeWidget>(window_.get(), "lvPupils"); }
    QTreeWidget* Findings() const { return Child<QTreeWidget>(window_.get(), "lvFindings"); }
    QString Position() const { return Child<QLabel>(window_.get(), "lbName")->text(); }
    QString Status() const { return Child<QLabel>(window_.get(), "Statusbar")->text(); }
    void Click(const char* button) { Child<QToolButton>(window_.get(), button)->click(); }

    // The positions the list shows, and the one highlighted as the current report.
    std::vector<int> ShownPositions() const {
        std::vector<int> shown;
        for (int i = 0; i < Pupils()->topLevelItemCount(); ++i) {
            // The filter hides rows but does not remove them, so topLevelItemCount stays at the
            // full number and only this test tells which rows are left.
            if (!Pupils()->topLevelItem(i)->isHidden())
                shown.push_back(Pupils()->topLevelItem(i)->text(0).toInt());
        }
        return shown;
    }
    // A current row counts only when its name is in bold as well. The result 0 means there is no
    // such row; it cannot be mistaken for a position, as those start at 1.
    int Highlighted() const {
        QTreeWidgetItem* item = Pupils()->currentItem();
        return item && item->font(1).bold() ? item->text(0).toInt() : 0;
    }
    // Saves the picture in the scratch folder and, when QB6_SCREENSHOTS names a folder, a second
    // one there. The result of saving is not checked, so a folder that does not exist does not
    // fail the test.
    void Screenshot(const char* name) {
        window_->grab().save(QString::fromStdString(scratch_.Path(name)));
        if (const char* keep = std::getenv("QB6_SCREENSHOTS"))
            window_->grab().save(QDir(QString::fromLocal8Bit(keep)).filePath(QLatin1String(name)));
    }

    qb6::testing::Scratch scratch_;
    std::unique_ptr<MainWindow> window_;
};

// Drives one window through a chain of steps, each starting from the report and filter the step
// before left behind, so the steps cannot be reordered on their own. After each move both the
// position label and the highlighted row are compared, which shows that they stay in step.
TEST_F(ClassPanelsTest, PupilListFiltersJumpsAndFollowsTheArrows) {
    Open(kSample7b);
    ASSERT_EQ(Pupils()->topLevelItemCount(), 24);
    EXPECT_EQ(Pupils()->topLevelItem(3)->text(1), QStringLiteral("Çelik, Elif"));
    EXPECT_EQ(Pupils()->topLevelItem(3)->text(2), QStringLiteral("7b"));
    EXPECT_EQ(Pupils()->topLevelItem(3)->text(3), QStringLiteral("QBZ"));
    EXPECT_EQ(Highlighted(), 1);

    Click("btNext");
    EXPECT_EQ(Position(), QStringLiteral("Zeugnis 2 von 24"));
    EXPECT_EQ(Highlighted(), 2);

    // Ctrl+F, then typing filters by name; Enter shows the first pupil left.
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    auto* search = Child<QLineEdit>(window_.get(), "edSearch");
    QTest::keyClicks(search, QStringLiteral("mann"));
    EXPECT_EQ(ShownPositions(), (std::vector<int>{7, 12, 14, 24}));  // Hoffmann … Zimmermann
    // Typed after the "mann" already there, so the filter is now "mann, fr". It matches across the
    // comma because the list shows surname and first name in one text.
    QTest::keyClicks(search, QStringLiteral(", fr"));
    EXPECT_EQ(ShownPositions(), (std::vector<int>{24}));
    QTest::keyClick(search, Qt::Key_Escape);  // Esc empties the field
    EXPECT_EQ(ShownPositions().size(), 24u);
    QTest::keyClicks(search, QStringLiteral("zimmermann, fr"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(Position(), QStringLiteral("Zeugnis 24 von 24"));
    EXPECT_TRUE(Status().endsWith(QStringLiteral("(Frieda Zimmermann)"))) << Status().toStdString();
    EXPECT_EQ(Highlighted(), 24);

    // The arrows go on from the picked report as the cursor rules say, and the list follows.
    Click("btNext");
    // There is no report after the 24th, so the click leaves the position alone, and btNext is no
    // longer visible afterwards.
    EXPECT_EQ(Position(), QStringLiteral("Zeugnis 24 von 24"));
    EXPECT_FALSE(Child<QToolButton>(window_.get(), "btNext")->isVisible());
    // The last search left a single row. Emptying the field brings back the others, among them the
    // rows the next steps move to.
    search->clear();
    EXPECT_EQ(ShownPositions().size(), 24u);
    Click("btPrior");
    EXPECT_EQ(Position(), QStringLiteral("Zeugnis 23 von 24"));
    EXPECT_EQ(Highlighted(), 23);
    // Sent straight to the page view, so it does not depend on which widget has the focus.
    // sendEvent returns after the event is handled and does not take it over, so the event can
    // live on the stack.
    QKeyEvent page_up(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QApplication::sendEvent(window_->View(), &page_up);
    EXPECT_EQ(Highlighted(), 22);

    // A click on a name and Enter in the list show that report.
    QTreeWidgetItem* celik = Pupils()->topLevelItem(3);
    // visualItemRect gives coordinates of the viewport, so the click has to go to the viewport and
    // not to the tree widget itself.
    QTest::mouseClick(Pupils()->viewport(), Qt::LeftButton, {},
                      Pupils()->visualItemRect(celik).center());
    EXPECT_EQ(Position(), QStringLiteral("Zeugnis 4 von 24"));
    // Making a row current does not show its report by itself in this test's terms; the Enter key
    // that follows is what has to bring report 10.
    Pupils()->setCurrentItem(Pupils()->topLevelItem(9));
    QTest::keyClick(Pupils(), Qt::Key_Return);
    EXPECT_EQ(Position(), QStringLiteral("Zeugnis 10 von 24"));
    EXPECT_EQ(Highlighted(), 10);
    Screenshot("pupil_list.png");
}

// The list's selection follows the shown report (one row); only Ctrl/Shift+click adds rows, and
// the class print still starts on all reports and names whom it takes.
TEST_F(ClassPanelsTest, PupilSelectionFollowsNavigationAndIsExtendedOnlyByPurpose) {
    Open(kSample7b);
    // The three helpers do not act when called; they return a step that the loop runs later, which
    // lets the table of cases spell out its steps in order. An ASSERT inside a step leaves only
    // that step.
    auto key = [this](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [this, k, modifiers] {
            window_->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
            window_->View()->setFocus();
            // The key goes to the native window handle, so it takes the window's own route to the
            // focused page view. The window must be active and the view focused first.
            QTest::keyClick(window_->windowHandle(), k, modifiers);
        };
    };
    auto click = [this](int position, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [this, position, modifiers] {
            // Positions start at 1 and item indexes at 0, so click(3) presses the row at index 2.
            QTreeWidgetItem* item = Pupils()->topLevelItem(position - 1);
            QTest::mouseClick(Pupils()->viewport(), Qt::LeftButton, modifiers,
                              Pupils()->visualItemRect(item).center());
        };
    };
    auto search = [this](const char* text) {
        return [this, text] {
            QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
            auto* field = Child<QLineEdit>(window_.get(), "edSearch");
            QTest::keyClicks(field, QString::fromUtf8(text));
            QTest::keyClick(field, Qt::Key_Return);
            // Takes the filter away again, so that rows hidden by the search do not stay hidden
            // for later steps and cases.
            field->clear();
        };
    };
    // The steps of a case run in order; shown and selected are the positions expected afterwards.
    // who is only the beginning of the text the print dialog shows for the selection, and a case
    // that leaves it out accepts whatever text appears there.
    struct Case {
        const char* name;
        std::vector<std::function<void()>> steps;
        int shown;
        std::vector<int> selected;
        QString who;
    };
    const std::vector<Case> cases = {
        {"search, Ctrl+End, Ctrl+Home",
         {search("hoff"), key(Qt::Key_End, Qt::ControlModifier),
          key(Qt::Key_Home, Qt::ControlModifier)},
         1,
         {1},
         QStringLiteral("Gedruckt wird 1 Zeugnis: Albrecht, Jonas")},
        {"Ctrl+End then arrows",
         {key(Qt::Key_End, Qt::ControlModifier), key(Qt::Key_PageUp)},
         23,
         {23},
         {}},
        {"plain clicks", {click(3), click(5)}, 5, {5}, {}},
        {"Ctrl+click adds and shows nothing",
         {click(3), click(5, Qt::ControlModifier)},
         3,
         {3, 5},
         QStringLiteral("Gedruckt werden 2 Zeugnisse: ")},
        {"Shift+click spans",
         {click(2), click(6, Qt::ShiftModifier)},
         2,
         {2, 3, 4, 5, 6},
         QStringLiteral("Gedruckt werden 5 Zeugnisse: ")},
        {"navigation after a selection",
         {click(2), click(6, Qt::ShiftModifier), key(Qt::Key_PageDown)},
         3,
         {3},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from report 1, as the window and its selection are carried over from
        // the case before.
        window_->Session().ShowReportAt(1);
        for (const auto& step : c.steps)
            step();
        EXPECT_EQ(Position(), QStringLiteral("Zeugnis %1 von 24").arg(c.shown));
        std::vector<int> selected;
        for (QTreeWidgetItem* item : Pupils()->selectedItems())
            selected.push_back(item->text(0).toInt());
        // Qt does not promise an order for selectedItems, so the positions are sorted before the
        // comparison.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, c.selected);

        // The class print offers the selection but starts on all reports.
        QString all_checked, chosen_text, who_all, who_chosen;
        // Runs while trigger below is blocked in the dialog. It copies what it needs into local
        // variables, because the dialog may be gone when trigger returns, and the checks are made
        // on those copies.
        DialogAnswerer answerer([&](QWidget* dialog) {
            auto* all = Child<QRadioButton>(dialog, "rbAll");
            auto* chosen = Child<QRadioButton>(dialog, "rbSelected");
            all_checked = all->isChecked() ? QStringLiteral("all") : QStringLiteral("other");
            chosen_text = chosen->text();
            who_all = Child<QLabel>(dialog, "lbWho")->text();
            // lbWho is read once before and once after this switch, so both texts come from the
            // same dialog.
            chosen->setChecked(true);
            who_chosen = Child<QLabel>(dialog, "lbWho")->text();
            // Rejected here, so nothing is printed; left open, the dialog would be accepted by the
            // answerer.
            static_cast<QDialog*>(dialog)->reject();
        });
        window_->findChild<QAction*>(QStringLiteral("acPrintAll"))->trigger();
        EXPECT_EQ(all_checked, QStringLiteral("all"));
        // The number in brackets at the end of the caption must be the number of selected rows, 5
        // for the Shift+click from 2 to 6.
        EXPECT_TRUE(chosen_text.endsWith(QStringLiteral("(%1)").arg(c.selected.size())))
            << chosen_text.toStdString();
        EXPECT_EQ(who_all, QStringLiteral("Gedruckt werden 24 Zeugnisse: Albrecht, Jonas; "
                                          "Bauer, Lea; … Zimmermann, Frieda"));
        EXPECT_TRUE(who_chosen.startsWith(c.who)) << who_chosen.toStdString();
    }
}

// The tool panel's controls stay whole and apart, and the page keeps its room, at the smallest,
// the default and a large size with each side panel shown or hidden.
TEST_F(ClassPanelsTest, ToolPanelHoldsAtEverySizeWithEveryPanel) {
    Open(kSample7b);
    auto* panel = Child<QWidget>(window_.get(), "pnTools");
    auto* pupils = Child<QDockWidget>(window_.get(), "dkPupils");
    auto* findings = Child<QDockWidget>(window_.get(), "dkFindings");
    // Three sizes times two states of each of the two panels make twelve layouts, all tried in the
    // same window.
    for (const QSize size : {QSize(600, 400), QSize(900, 700), QSize(1920, 1080)}) {
        for (const bool pupils_shown : {false, true}) {
            for (const bool findings_shown : {false, true}) {
                SCOPED_TRACE(::testing::Message()
                             << size.width() << "x" << size.height() << " pupils " << pupils_shown
                             << " findings " << findings_shown);
                window_->resize(size);
                pupils->setVisible(pupils_shown);
                findings->setVisible(findings_shown);
                // Resizing and showing docks leave layout work in the event queue; without
                // handling it, the geometries below could still be those of the layout before.
                QApplication::processEvents();
                EXPECT_EQ(panel->width(), window_->width()) << "spans the window";
                std::vector<QWidget*> controls;
                // Only direct children share the panel's coordinates, which is what makes their
                // geometries comparable with its rect and with one another.
                for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                    if (!child->isVisible()) continue;
                    EXPECT_TRUE(panel->rect().contains(child->geometry()))
                        << child->objectName().toStdString();
                    // controls holds the visible children met so far, so each pair is compared
                    // once, when its second member is reached.
                    for (QWidget* other : controls) {
                        EXPECT_FALSE(child->geometry().intersects(other->geometry()))
                            << child->objectName().toStdString() << " on "
                            << other->objectName().toStdString();
                    }
                    controls.push_back(child);
                }
                // Keeps the loop from passing with little to check: if controls were hidden to
                // make room, the overlap tests alone would not notice.
                EXPECT_GE(controls.size(), 11u);
                auto* name = Child<ElidedLabel>(window_.get(), "lbName");
                EXPECT_EQ(name->ShownText(), QStringLiteral("Zeugnis 1 von 24"));
                EXPECT_GE(window_->View()->width(), 250);
                EXPECT_GE(window_->View()->height(), 150);
                if (size == QSize(600, 400) && pupils_shown && findings_shown)
                    Screenshot("small-both-panels.png");
                if (size == QSize(1920, 1080) && pupils_shown && findings_shown)
                    Screenshot("large-both-panels.png");
            }
        }
    }
}

// Window size, maximised state and the panels' sizes come back at the next start.
TEST_F(ClassPanelsTest, WindowAndPanelSizesAreRemembered) {
    window_->resize(820, 640);
    auto* pupils = Child<QDockWidget>(window_.get(), "dkPupils");
    window_->resizeDocks({pupils}, {230}, Qt::Horizontal);
    QApplication::processEvents();
    // Closed before the new window is made, because the assignment would otherwise build the new
    // one while the old one is still open and its sizes perhaps not yet stored.
    window_->close();
    window_ = NewWindow();
    QApplication::processEvents();
    EXPECT_EQ(window_->size(), QSize(820, 640));
    EXPECT_EQ(Child<QDockWidget>(window_.get(), "dkPupils")->width(), 230);

    // The second round starts from the restored window, and only the maximised state is checked,
    // since the size then depends on the screen.
    window_->showMaximized();
    QApplication::processEvents();
    window_->close();
    window_ = NewWindow();
    EXPECT_TRUE(window_->isMaximized());
}

// Without findings the findings panel is only its summary line; with some it opens again.
TEST_F(ClassPanelsTest, FindingsPanelShrinksWhenThereIsNothingToShow) {
    const std::string clean = scratch_.Path("7b-sauber.qb6");
    // One pupil with one report. The remark is replaced by a plain sentence, which leaves the file
    // without a finding, as the count of 0 below confirms.
    testing::WriteClass(clean, 1, [](samplegen::SampleClass& c) {
        SetField(c, 0, "Text_Bemerkungen@zeugnis", "Jonas liest gern.");
    });
    const std::string faulty = scratch_.Path("7b-fehler.qb6");
    testing::WriteClass(faulty, 1,
                        [](samplegen::SampleClass& c) { SetField(c, 0, "FTG@zeugnis", "zwei"); });
    auto* findings = Child<QDockWidget>(window_.get(), "dkFindings");
    // Measured before a file is open and used as the yardstick twice: with no findings the dock
    // must have exactly this height, with one finding at least 60 pixels more.
    const int collapsed = findings->minimumSizeHint().height();
    Open(clean);
    QApplication::processEvents();
    ASSERT_EQ(Findings()->topLevelItemCount(), 0);
    EXPECT_EQ(findings->height(), collapsed);
    EXPECT_FALSE(Findings()->isVisible());
    // Opened in the same window, so the panel has to grow back from its shrunken state and not
    // merely start out large.
    Open(faulty);
    QApplication::processEvents();
    EXPECT_TRUE(Findings()->isVisible());
    EXPECT_GE(findings->height(), collapsed + 60);
}

TEST_F(ClassPanelsTest, FindingsPanelListsEachFindingAndShowsItsField) {
    // One problem per report: the panel lists exactly these, and the pupil list marks them.
    const std::string path = scratch_.Path("7b-befunde.qb6");
    // The indexes in this edit run from 0 to 4, the positions in the window from 1 to 5: the grade
    // changed at index 2 is the finding expected at position 3. The first report stays as the
    // sample has it.
    testing::WriteClass(path, 5, [](samplegen::SampleClass& c) {
        SetField(c, 1, "Text_Bemerkungen@zeugnis", "Lea hilft gern.");  // 2: clean
        SetField(c, 2, "Note_Kunst@zeugnis", "17");
        SetField(c, 2, "Text_Bemerkungen@zeugnis", "Finn malt gern.");
        SetField(c, 3, "FTG@zeugnis", "zwei");
        c.reports[4].pupil_id = 999;
        SetField(c, 4, "Text_Bemerkungen@zeugnis", "Zofia rechnet gern.");
        // Reports 3 and 5 get a club and an entry for it, so that each of them is left with just
        // the one problem planted above.
        for (size_t report : {2, 4}) {
            SetField(c, report, "Fach_AG@zeugnis", "Chor");
            SetField(c, report, "Note_AG@zeugnis", "tg");
        }
    });
    Open(path);
    // Pairs of position and tooltip in a set, so the comparison below does not depend on the order
    // of the rows.
    std::set<std::pair<int, std::string>> listed;
    for (int i = 0; i < Findings()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = Findings()->topLevelItem(i);
        // The field's internal name is in the tooltip only.
        listed.insert({item->text(0).toInt(), item->toolTip(2).toStdString()});
        // The tooltip has to be the visible text followed by the field's name in square brackets,
        // so the two cannot drift apart.
        EXPECT_TRUE(item->toolTip(2).startsWith(item->text(2) + QStringLiteral(" [")));
    }
    EXPECT_EQ(listed, (std::set<std::pair<int, std::string>>{
                          {3,
                           "Note „Kunst“ ist weder eine Note noch ein Teilnahmevermerk: „17“. "
                           "[Note_Kunst@zeugnis]"},
                          {4,
                           "Fehlzeit „FTG“ ist keine ganze Zahl ab 0 („zwei“) und wird als "
                           "„---“ gedruckt. [FTG@zeugnis]"},
                          {5, "Zum Zeugnis gibt es keinen Schüler mit der ID 999. [SchuelerID]"},
                      }));
    // Reports 3 to 5 have errors: marked as errors, as in the findings panel.
    std::vector<QString> marked;
    // Takes the fourth word of the tooltip, counting blanks as separators; section gives an empty
    // text where there are fewer words, which is what the first two pupils are expected to have.
    for (int i = 0; i < Pupils()->topLevelItemCount(); ++i)
        marked.push_back(Pupils()->topLevelItem(i)->toolTip(4).section(u' ', 3, 3));
    EXPECT_EQ(
        marked,
        (std::vector<QString>{
            {}, {}, QStringLiteral("Fehler"), QStringLiteral("Fehler"), QStringLiteral("Fehler")}));
    EXPECT_EQ(Child<QLabel>(window_.get(), "lbFindings")->text(),
              QStringLiteral("3 Fehler, 0 Warnungen in 5 Zeugnissen"));

    // A click shows the report with its field marked.
    for (int i = 0; i < Findings()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = Findings()->topLevelItem(i);
        // Picks the row by its position text and not by its index, so the test does not depend on
        // how the panel sorts its findings.
        if (item->text(0) != QStringLiteral("3")) continue;
        QTest::mouseClick(Findings()->viewport(), Qt::LeftButton, {},
                          Findings()->visualItemRect(item).center());
    }
    EXPECT_EQ(Position(), QStringLiteral("Zeugnis 3 von 5"));
    EXPECT_EQ(window_->View()->MarkedField(), QStringLiteral("Note_Kunst@zeugnis"));
    EXPECT_EQ(Highlighted(), 3);
    Screenshot("findings.png");
    // The mark goes with the next report.
    Click("btNext");
    EXPECT_TRUE(window_->View()->MarkedField().isEmpty());
}

// The number of pixels in `image` of the mark's frame colour.
int MarkPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison counts as 1 or 0. A pixel needs strong blue with little red and
            // green, so a colour such as (20, 90, 200) counts, while white fails on its red and
            // black on its blue. The margins leave room for smoothed edges.
            count += c.blue() > 160 && c.red() < 60 && c.green() < 120;
        }
    }
    return count;
}

// A clicked finding shows its field framed, whether the markers are shown or not, and whatever
// the field holds (a value, nothing, a long text).
TEST_F(ClassPanelsTest, AClickedFindingFramesItsFieldWithOrWithoutMarkers) {
    // The usual window size (the test screen is smaller), at which the frames are counted.
    window_->resize(900, 700);
    Open(kSample7b);
    for (const bool markers : {false, true}) {
        // At most three findings are tried, once without and once with markers, so the work stays
        // small however many the sample has.
        for (int i = 0; i < Findings()->topLevelItemCount() && i < 3; ++i) {
            QTreeWidgetItem* item = Findings()->topLevelItem(i);
            // A row outside the visible part of the list has a rectangle outside the viewport, and
            // the click below would miss it.
            Findings()->scrollToItem(item);
            SCOPED_TRACE(item->text(2).toStdString());
            // The button toggles, so it is pressed only when the present state differs from the
            // wanted one.
            if (window_->View()->MarkersShown() != markers) Click("btShowFelder");
            // Brings each round back to the same page, so that the count taken next is a baseline
            // from before the click.
            window_->Session().ShowReportAt(1);
            const int before = MarkPixels(window_->View()->viewport()->grab().toImage());
            QTest::mouseClick(Findings()->viewport(), Qt::LeftButton, {},
                              Findings()->visualItemRect(item).center());
            QApplication::processEvents();
            EXPECT_FALSE(window_->View()->MarkedField().isEmpty());
            // Compared with the count before the click, as the page may hold pixels of this colour
            // already. More than 50 further ones are required, so a few stray pixels do not pass
            // for a frame.
            EXPECT_GT(MarkPixels(window_->View()->viewport()->grab().toImage()), before + 50);
        }
    }
}

// A file without reports says so where the report's data would be, shows no empty page, and
// offers only what still works: opening another file.
TEST_F(ClassPanelsTest, AnEmptyClassSaysSoAndOffersNothingThatCannotWork) {
    const std::string path = scratch_.Path("leer.qb6");
    // A count of 0 empties both the pupil and the report list, and still gives a file that can be
    // opened.
    testing::WriteClass(path, 0);
    Open(path);
    EXPECT_EQ(Status(), QStringLiteral(" Die Zeugnisdatei enthält keine Zeugnisse."));
    EXPECT_EQ(Child<QLabel>(window_.get(), "lbFindings")->text(),
              QStringLiteral("Die Zeugnisdatei enthält keine Zeugnisse."));
    EXPECT_EQ(Position(), QStringLiteral("Zeugnis 0 von 0"));
    EXPECT_FALSE(window_->View()->isVisible());
    for (const char* label : {"lbPupil", "lbPage", "lbZoom"})
        EXPECT_TRUE(Child<QLabel>(window_.get(), label)->text().isEmpty()) << label;
    for (QAction* action : window_->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        const QString name = action->objectName();
        // Actions without a name cannot be told apart here, and an action that carries a menu only
        // opens a submenu, so both kinds are left out.
        if (name.isEmpty() || action->menu() != nullptr) continue;
        // An action on this list may be enabled or not; the loop only requires that the others are
        // disabled. acOpen alone is also required to be enabled, after the loop. An action added
        // to the window has to be disabled for an empty class or be listed here.
        const bool works =
            name == QStringLiteral("acOpen") || name == QStringLiteral("acProgEnd") ||
            name.startsWith(QStringLiteral("mnuHelp")) || name == QStringLiteral("acHelpInfo") ||
            name == QStringLiteral("mnuDektopIcon");
        if (!works) {
            EXPECT_FALSE(action->isEnabled()) << name.toStdString();
        }
    }
    EXPECT_TRUE(window_->findChild<QAction*>(QStringLiteral("acOpen"))->isEnabled());
}

TEST_F(ClassPanelsTest, HiddenPanelsStayHiddenInTheNextWindow) {
    auto* dock = Child<QDockWidget>(window_.get(), "dkPupils");
    EXPECT_TRUE(dock->isVisible());
    // Triggers the dock's own show and hide action, as a menu entry would, instead of calling
    // setVisible.
    dock->toggleViewAction()->trigger();
    EXPECT_FALSE(dock->isVisible());
    // The old window is not closed first and still exists while the new one is built, so the
    // hidden state must have been stored as soon as the action ran.
    window_ = NewWindow();
    EXPECT_FALSE(Child<QDockWidget>(window_.get(), "dkPupils")->isVisible());
    EXPECT_TRUE(Child<QDockWidget>(window_.get(), "dkFindings")->isVisible());
    // Ctrl+F brings the list back for searching.
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Child<QDockWidget>(window_.get(), "dkPupils")->isVisible());
}

TEST_F(ClassPanelsTest, ThePupilListStartsHiddenAndCtrlFShowsItForGood) {
    // Drops the entry SetUp wrote for the pupil list, so the next window starts as it does for a
    // new user.
    QSettings().clear();
    window_ = NewWindow();
    EXPECT_FALSE(Child<QDockWidget>(window_.get(), "dkPupils")->isVisible());
    EXPECT_TRUE(Child<QDockWidget>(window_.get(), "dkFindings")->isVisible());
    QTest::keyClick(window_.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(Child<QDockWidget>(window_.get(), "dkPupils")->isVisible());
    // Again made without closing the old window: that Ctrl+F opened the list must already be
    // stored when this one is built.
    window_ = NewWindow();
    EXPECT_TRUE(Child<QDockWidget>(window_.get(), "dkPupils")->isVisible());
}

QString PdfText(const QString& pdf, int first, int last) {
    QProcess process;
    // Pages are counted from 1 and last is included; the final "-" makes pdftotext write to
    // standard output. If the program cannot start or fails, the result may be an empty text, so
    // callers that check for missing words should also check for one that is there.
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"),
                   QString::number(last), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

TEST_F(ClassPanelsTest, WholeClassPdfHasOnePageRangePerMergedReport) {
    Open(kSample7b);
    // Leaves the first report, so the later check can tell whether writing the class PDF moved the
    // cursor.
    window_->Session().ShowReportAt(5);
    const QString pdf = QString::fromStdString(scratch_.Path("klasse.pdf"));
    std::vector<int> told;
    // Called with an empty list of positions, which the 24 reports in the output show to mean the
    // whole class. The progress callback returns true to go on.
    const ClassOutput output = WriteClassPdf(window_->Session(), {}, pdf, [&](int done, int) {
        told.push_back(done);
        return true;
    });
    ASSERT_FALSE(output.failed) << output.error.toStdString();
    EXPECT_EQ(told.size(), 25u);  // before each report and once at the end
    EXPECT_EQ(Position(), QStringLiteral("Zeugnis 5 von 24")) << "the shown report stays";
    ASSERT_EQ(output.reports.size(), 24u);
    // Holds the page the next report has to start on. If the first report covered pages 1 and 2,
    // next would be 3, so a gap or an overlap between two ranges fails at once.
    int next = 1;
    for (size_t i = 0; i < output.reports.size(); ++i) {
        EXPECT_EQ(output.reports[i].position, static_cast<int>(i) + 1);
        EXPECT_EQ(output.reports[i].first_page, next);
        EXPECT_GE(output.reports[i].last_page, output.reports[i].first_page);
        next = output.reports[i].last_page + 1;
    }
    // Placed after the checks on the page ranges, so these also run where the tool is missing; the
    // skip ends the test here.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // Each range holds its own pupil, merged: codes written out, empty fields as dashes.
    const ReportPages luca = output.reports[7];  // "bf" in sport, no club, no remark
    // Index 7 is position 8. The name checked as absent belongs to position 7, so a range that
    // began a page too early would show up.
    const QString text = PdfText(pdf, luca.first_page, luca.last_page);
    EXPECT_TRUE(text.contains(QStringLiteral("Jäger"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Hoffmann")));
    EXPECT_TRUE(text.contains(QStringLiteral("befreit")));
    EXPECT_TRUE(text.contains(QStringLiteral("Arbeitsgemeinschaft: ------")));
    const ReportPages mila = output.reports[15];  // "TG" in religion
    EXPECT_TRUE(PdfText(pdf, mila.first_page, mila.last_page).contains(QStringLiteral("Petrovic")));
    // After the loop next is one past the last page, so this reads the whole document.
    const QString all = PdfText(pdf, 1, next - 1);
    // The word boundaries keep the pattern from matching these letters inside longer words.
    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("\\b(tg|TG|bf|ne)\\b"))))
        << "every participation code is written out";
    EXPECT_FALSE(all.contains(QStringLiteral("["))) << "markers are hidden";
}

TEST_F(ClassPanelsTest, OnePdfPerPupilNamedSafely) {
    const std::string path = scratch_.Path("7b-namen.qb6");
    // The edit gives the second pupil a slash in the surname and the third the full name of the
    // first, so one run meets both a character that cannot stand in a file name and a clash of two
    // names.
    testing::WriteClass(path, 3, [](samplegen::SampleClass& c) {
        c.pupils[1].name = "Bauer/Müller";    // a separator in a name
        c.pupils[2].name = c.pupils[0].name;  // the same name twice
        c.pupils[2].vorname = c.pupils[0].vorname;
    });
    Open(path);
    const QString folder = QString::fromStdString(scratch_.Path("pdfs"));
    QDir().mkpath(folder);
    const ClassOutput output = WritePupilPdfs(window_->Session(), {1, 2, 3}, folder);
    ASSERT_FALSE(output.failed) << output.error.toStdString();
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    // The slash has become an underscore and the second file of the same name has got " (2)". That
    // one is listed first because a blank sorts before a point.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Zeugnis 7b Albrecht, Jonas (2).pdf"),
                                  QStringLiteral("Zeugnis 7b Albrecht, Jonas.pdf"),
                                  QStringLiteral("Zeugnis 7b Bauer_Müller, Lea.pdf")}));

    // Cancelled before the second report: the first file stays, nothing more is written.
    const QString other = QString::fromStdString(scratch_.Path("abgebrochen"));
    QDir().mkpath(other);
    // The callback is asked with 0 finished reports and lets the first one through, then with 1
    // and stops, which leaves exactly one file.
    const ClassOutput cancelled =
        WritePupilPdfs(window_->Session(), {}, other, [](int done, int) { return done < 1; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(QDir(other).entryList(QDir::Files).size(), 1);
}

// One PDF per pupil into a folder that has one of the files already: asked once, the answer
// replaces it, keeps both or writes nothing.
TEST_F(ClassPanelsTest, OnePdfPerPupilAsksOnceAboutFilesInTheFolder) {
    const std::string path = scratch_.Path("7b-drei.qb6");
    testing::WriteClass(path, 3);
    Open(path);
    const QString albrecht = QStringLiteral("Zeugnis 7b Albrecht, Jonas.pdf");
    // Describes one run: whether a file is there beforehand, which button answers the question,
    // which files are expected afterwards and whether the older file keeps its content. Without a
    // file there is no question, so answer is null.
    struct Case {
        const char* name;
        bool file_there;
        const char* answer;  // the button pressed in the question, if one is asked
        QStringList files;
        bool old_kept;
    };
    const QStringList three = {QStringLiteral("Zeugnis 7b Albrecht, Jonas.pdf"),
                               QStringLiteral("Zeugnis 7b Bauer, Lea.pdf"),
                               QStringLiteral("Zeugnis 7b Becker, Finn.pdf")};
    const std::vector<Case> cases = {
        {"empty folder", false, nullptr, three, false},
        {"replace", true, "Ersetzen", three, false},
        {"keep both", true, "Beide behalten",
         QStringList{QStringLiteral("Zeugnis 7b Albrecht, Jonas (2).pdf")} + three, true},
        {"cancel", true, "Abbrechen", {albrecht}, true},
    };
    // Numbers the folders, so each case gets one of its own and finds no files from the case
    // before.
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder =
            QString::fromStdString(scratch_.Path("pdfs" + std::to_string(++run)));
        QDir().mkpath(folder);
        if (c.file_there) {
            QFile old(QDir(folder).filePath(albrecht));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            // A content no PDF can have, so reading the file back at the end tells whether it was
            // replaced.
            old.write("alt");
        }
        QString question;
        // One callback serves the dialogs that follow one another: it picks one file per pupil in
        // the first and types the folder in the second, both of which the answerer then accepts,
        // and presses the button of the case in the third.
        DialogAnswerer answerer([&](QWidget* dialog) {
            if (dialog->objectName() == QStringLiteral("dlgClassChoice"))
                Child<QRadioButton>(dialog, "rbEachPupil")->setChecked(true);
            if (qobject_cast<QFileDialog*>(dialog))
                Child<QLineEdit>(dialog, "fileNameEdit")->setText(folder);
            if (auto* box = qobject_cast<QMessageBox*>(dialog);
                box && dialog->objectName() == QStringLiteral("dlgExistingPdfs")) {
                question = box->text();
                for (QAbstractButton* button : box->buttons()) {
                    // The ampersand marks the shortcut letter in a caption and is removed before
                    // the comparison. The click closes the box, so the answerer does not press the
                    // default button as well.
                    if (button->text().remove(u'&') == QLatin1String(c.answer)) button->click();
                }
            }
        });
        window_->findChild<QAction*>(QStringLiteral("acPdfAll"))->trigger();
        QStringList seen;
        for (const testing::SeenDialog& dialog : answerer.Seen())
            seen << dialog.kind + ':' + dialog.title + ':' + dialog.text;
        // The question must come up exactly when the case has an answer for it. The dialogs seen
        // are listed in the message, to show where a failing run went.
        EXPECT_EQ(question.isEmpty(), c.answer == nullptr) << seen.join(" | ").toStdString();
        if (c.answer) {
            EXPECT_TRUE(question.contains(albrecht)) << question.toStdString();
        }
        QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(files, c.files);
        QFile first(QDir(folder).filePath(albrecht));
        ASSERT_TRUE(first.open(QIODevice::ReadOnly));
        // In the cancelled case and when both are kept the older content must still be there; in
        // the other two the name must belong to a newly written file.
        EXPECT_EQ(first.readAll() == "alt", c.old_kept);
    }
}

// The class PDF is proposed where a single report's PDF is: in the folder saved to last, which
// it then becomes itself.
TEST_F(ClassPanelsTest, ClassPdfIsProposedInTheFolderSavedToLast) {
    Open(kSample7b);
    const QString ablage = QString::fromStdString(scratch_.Path("ablage"));
    QDir().mkpath(ablage);
    // Set through a separate object and not through the window, so the proposal has to come from
    // the stored folder.
    RecentFiles().SetSaveFolder(ablage);
    QString proposed;
    DialogAnswerer answerer([&](QWidget* dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
            // The dialog for the choice of output is left alone, so the answerer accepts it as it
            // stands. The file dialog is read and then rejected, so no PDF is written.
            proposed = files->selectedFiles().value(0);
            files->reject();
        }
    });
    window_->findChild<QAction*>(QStringLiteral("acPdfAll"))->trigger();
    EXPECT_EQ(proposed, QDir(ablage).filePath(QStringLiteral("Zeugnisse 7b.pdf")));
}

// The pages of `pdf` as pdftoppm draws them at a low resolution.
std::vector<QImage> PdfPageImages(const QString& pdf) {
    // The prefix is built from the PDF's own path, so the pictures of several PDFs in one folder
    // do not mix. pdftoppm adds a dash, the page number and the ending, which the pattern below
    // looks for.
    const QString prefix = pdf + QStringLiteral("-page");
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"),
                                               QStringLiteral("-png"), pdf, prefix});
    process.waitForFinished(60000);
    const QFileInfo info(prefix);
    std::vector<QImage> pages;
    for (const QString& name :
         QDir(info.absolutePath())
             .entryList({info.fileName() + QStringLiteral("-*.png")}, QDir::Files, QDir::Name)) {
        // All pages are brought to one pixel format, so that comparing pixel values later compares
        // colours only.
        pages.push_back(
            QImage(info.absoluteDir().filePath(name)).convertToFormat(QImage::Format_RGB32));
    }
    return pages;
}

// The share of pixels that differ between two pictures of one size.
double DifferentShare(const QImage& a, const QImage& b) {
    // Counts pixels that are not exactly equal. Both pictures must have the same size, as b is
    // read at the coordinates of a.
    long different = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            different += a.pixel(x, y) != b.pixel(x, y);
    return double(different) / (double(a.width()) * a.height());
}

// The sample's report cards carry a background picture ("HG", the school logo) unpacked with
// the tables: the window's print, the class print and `qb6 render --merged` paint it alike.
TEST_F(ClassPanelsTest, ViewerPrintAndRenderMergedGiveTheSamePages) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    Open(kSample7b);
    // The window's print takes the report being shown, so it has to be report 8, the one the other
    // two ways ask for by number.
    window_->Session().ShowReportAt(8);

    const QString window_pdf = QString::fromStdString(scratch_.Path("fenster.pdf"));
    DialogAnswerer answerer([&](QWidget* dialog) {
        // Only the print dialog gets the file name; it is left open, and the answerer accepts it,
        // which starts the print.
        if (qobject_cast<QPrintDialog*>(dialog) == nullptr) return;
        Child<QLineEdit>(dialog, "filename")->setText(window_pdf);
    });
    Click("btPrint");
    // A second entry would mean that a further dialog, such as an error message, had come up, and
    // the comparison would make no sense.
    ASSERT_EQ(answerer.Seen().size(), 1u);

    const QString class_pdf = QString::fromStdString(scratch_.Path("klasse.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(class_pdf);
    const ClassOutput output = PrintClass(window_->Session(), {8}, printer);
    ASSERT_FALSE(output.failed) << output.error.toStdString();

    const std::string rendered = scratch_.Path("qb6.pdf");
    // Runs the command line tool as its own process on the same sample. Paths are quoted for the
    // shell, and input comes from /dev/null, so the tool cannot wait for the keyboard.
    const qb6::testing::ProcessOutcome run = qb6::testing::RunCaptured(
        "env QT_QPA_PLATFORM=offscreen " + qb6::testing::ShellQuote(QB6_TOOL) + " render " +
        qb6::testing::ShellQuote(kSample7b) + " --report 8 --merged -o " +
        qb6::testing::ShellQuote(rendered) + " </dev/null");
    ASSERT_EQ(run.exit_code, 0) << run.err;

    const std::vector<QImage> expected = PdfPageImages(QString::fromStdString(rendered));
    // Without a page to compare, the loops below could pass with nothing checked.
    ASSERT_GE(expected.size(), 1u);
    for (const QString& pdf : {window_pdf, class_pdf}) {
        const std::vector<QImage> pages = PdfPageImages(pdf);
        ASSERT_EQ(pages.size(), expected.size()) << pdf.toStdString();
        for (size_t i = 0; i < pages.size(); ++i) {
            // Must hold before the pixels are compared, hence ASSERT and not EXPECT.
            ASSERT_EQ(pages[i].size(), expected[i].size())
                << pdf.toStdString() << " page " << i + 1;
            // An A4 page at this resolution has about 331 by 468 pixels, so a share of 0.001 lets
            // some 150 of them differ.
            EXPECT_LT(DifferentShare(pages[i], expected[i]), 0.001)
                << pdf.toStdString() << " page " << i + 1;
        }
    }
}

}  // namespace
}  // namespace qb6::app
