/*
 * Drives the main window as a user would, by buttons, menu entries, keys, mouse events, drops and
 * dialogs, and checks what its labels, title, menus and page view then show. Most tests write or
 * pick a report file, open it through the fixture's Open() and read the widgets back by object
 * name. Dialogs come up while the tested call is still running, so a DialogAnswerer has to exist
 * before that call; it records each dialog and lets a callback fill it in. Settings and the work
 * folder outlive a window, which lets a test start a second window and see what was kept. The
 * start state is checked in one place and used again wherever a file could not be opened.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "app/elided_label.h"
#include "app/error_text.h"
#include "app/page_view.h"
#include "app/program.h"
#include "app_test_support.h"
#include "arrow_scenarios.h"
#include "document/queries.h"
#include "samplegen/report_file.h"
#include "scratch.h"
#include "tables/engine_error.h"

namespace qb6::app {
namespace {

using testing::Child;
using testing::DialogAnswerer;

// The leading blank is part of the text, since the status label is compared exactly. The literal
// is UTF-8 and has to be read with fromUtf8().
constexpr char kStartStatus[] = " Bitte auf \"Öffnen\" klicken, um eine Zeugnisdatei auszuwählen.";
const std::string kSample7b = QB6_SOURCE_DIR "/samples/Klasse_7b.qb6";

// Gives each test a scratch folder and a shown main window that starts from empty settings. The
// helpers look widgets up by object name on the current window_, so they keep working after
// StartWindow() has replaced it.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleared here and not in StartWindow(), so that a test can start a second window which
        // still finds the settings of the first.
        QSettings().clear();
        StartWindow();
    }
    // A new main window, as at the next start of the program.
    void StartWindow() {
        // The old window goes before the new one is made, as both use the same work folder.
        // Assigning the new one alone would build it while the old one still lived.
        window_.reset();
        ReportSessionOptions options;
        options.work_folder = scratch_.Path("work");
        window_ = std::make_unique<MainWindow>(options);
        window_->show();
    }

    QToolButton* Button(const char* name) const { return Child<QToolButton>(window_.get(), name); }
    QString LabelText(const char* name) const { return Child<QLabel>(window_.get(), name)->text(); }
    // isVisible() also depends on the parents, so a button in a hidden panel counts as not shown.
    bool Shown(const char* name) const {
        return window_->findChild<QWidget*>(QLatin1String(name))->isVisible();
    }
    // Looks for a command first and takes an action that opens a submenu only if no command has
    // the caption. The first pass accepts the text with or without its "&", the second only
    // without. An unknown caption throws, so callers need no null check.
    QAction* MenuEntry(const QString& text) const {
        for (QAction* action : window_->findChildren<QAction*>()) {
            // As the entry reads, its accelerator's "&" left out; a command before a menu of
            // the same caption.
            if (action->menu() == nullptr &&
                (action->text() == text || QString(action->text()).remove(u'&') == text))
                return action;
        }
        for (QAction* action : window_->findChildren<QAction*>()) {
            if (QString(action->text()).remove(u'&') == text) return action;
        }
        throw std::runtime_error("no menu entry " + text.toStdString());
    }
    void Open(const std::string& path) { window_->OpenChosenFile(QString::fromStdString(path)); }
    std::string Scratch(const std::string& name) const { return scratch_.Path(name); }
    // Sends the key straight to the view and past the shortcuts, which suits keys that the view or
    // its window handles itself. For a shortcut use TypeKey().
    void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(window_->View(), &press);
    }
    // A key as the user types it: shortcuts of the window's actions see it first.
    void TypeKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        window_->activateWindow();
        // Shortcuts work only in the active window, and activation may arrive some time after it
        // is asked for, hence the wait before the key.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        window_->View()->setFocus();
        QTest::keyClick(window_->View(), static_cast<Qt::Key>(key), modifiers);
    }
    // What the window must look like with no file open: at the start, after a refused file and
    // after a cancelled password. It checks the hidden controls and the disabled commands as well
    // as the texts, so leftovers of an earlier file are noticed.
    void ExpectStartState() const {
        EXPECT_EQ(window_->windowTitle(), QStringLiteral("KVS QB6 Viewer"));
        EXPECT_EQ(LabelText("Statusbar"), QString::fromUtf8(kStartStatus));
        EXPECT_TRUE(Shown("btOpen"));
        for (const char* hidden : {"btPrint", "btPrior", "btNext", "lbName", "btShowFelder",
                                   "btZoom100", "btZoomWidth", "btZoomPage", "wpt1"}) {
            EXPECT_FALSE(Shown(hidden)) << hidden;
        }
        EXPECT_TRUE(LabelText("lbDatenfeld").isEmpty());
        EXPECT_FALSE(MenuEntry(QStringLiteral("Zeugnis drucken..."))->isEnabled());
        EXPECT_FALSE(MenuEntry(QStringLiteral("Zeugnisdaten exportieren"))->isEnabled());
        EXPECT_FALSE(MenuEntry(QStringLiteral("Alle Zeugnisse drucken..."))->isEnabled());
        EXPECT_FALSE(MenuEntry(QStringLiteral("Alle Zeugnisse als PDF..."))->isEnabled());
        // The wait notice and the override cursor belong to the whole program and not to the
        // window, so an open that ends early could leave them behind.
        EXPECT_EQ(TheProgram().WaitNotice(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    }

    // Declared before window_, so the folder is removed only after the window is gone.
    qb6::testing::Scratch scratch_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, StartsWithOnlyTheOpenCommand) {
    ExpectStartState();
    EXPECT_EQ(window_->minimumSize(), QSize(600, 400));
    EXPECT_EQ(Button("btOpen")->toolTip(), QStringLiteral("Zeugnisdatei öffnen"));
    EXPECT_EQ(Button("btNext")->toolTip(), QStringLiteral("nächstes Zeugnis"));
    // Standard keys such as QKeySequence::Open stand for the platform's own binding, while the
    // others are fixed combinations. Entries are compared through MenuEntry(), so the captions may
    // be given with or without "&".
    struct Key {
        const char* entry;
        QKeySequence key;
    } keys[] = {
        {"&Hilfe", QKeySequence(Qt::Key_F1)},
        {"Zeugnisdatei öffnen...", QKeySequence::Open},
        {"Zeugnis drucken...", QKeySequence::Print},
        {"&Beenden", QKeySequence::Quit},
        {"Zoom 100%", QKeySequence(Qt::CTRL | Qt::Key_0)},
        {"Vergrößern", QKeySequence::ZoomIn},
        {"Verkleinern", QKeySequence::ZoomOut},
        {"Zoom Seitenbreite", QKeySequence(Qt::CTRL | Qt::Key_1)},
        {"Zoom ganze Seite", QKeySequence(Qt::CTRL | Qt::Key_2)},
        {"Einfügepunkte der Datenfelder anzeigen/ausblenden", QKeySequence(Qt::CTRL | Qt::Key_M)},
        {"Erstes Zeugnis", QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {"Letztes Zeugnis", QKeySequence(Qt::CTRL | Qt::Key_End)},
    };
    for (const Key& key : keys) {
        EXPECT_EQ(MenuEntry(QString::fromUtf8(key.entry))->shortcut(), key.key) << key.entry;
    }
    // Every tool button has a picture: the theme's, or the bundled one.
    for (QToolButton* button : window_->findChildren<QToolButton*>()) {
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
    }
    // One action per command: the button and the menu entry are the same command.
    EXPECT_EQ(Button("btPrint")->defaultAction(), MenuEntry(QStringLiteral("Zeugnis drucken...")));
    EXPECT_EQ(Button("btOpen")->text(), QStringLiteral("Öffnen"));
}

// Every command is in a menu, every menu and entry has its own accelerator, and a menu does
// not mix "..." and "…".
TEST_F(MainWindowTest, EveryCommandIsInAMenuWithAnAccelerator) {
    const QList<QAction*> titles = window_->menuBar()->actions();
    // Shared by all titles of the menu bar, since they compete for the same Alt keys. The entries
    // of each menu get a set of their own further down.
    std::set<QChar> title_keys;
    std::set<QAction*> in_menus;
    for (QAction* title : titles) {
        SCOPED_TRACE(title->text().toStdString());
        const qsizetype amp = title->text().indexOf(u'&');
        ASSERT_GE(amp, 0);
        // The letter after "&" is the accelerator, compared in lower case so that "D" and "d"
        // collide. insert().second is false when the letter is already taken. "&Hilfe" has its "&"
        // at 0 and so gives "h".
        EXPECT_TRUE(title_keys.insert(title->text().at(amp + 1).toLower()).second);
        std::vector<QMenu*> menus = {title->menu()};
        // Submenus found on the way are appended to the list and visited later in the same loop.
        // It runs by index because push_back() may move the elements and would invalidate an
        // iterator.
        for (size_t m = 0; m < menus.size(); ++m) {
            std::set<QChar> keys;
            bool dots = false, ellipsis = false;
            for (QAction* entry : menus[m]->actions()) {
                // A command belongs to the window, whereas an entry that a menu made for itself
                // has that menu as its parent. The recent files are such entries and need no
                // accelerator.
                if (entry->isSeparator() || entry->parent() == menus[m]) continue;  // recent files
                SCOPED_TRACE(entry->text().toStdString());
                in_menus.insert(entry);
                const qsizetype at = entry->text().indexOf(u'&');
                ASSERT_GE(at, 0);
                EXPECT_TRUE(keys.insert(entry->text().at(at + 1).toLower()).second);
                dots |= entry->text().endsWith(QStringLiteral("..."));
                ellipsis |= entry->text().endsWith(QStringLiteral("…"));
                // A submenu is queued and checked as a menu of its own, with its own letters and
                // its own rule about the dots.
                if (entry->menu()) menus.push_back(entry->menu());
            }
            EXPECT_FALSE(dots && ellipsis);
        }
    }
    // The walk above collected what the menus offer. Each action that the window owns directly and
    // that has an object name must be among it, so a new command without a menu entry fails here
    // by name.
    for (QAction* command : window_->findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (command->objectName().isEmpty()) continue;
        EXPECT_TRUE(in_menus.count(command)) << command->objectName().toStdString();
    }
}

TEST_F(MainWindowTest, RightButtonGroupFollowsTheRightEdge) {
    for (int width : {600, 1000}) {
        window_->resize(width, 500);
        // Lets the layout react to the new size before the positions are read.
        QApplication::processEvents();
        const int panel = Child<QWidget>(window_.get(), "pnTools")->contentsRect().width();
        // QRect::right() is x + width - 1, so the + 1 gives the real edge. With a panel 600 wide
        // the last button ends at 590, leaving a margin of 10; the buttons compared below stand 2
        // apart.
        EXPECT_EQ(Button("btZoomPage")->geometry().right() + 1, panel - 10);
        EXPECT_EQ(Button("btZoomWidth")->geometry().right() + 1 + 2, Button("btZoomPage")->x());
        EXPECT_EQ(Button("btShowFelder")->geometry().right() + 1 + 2, Button("btZoom100")->x());
    }
    // A size below the minimum is asked for on purpose: the width has to stay at 600 or more.
    window_->resize(300, 200);
    EXPECT_GE(window_->width(), 600);
}

TEST_F(MainWindowTest, OpensTheSampleClassOnItsFirstReport) {
    // Has to exist before Open(), since a notice would come up while Open() is still running.
    DialogAnswerer answerer;
    Open(kSample7b);
    EXPECT_TRUE(answerer.Seen().empty()) << "a QB6 file shows no notice";
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("QB6 Viewer - [Klasse_7b.qb6]"));
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 1 von 24"));
    EXPECT_TRUE(
        LabelText("Statusbar").startsWith(QStringLiteral(" Zeugnis:  2. Halbjahr 2024/2025")));
    // The same nine controls that the start state requires to be hidden.
    for (const char* shown : {"btPrint", "btPrior", "btNext", "lbName", "btShowFelder", "btZoom100",
                              "btZoomWidth", "btZoomPage", "wpt1"}) {
        EXPECT_TRUE(Shown(shown)) << shown;
    }
    EXPECT_TRUE(MenuEntry(QStringLiteral("Zeugnis drucken..."))->isEnabled());
    EXPECT_TRUE(MenuEntry(QStringLiteral("Alle Zeugnisse drucken..."))->isEnabled());
    EXPECT_TRUE(MenuEntry(QStringLiteral("Alle Zeugnisse als PDF..."))->isEnabled());
    // Merge fields in the document show that the report's form was really loaded and that the view
    // is not just an empty page.
    EXPECT_FALSE(doc::MergeFieldNames(window_->View()->Pages().Document()).empty());
    const ReportSession& session = window_->Session();
    EXPECT_EQ(LabelText("lbPupil").toStdString(),
              session.Schueler().Vorname + " " + session.Schueler().Name);
    EXPECT_EQ(LabelText("lbPage"),
              QStringLiteral("Seite 1 von %1").arg(window_->View()->PageCount()));
    // Sets a known zoom first, since the zoom after opening is not fixed by this test. One step in
    // then leads from 100 to 110.
    Button("btZoom100")->click();
    EXPECT_EQ(LabelText("lbZoom"), QStringLiteral("100 %"));
    Button("btZoomIn")->click();
    EXPECT_EQ(LabelText("lbZoom"), QStringLiteral("110 %"));
    EXPECT_EQ(TheProgram().WaitNotice(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Button("btOpen")->isEnabled());
}

// Each scenario runs twice: with the buttons, and with the keys (Page Down and Page Up pass
// through the window's key handler to the view; Ctrl+Home and Ctrl+End are shortcuts).
TEST_F(MainWindowTest, ArrowButtonsAndPageKeysFollowTheCursorRules) {
    using qb6::testing::Move;
    for (bool keys : {false, true}) {
        // One window serves all scenarios in both rounds, so each file also has to reset the
        // position and the buttons that the one before it left.
        for (const qb6::testing::ArrowScenario& scenario : qb6::testing::ArrowScenarios()) {
            SCOPED_TRACE(::testing::Message() << scenario.reports << (keys ? " keys" : " buttons"));
            const std::string path = Scratch("class" + std::to_string(scenario.reports) + ".qb6");
            testing::WriteClass(path, scenario.reports);
            Open(path);
            // A file without reports offers no moves at all.
            EXPECT_EQ(Shown("btPrior"), scenario.reports > 0);
            EXPECT_EQ(Shown("btNext"), scenario.reports > 0);
            for (size_t i = 0; i < scenario.steps.size(); ++i) {
                const qb6::testing::ArrowStep& step = scenario.steps[i];
                SCOPED_TRACE(i);
                // The inner choice is by input: page keys go directly to the view, while Ctrl+Home
                // and Ctrl+End have to pass the shortcuts and so need TypeKey(). There is no
                // button for the first and last report here, so the button round calls the
                // window's methods.
                switch (step.move) {
                    case Move::kNext:
                        if (keys)
                            PressKey(Qt::Key_PageDown);
                        else
                            Button("btNext")->click();
                        break;
                    case Move::kPrior:
                        if (keys)
                            PressKey(Qt::Key_PageUp);
                        else
                            Button("btPrior")->click();
                        break;
                    case Move::kFirst:
                        if (keys)
                            TypeKey(Qt::Key_Home, Qt::ControlModifier);
                        else
                            window_->ShowFirstReport();
                        break;
                    case Move::kLast:
                        if (keys)
                            TypeKey(Qt::Key_End, Qt::ControlModifier);
                        else
                            window_->ShowLastReport();
                        break;
                }
                // Checked after each single step, because a button may disappear only once a move
                // has found no further report.
                EXPECT_EQ(LabelText("lbName"), QString::fromLatin1(step.position));
                EXPECT_EQ(Shown("btPrior"), step.prior);
                EXPECT_EQ(Shown("btNext"), step.next);
            }
        }
    }
}

TEST_F(MainWindowTest, OnlyTheExactFormTypeQbzShowsADocument) {
    const std::string path = Scratch("forms.qb6");
    // The callback changes the class before it is written. Only the second report gets the
    // lower-case form type, so the first one shows that the file itself is in order.
    testing::WriteClass(path, 2, [](samplegen::SampleClass& c) { c.reports[1].form_type = "qbz"; });
    Open(path);
    EXPECT_FALSE(doc::MergeFieldNames(window_->View()->Pages().Document()).empty());
    Button("btNext")->click();
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 2 von 2"));
    // The page view stays visible for such a report; only its document has no fields.
    EXPECT_TRUE(Shown("wpt1"));
    EXPECT_TRUE(doc::MergeFieldNames(window_->View()->Pages().Document()).empty());
}

TEST_F(MainWindowTest, MouseOverAFieldNamesIt) {
    Open(kSample7b);
    QWidget* viewport = window_->View()->viewport();
    QPoint on_field;
    QString name;
    // Searches the visible page in steps of 3 pixels until a field is hit. The point is stored in
    // the same pass as the name, and both loops stop once the name is set, so on_field is the
    // point that gave the name.
    for (int y = 0; y < viewport->height() && name.isEmpty(); y += 3) {
        for (int x = 0; x < viewport->width() && name.isEmpty(); x += 3) {
            name = window_->View()->FieldAt({x, y});
            on_field = {x, y};
        }
    }
    ASSERT_FALSE(name.isEmpty());
    QMouseEvent move(QEvent::MouseMove, on_field, viewport->mapToGlobal(on_field), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // A scroll area receives its mouse events through the viewport, so the event goes there, in
    // viewport coordinates.
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(LabelText("lbDatenfeld"), QStringLiteral("Maus über Datenfeld  ") + name);
    // The corner point lies on no field, so moving there has to empty the label again.
    QMouseEvent away(QEvent::MouseMove, QPoint(1, 1), viewport->mapToGlobal(QPoint(1, 1)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &away);
    EXPECT_TRUE(LabelText("lbDatenfeld").isEmpty());

    // Fills the label again, since the previous step emptied it and the leave event would
    // otherwise have nothing to clear.
    QApplication::sendEvent(viewport, &move);
    ASSERT_FALSE(LabelText("lbDatenfeld").isEmpty());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window_->View(), &leave);
    EXPECT_TRUE(LabelText("lbDatenfeld").isEmpty()) << "the mouse left the page";
}

TEST_F(MainWindowTest, TypedTextStaysOverTheMarkersAndGoesWithTheNextReport) {
    Open(kSample7b);
    // Reads the layout anew at each call, so that every comparison sees the current text.
    const auto body = [&] { return window_->View()->Pages().Layout().BodyText(); };
    const QString shown = body();
    // The key event carries its text as well, as a real key press does; a key code alone would not
    // tell the view which letter to insert.
    const auto type = [&](int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(window_->View(), &press);
    };
    // The typed text goes to the start of the body. "Q", "ö" and Return give "Qö" and a break,
    // Left moves the cursor back before the break, and Backspace removes the "ö". What remains is
    // "Q" and the break.
    type(Qt::Key_Q, QStringLiteral("Q"));
    type(Qt::Key_Odiaeresis, QStringLiteral("ö"));
    type(Qt::Key_Return, QStringLiteral("\r"));
    type(Qt::Key_Left, {});
    type(Qt::Key_Backspace, {});
    EXPECT_EQ(body(), QStringLiteral("Q\n") + shown);
    // Two clicks switch the markers over and back, and the typed text has to survive both changes.
    Button("btShowFelder")->click();
    Button("btShowFelder")->click();
    EXPECT_EQ(body(), QStringLiteral("Q\n") + shown);
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 1 von 24")) << "no key left the report";

    // Going on and coming back shows the report afresh, without the typed text.
    Button("btNext")->click();
    Button("btPrior")->click();
    EXPECT_EQ(body(), shown);
}

TEST_F(MainWindowTest, TypingIsUndoneAndRedoneAndASelectionIsCopied) {
    Open(kSample7b);
    const auto body = [&] { return window_->View()->Pages().Layout().BodyText(); };
    const QString shown = body();
    // Takes modifiers too, so the same helper types letters, moves the cursor and sends the
    // commands with Ctrl.
    const auto key = [&](int code, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
        QApplication::sendEvent(window_->View(), &press);
    };
    key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    key(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    key(Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
    ASSERT_EQ(body(), QStringLiteral("ab\nc") + shown);
    // Typed characters undo together; the paragraph break is its own step.
    struct Step {
        int code;
        Qt::KeyboardModifiers modifiers;
        const char* prefix;
    } steps[] = {
        {Qt::Key_Z, Qt::ControlModifier, "ab\n"},
        {Qt::Key_Z, Qt::ControlModifier, "ab"},
        {Qt::Key_Z, Qt::ControlModifier, ""},
        {Qt::Key_Z, Qt::ControlModifier, ""},  // nothing more to undo
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "ab"},
        {Qt::Key_Y, Qt::ControlModifier, "ab\n"},
        {Qt::Key_Y, Qt::ControlModifier, "ab\nc"},
    };
    for (const Step& step : steps) {
        key(step.code, step.modifiers);
        EXPECT_EQ(body(), QString::fromUtf8(step.prefix) + shown) << step.prefix;
    }

    // Shift+Left selects; Ctrl+C copies it as plain and rich text; typing replaces it.
    key(Qt::Key_Home, Qt::NoModifier);
    key(Qt::Key_End, Qt::ShiftModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->text(), QStringLiteral("c") + shown.section(u'\n', 0, 0));
    EXPECT_TRUE(copied->hasHtml());
    // Compares just the first ten characters, escaped as in HTML, since tags could stand between
    // later parts of the line.
    EXPECT_TRUE(copied->html().contains(shown.section(u'\n', 0, 0).left(10).toHtmlEscaped()));
    // The letter replaces the whole selection: "c" and the first original line go, "ab" and the
    // lines from the second on stay.
    key(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    EXPECT_EQ(body(), QStringLiteral("ab\nx\n") + shown.section(u'\n', 1));

    // Ctrl+A selects the whole body; a new report starts without undo steps.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_C, Qt::ControlModifier);
    // Only the number of line breaks is compared, which is enough to show that the selection
    // reaches over all paragraphs.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(u'\n'), body().count(u'\n'));
    // The typed "x" was an undo step of the report before. Ctrl+Z on the new report must not bring
    // any of it in.
    Button("btNext")->click();
    const QString next = body();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body(), next);
}

TEST_F(MainWindowTest, PrintingHidesTheMarkersMergesAndWritesAllPages) {
    Open(kSample7b);
    // The markers are switched on first, so that it can be seen that printing switches them off.
    Button("btShowFelder")->click();
    EXPECT_TRUE(window_->View()->MarkersShown());
    EXPECT_TRUE(Button("btShowFelder")->isChecked());
    std::filesystem::create_directories(Scratch("pdf"));
    const std::string pdf = Scratch("pdf/zeugnis.pdf");
    QString proposed;
    // Reads the proposed file name before replacing it with the test's own path. The callback also
    // serves the second print below and then overwrites `proposed`.
    DialogAnswerer answerer([&](QWidget* dialog) {
        if (qobject_cast<QPrintDialog*>(dialog) == nullptr) return;
        auto* name = Child<QLineEdit>(dialog, "filename");
        proposed = name->text();
        name->setText(QString::fromStdString(pdf));
    });
    Button("btPrint")->click();
    // Only the print dialog appears; printing ends without a further notice.
    ASSERT_EQ(answerer.Seen().size(), 1u);
    const PupilRecord& pupil = window_->Session().Schueler();
    EXPECT_EQ(QFileInfo(proposed).fileName().toStdString(),
              "Zeugnis 7b " + pupil.Vorname + " " + pupil.Name + ".pdf");
    // The button shows what the view shows: printing hid the markers, the next click shows
    // them again with the button down.
    EXPECT_FALSE(window_->View()->MarkersShown());
    EXPECT_FALSE(Button("btShowFelder")->isChecked());
    Button("btShowFelder")->click();
    EXPECT_TRUE(window_->View()->MarkersShown());
    EXPECT_TRUE(Button("btShowFelder")->isChecked());

    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Counts the page objects. The line end after "/Page" is part of the pattern, as "/Type
    // /Pages", the node of the page tree, would otherwise be counted too. Both kinds of line end
    // are allowed for.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"),
              window_->View()->PageCount());
    // The merge rules ran on the shown document: participation codes written out, no field
    // left empty.
    const doc::Document& shown = window_->View()->Pages().Document();
    EXPECT_EQ(doc::MergeFieldTextUtf8(shown, "Note_AG@zeugnis"), "teilgenommen");
    for (const std::string& field : doc::MergeFieldNames(shown)) {
        EXPECT_FALSE(doc::MergeFieldTextUtf8(shown, field).empty()) << field;
    }

    // The next print proposes the next pupil's name in the folder used last.
    Button("btNext")->click();
    // The first print went to the "pdf" folder, so the second proposal has to name that folder
    // together with the new pupil's name.
    Button("btPrint")->click();
    EXPECT_EQ(QFileInfo(proposed).absolutePath().toStdString(), Scratch("pdf"));
    EXPECT_TRUE(QFileInfo(proposed).fileName().endsWith(
        QString::fromStdString(window_->Session().Schueler().Name + ".pdf")));
}

// The tables hold Windows-1252: the status line and the proposed PDF name show the pupil's
// name with its letters, and the name holds nothing a file system refuses.
TEST_F(MainWindowTest, PupilNameIsShownAndProposedWithItsLetters) {
    // The proposed name is made of class, first name and surname. A character that file names
    // cannot hold becomes "_": "5/1" turns into "5_1", and "Nowak: Ünal" into "Nowak_ Ünal". The
    // label shows the name unchanged.
    struct Case {
        const char* klasse;
        const char* vorname;
        const char* name;
        const char* shown;
        const char* file;
    } cases[] = {
        {"7b", "Jürgen", "Müller", "Jürgen Müller", "Zeugnis 7b Jürgen Müller.pdf"},
        {"5/1", "Élodie", "Çelik", "Élodie Çelik", "Zeugnis 5_1 Élodie Çelik.pdf"},
        {"", "Ada", "Nowak: Ünal", "Ada Nowak: Ünal", "Zeugnis Ada Nowak_ Ünal.pdf"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A file of its own for each case, by the running number.
        const std::string path = Scratch("namen" + std::to_string(++n) + ".qb6");
        testing::WriteClass(path, 1, [&](samplegen::SampleClass& sample) {
            sample.klasse = c.klasse;
            sample.pupils[0].vorname = c.vorname;
            sample.pupils[0].name = c.name;
        });
        Open(path);
        EXPECT_EQ(LabelText("lbPupil"), QString::fromUtf8(c.shown));
        QString proposed;
        DialogAnswerer answerer([&](QWidget* dialog) {
            if (qobject_cast<QPrintDialog*>(dialog) == nullptr) return;
            proposed = Child<QLineEdit>(dialog, "filename")->text();
            // Only the proposal matters, so the dialog is rejected and nothing is printed.
            qobject_cast<QDialog*>(dialog)->reject();
        });
        Button("btPrint")->click();
        EXPECT_EQ(QFileInfo(proposed).fileName(), QString::fromUtf8(c.file));
    }
}

TEST_F(MainWindowTest, OnlyAQb5FileShowsItsNoticeAfterTheFirstReport) {
    QString position_behind_notice;
    // Runs while the notice is on screen, so the label it reads shows what stood behind the
    // notice. The text has to be the first report's position already.
    DialogAnswerer answerer([&](QWidget*) { position_behind_notice = LabelText("lbName"); });
    Open(QB6_SOURCE_DIR "/samples/Klasse_3a.qb5");
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].title, QStringLiteral("QB6 Viewer"));
    EXPECT_TRUE(answerer.Seen()[0].text.contains(QStringLiteral("Hinweis QB5-Datei")));
    EXPECT_TRUE(answerer.Seen()[0].text.contains(QStringLiteral("Alte QB5-Dateien")));
    EXPECT_EQ(position_behind_notice, QStringLiteral("Zeugnis 1 von 6"));
}

TEST_F(MainWindowTest, RefusedOrFailedFileReturnsToTheStartStateWithAGermanSentence) {
    scratch_.Write("text.qb6", "kein Archiv");
    std::filesystem::create_directories(Scratch("tables"));
    // Two tables of 700 times "x", packed as a valid archive below. Unpacking succeeds, so the
    // table reader is the one that has to refuse them.
    scratch_.Write("tables/QB6_Schueler.dat", std::string(700, 'x'));
    scratch_.Write("tables/QB6_Zeugnisse.dat", std::string(700, 'x'));
    qb6::testing::RunZip(Scratch("tables"), Scratch("broken.qb6"), "QB6_Zeugnisse", "K7p_WD",
                         {"QB6_Schueler.dat", "QB6_Zeugnisse.dat"});
    // A real report file whose compressed member data are damaged in the middle.
    testing::WriteClass(Scratch("damaged.qb6"), 3);
    std::string bytes = scratch_.Read("damaged.qb6");
    // Inverts 64 bytes from a third of the file on, for example bytes 3000 to 3063 of 9000.
    // Inverting changes each of them for certain, whatever it held, and the file keeps its length.
    for (size_t i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
    scratch_.Write("damaged.qb6", bytes);
    struct Case {
        const char* file;
        const char* dialog;    // class of the message shown
        const char* sentence;  // the German sentence it starts with; empty: the text is German
        const char* engine;    // the engine's text kept below it, or a word the text holds
    } cases[] = {
        {"text.qb6", "QMessageBox", "", ""},
        {"broken.qb6", "QMessageBox", "Die Zeugnisdatei ist beschädigt", "DBISAM Engine Error # "},
        // The damage falls where the archive or where the table reader notices it first: the
        // member's checksum or size, or the table's own checks.
        {"damaged.qb6", "QMessageBox", "Die ", "beschädigt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A good file is opened before each bad one, so that the refusal has to clear a shown
        // report and not just leave an empty window as it was.
        Open(kSample7b);
        ASSERT_TRUE(Shown("wpt1"));
        DialogAnswerer answerer;
        Open(Scratch(c.file));
        // One message per failure, even where several layers notice the damage.
        ASSERT_EQ(answerer.Seen().size(), 1u);
        const QString text = answerer.Seen()[0].text;
        EXPECT_EQ(answerer.Seen()[0].kind, QLatin1String(c.dialog));
        EXPECT_EQ(answerer.Seen()[0].title, QStringLiteral("KVS QB6 Viewer"));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.sentence))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.engine))) << text.toStdString();
        // The engine's text may stand in the message, but not at its beginning.
        EXPECT_FALSE(text.startsWith(QStringLiteral("DBISAM"))) << text.toStdString();
        // The earlier file does not come back after a refusal; the session ends up closed.
        EXPECT_FALSE(window_->Session().IsOpen());
        ExpectStartState();
    }
}

// The report table of the first `count` pupils of class 7b with the column `name` changed by
// `edit` (its spec and its value in each row; without `edit` the column is left out).
void WriteClassWithColumn(
    const std::string& path, size_t count, const std::string& name,
    const std::function<void(tablewriter::FieldSpec&, std::vector<tablewriter::Row>&)>& edit = {}) {
    samplegen::SampleClass c = samplegen::ComprehensiveClass7b();
    // Pupils and reports are shortened together so that each report keeps its pupil. `count` must
    // not exceed the size of the class, or resize() would append blank entries.
    c.pupils.resize(count);
    c.reports.resize(count);
    for (auto& report : c.reports)
        report.form = samplegen::DocumentForm::kRtf;
    samplegen::ReportFileTables tables = samplegen::TablesOf(c);
    auto& fields = tables.report_spec.fields;
    const auto column =
        std::find_if(fields.begin(), fields.end(),
                     [&](const tablewriter::FieldSpec& f) { return f.name == name; });
    // An unknown column ends the helper before anything is written. The macro can be used here
    // because the function returns void.
    ASSERT_NE(column, fields.end()) << name;
    // The position is worked out before erase() below, which makes the iterator invalid.
    const size_t index = static_cast<size_t>(column - fields.begin());
    if (edit) {
        edit(*column, tables.reports);
    } else {
        fields.erase(column);
        for (tablewriter::Row& row : tables.reports) {
            // Values given by place follow the order of the fields, so the value at the same index
            // has to go, or all later ones would slip into the wrong column. With the column at
            // index 3, value 4 moves to 3 just as its field does. Rows with fewer values have
            // nothing to remove.
            if (row.values.size() > index) row.values.erase(row.values.begin() + index);
            // A row can also give a value by the column's name; that one has to go with the column
            // too.
            std::erase_if(row.named, [&](const auto& value) { return value.first == name; });
        }
    }
    samplegen::WriteReportFile(path, tables);
}

// Damaged files say in German what happened and what to do, above the lower layer's words; a
// failed export also says that nothing was saved and at which report it stopped.
TEST_F(MainWindowTest, MessagesOfDamagedFilesStartWithAGermanSentence) {
    const QString unreadable = QStringLiteral(
        "Die Zeugnisdatei enthält eine Angabe, die fehlt oder nicht gelesen werden kann.");
    // Called without `edit`, so the column "Bundesland" is missing from the table altogether.
    WriteClassWithColumn(Scratch("ohne-land.qb6"), 2, "Bundesland");
    {
        DialogAnswerer answerer;
        Open(Scratch("ohne-land.qb6"));
        ASSERT_EQ(answerer.Texts().size(), 1u);
        const QString text = answerer.Texts()[0];
        EXPECT_TRUE(text.startsWith(unreadable)) << text.toStdString();
        // The German sentence stands first and the lower layer's own words, naming the missing
        // field, come last.
        EXPECT_TRUE(text.endsWith(QStringLiteral("Das Feld 'Bundesland' wurde nicht gefunden")))
            << text.toStdString();
        EXPECT_EQ(answerer.Seen()[0].icon, QStringLiteral("Critical"));
    }

    // The second report's half-year is a word: the export stops there and writes nothing.
    WriteClassWithColumn(
        Scratch("halbjahr.qb6"), 2, "Halbjahr",
        [](tablewriter::FieldSpec& field, std::vector<tablewriter::Row>& rows) {
            // The column becomes text so that it can hold a word at all. The first row keeps a
            // readable number and the second gets "zwei".
            field.type = tablewriter::kTypeString;
            field.size = 10;
            // Named values replace those by place.
            rows[0].named.push_back({"Halbjahr", tablewriter::Value::Text("2")});
            rows[1].named.push_back({"Halbjahr", tablewriter::Value::Text("zwei")});
        });
    // Opening succeeds because only the first report is read for display, and its half-year is
    // good. The bad value is met when the export reaches the second report.
    Open(Scratch("halbjahr.qb6"));
    ASSERT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 1 von 2"));
    DialogAnswerer answerer;
    // The path is given directly, so no save dialog appears and the only dialog seen is the
    // failure message.
    window_->ExportGradeFile(QString::fromStdString(Scratch("noten.xml")));
    ASSERT_EQ(answerer.Texts().size(), 1u);
    const QString text = answerer.Texts()[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("Die Notendatei wurde nicht gespeichert. Zeugnis 2 "
                                               "von 2 lässt sich nicht exportieren.\n\n") +
                                unreadable))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("'zwei' ist kein gültiger Integerwert")))
        << text.toStdString();
    // Even though the first report could be exported, no partial file may remain.
    EXPECT_FALSE(std::filesystem::exists(Scratch("noten.xml")));
}

// A refused table names the check that failed under the engine's own words.
TEST(UserErrorText, NamesTheReasonOfARefusedTableUnderTheEngineText) {
    // The error is built by hand, so the wording is tested without a window or a damaged file. The
    // engine's line comes first and the reason follows it on a line of its own, after "Grund:".
    const QString text = qb6::app::UserErrorText(
        qb6::tables::CorruptHeaderError("QB6_Schueler", "Feld 3: Offset 60, erwartet 41"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Die Zeugnisdatei ist beschädigt")))
        << text.toStdString();
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("# 8961 Header information corrupt in the table "
                                     "'QB6_Schueler'\nGrund: Feld 3: Offset 60, erwartet 41")))
        << text.toStdString();
}

TEST_F(MainWindowTest, AFileDroppedOnTheWindowIsOpened) {
    QMimeData data;
    // A local file URL, which is the form in which file managers hand over dropped files.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(kSample7b))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    // Qt delivers a drop only where the enter event was accepted. Here both events are sent
    // directly, so the acceptance has to be checked separately.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("QB6 Viewer - [Klasse_7b.qb6]"));
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 1 von 24"));
}

TEST_F(MainWindowTest, ANameThatIsNoFileChangesNothingButFromTheCommandLineItIsTold) {
    Open(kSample7b);
    {
        DialogAnswerer answerer;
        Open(Scratch("fehlt.qb6"));
        // With a file open, a name that leads nowhere is passed over in silence and the shown
        // class stays.
        EXPECT_TRUE(answerer.Seen().empty());
    }
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("QB6 Viewer - [Klasse_7b.qb6]"));
    EXPECT_TRUE(window_->Session().IsOpen());

    // A new window without an open file, since the check at the end expects the start state.
    StartWindow();
    DialogAnswerer answerer;
    window_->OpenCommandLineFile(QString::fromStdString(Scratch("fehlt.qb6")));
    ASSERT_EQ(answerer.Texts().size(), 1u);
    EXPECT_TRUE(answerer.Texts()[0].contains(QStringLiteral("wurde nicht gefunden")));
    EXPECT_TRUE(answerer.Texts()[0].contains(QString::fromStdString(Scratch("fehlt.qb6"))));
    ExpectStartState();
}

TEST_F(MainWindowTest, RecentFilesAndFoldersAreKeptAcrossStarts) {
    const std::string second = Scratch("zwei/Klasse_3a.qb5");
    std::filesystem::create_directories(Scratch("zwei"));
    // A copy in a second folder, so that the list gets two files and the last used folder can be
    // told from the samples folder.
    std::filesystem::copy_file(QB6_SOURCE_DIR "/samples/Klasse_3a.qb5", second);
    {
        DialogAnswerer answerer;  // the QB5 notice
        Open(kSample7b);
        Open(second);
        // Opening the first file again moves it to the top without a second entry, so the three
        // calls leave two entries.
        Open(kSample7b);
    }
    StartWindow();
    // The menu belongs to the current window. The pointer has to be fetched again after each
    // StartWindow().
    auto* recent = Child<QMenu>(window_.get(), "mnuRecent");
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_EQ(recent->actions()[0]->text(), QStringLiteral("Klasse_7b.qb6"));
    EXPECT_EQ(recent->actions()[1]->text(), QStringLiteral("Klasse_3a.qb5"));
    {
        DialogAnswerer answerer;
        // Opening from the list counts as a use too. It makes this file the newest entry and its
        // folder the last one used, and both checks below depend on that.
        recent->actions()[1]->trigger();
        EXPECT_EQ(window_->windowTitle(), QStringLiteral("QB6 Viewer - [Klasse_3a.qb5]"));
    }
    {
        QString start_folder;
        DialogAnswerer answerer([&](QWidget* dialog) {
            if (auto* open = qobject_cast<QFileDialog*>(dialog)) {
                // The dialog is asked where it starts and is then rejected, so no other file is
                // opened and the list stays as it is.
                start_folder = open->directory().absolutePath();
                open->reject();
            }
        });
        window_->ChooseAndOpenFile();
        EXPECT_EQ(start_folder.toStdString(), Scratch("zwei"));
    }

    // A file that went away is told and leaves the list.
    std::filesystem::remove(second);
    StartWindow();
    recent = Child<QMenu>(window_.get(), "mnuRecent");
    DialogAnswerer gone;
    // Entry 0 is the copy of Klasse_3a, as it was opened last. The message names the missing file,
    // and afterwards only Klasse_7b is left.
    recent->actions()[0]->trigger();

    ASSERT_EQ(gone.Texts().size(), 1u);
    EXPECT_TRUE(gone.Texts()[0].contains(QStringLiteral("wurde nicht gefunden")));
    EXPECT_EQ(recent->actions().size(), 1);
}

TEST_F(MainWindowTest, AtTheSmallestSizeLongTextsAreShortenedWithTheirWholeTextAsTooltip) {
    window_->resize(600, 400);
    Open(kSample7b);
    // The texts are shortened to the width the labels really have, so the layout has to be done
    // before they are read.
    QApplication::processEvents();
    auto* status = Child<ElidedLabel>(window_.get(), "Statusbar");
    // ShownText() is what is painted, text() the whole one. The tooltip holds the whole text only
    // while the label is too narrow for it.
    EXPECT_TRUE(status->ShownText().endsWith(u'…')) << status->ShownText().toStdString();
    EXPECT_EQ(status->toolTip(), status->text());

    auto* field = Child<ElidedLabel>(window_.get(), "lbDatenfeld");
    // Far longer than the label can show at this width, whatever the font, so it has to be cut
    // off.
    field->SetText(QStringLiteral("Maus über Datenfeld  ") + QString(80, u'X'));
    EXPECT_LT(field->geometry().right(), Button("btZoomOut")->x()) << "ends before the buttons";
    EXPECT_TRUE(field->ShownText().endsWith(u'…'));
    EXPECT_EQ(field->toolTip(), field->text());
    // A text that fits takes the tooltip of the long one away again.
    field->SetText(QStringLiteral("kurz"));
    EXPECT_TRUE(field->toolTip().isEmpty());
}

// Every window and dialog carries exactly its own caption, with nothing appended.
TEST_F(MainWindowTest, EveryWindowAndDialogHasItsExactCaption) {
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName())
        << "no display name of its own: Qt would append it to every caption";
    // The cases share one window and run in this order: "qb5" leaves a report file open, which
    // "export" then has to save from. `titles` lists every dialog of a case in the order of its
    // appearance.
    struct Case {
        const char* command;
        std::function<void()> run;
        std::vector<QString> titles;
    } cases[] = {
        {"open", [&] { window_->ChooseAndOpenFile(); }, {QStringLiteral("Zeugnisdatei öffnen")}},
        {"help",
         [&] { MenuEntry(QStringLiteral("&Hilfe"))->trigger(); },
         {QStringLiteral(" Hilfe")}},
        {"info",
         [&] { MenuEntry(QStringLiteral("&Info..."))->trigger(); },
         {QStringLiteral(" Infos zum Programm")}},
        {"qb5",
         [&] { Open(QB6_SOURCE_DIR "/samples/Klasse_3a.qb5"); },
         {QStringLiteral("QB6 Viewer")}},
        {"export",
         [&] { window_->ChooseAndExportGradeFile(); },
         {QStringLiteral("Notendatei speichern unter")}},
        {"password",
         [&] { Open(QB6_SOURCE_DIR "/samples/Klasse_9c_verschluesselt.qb6"); },
         {QStringLiteral("Passwort eingeben"), QStringLiteral("KVS QB6 Viewer")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        DialogAnswerer answerer([](QWidget* dialog) {
            if (auto* file = qobject_cast<QDialog*>(dialog);
                file != nullptr && dialog->objectName() != QLatin1String("TaskDialog") &&
                qobject_cast<QMessageBox*>(dialog) == nullptr) {
                file->reject();
            }
        });
        c.run();
        std::vector<QString> titles;
        for (const testing::SeenDialog& seen : answerer.Seen())
            titles.push_back(seen.title);
        // The whole lists are compared, so a dialog too many, too few or in another order fails as
        // well.
        EXPECT_EQ(titles, c.titles);
    }
}

TEST_F(MainWindowTest, ExportPresetsTheNameAndClosesWithItsNotice) {
    const std::string path = Scratch("klasse51.qb6");
    // Year and class both contain a slash, which cannot stand in a file name.
    testing::WriteClass(path, 2, [](samplegen::SampleClass& c) {
        c.schuljahr = "2009/2010";
        c.halbjahr = 1;
        c.klasse = "5/1";
    });
    Open(path);
    const std::string target = Scratch("noten.xml");
    QString preset;
    DialogAnswerer answerer([&](QWidget* dialog) {
        auto* save = qobject_cast<QFileDialog*>(dialog);
        if (save == nullptr) return;
        // completeBaseName() leaves out the folder and the last suffix. From "2009/2010",
        // half-year 1 and class "5/1" comes "2009-2010-1_5_1": the slash of the year turns into
        // "-", the one of the class into "_".
        preset = QFileInfo(save->selectedFiles().value(0)).completeBaseName();
        save->selectFile(QString::fromStdString(target));
    });
    window_->ChooseAndExportGradeFile();
    EXPECT_EQ(preset, QStringLiteral("Zeugnisdaten 2009-2010-1_5_1"));
    // First the save dialog, then the notice about the saved file.
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[0].title, QStringLiteral("Notendatei speichern unter"));
    EXPECT_TRUE(answerer.Seen()[1].text.contains(QStringLiteral("Notendatei gespeichert")));
    EXPECT_TRUE(answerer.Seen()[1].text.contains(QStringLiteral("noten.xml")));
    EXPECT_EQ(answerer.Seen()[1].buttons,
              QStringList({QStringLiteral("OK"), QStringLiteral("Ordner öffnen")}));
    EXPECT_TRUE(std::filesystem::exists(target));
    // The walk leaves the last report on screen at EOF: "nächstes Zeugnis" stays offered
    // until a click finds no further report.
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 2 von 2"));
    EXPECT_TRUE(Shown("btNext"));
    Button("btNext")->click();
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 2 von 2"));
    EXPECT_FALSE(Shown("btNext"));
}

TEST_F(MainWindowTest, EncryptedTablesAskForThePasswordOnce) {
    int prompts = 0;
    DialogAnswerer answerer([&](QWidget* dialog) {
        // The answerer sees other dialogs as well; only the password prompts are counted and
        // filled in.
        if (dialog->objectName() != QLatin1String("PasswordDialog")) return;
        ++prompts;
        Child<QLineEdit>(dialog, "Password")->setText(QStringLiteral("Rosenberg-9c"));
        Child<QPushButton>(dialog, "btOK")->click();
    });
    Open(QB6_SOURCE_DIR "/samples/Klasse_9c_verschluesselt.qb6");
    // One right answer has to be enough for the whole open, however many tables ask for it.
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 1 von 5"));
}

// A wrong password brings the prompt back with a word about it; giving up is said calmly,
// with the engine's text kept below.
TEST_F(MainWindowTest, WrongPasswordIsToldAndACancelledPromptIsSaidCalmly) {
    // Each case is one attempt to open the file, with what is typed at each prompt and whether
    // that prompt should show the word about a wrong password. A right first prompt shows none;
    // the hint appears from the second on.
    struct Case {
        std::vector<QString> typed;  // one per prompt; empty: cancel
        std::vector<bool> hints;     // whether each prompt said that the password was wrong
        const char* message;         // start of the message after giving up; empty: opened
    } cases[] = {
        {{QStringLiteral("falsch"), QStringLiteral("Rosenberg-9c")}, {false, true}, ""},
        {{{}}, {false}, "Sie haben die Passworteingabe abgebrochen."},
        {{QStringLiteral("falsch"), {}}, {false, true}, "Das eingegebene Passwort passt nicht"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The session remembers a password that fitted. The first case ends with the right one,
        // and without this call the next cases would open the file without any prompt.
        window_->Session().TableSession().RemoveAllPasswords();
        std::vector<bool> hints;
        std::vector<QString> file_and_table;
        DialogAnswerer answerer([&](QWidget* dialog) {
            if (dialog->objectName() != QLatin1String("PasswordDialog")) return;
            // The number of prompts seen so far is the index of this one, so it has to be taken
            // before the push_back() below.
            const size_t prompt = hints.size();
            hints.push_back(Child<QLabel>(dialog, "lbWrong")->isVisible());
            file_and_table.push_back(Child<QLabel>(dialog, "lbRequest")->text());
            // Also cancels when more prompts come than the case has entries. A prompt that kept
            // returning would thus end in a failed comparison and not in an endless loop.
            if (prompt >= c.typed.size() || c.typed[prompt].isEmpty()) {
                Child<QPushButton>(dialog, "btCancel")->click();
                return;
            }
            Child<QLineEdit>(dialog, "Password")->setText(c.typed[prompt]);
            Child<QPushButton>(dialog, "btOK")->click();
        });
        Open(QB6_SOURCE_DIR "/samples/Klasse_9c_verschluesselt.qb6");
        EXPECT_EQ(hints, c.hints);
        ASSERT_FALSE(file_and_table.empty());
        EXPECT_TRUE(file_and_table[0].contains(QStringLiteral("Klasse_9c_verschluesselt.qb6")));
        // The prompt says what is protected. Which of the two tables is met first is left open.
        EXPECT_TRUE(file_and_table[0].contains(QStringLiteral("Geschützt: Schülerdaten")) ||
                    file_and_table[0].contains(QStringLiteral("Geschützt: Zeugnisdaten")))
            << file_and_table[0].toStdString();
        const std::vector<QString> texts = answerer.Texts();
        // A case without a message is one that ends with the file open, so there must be no
        // message and the checks for giving up are skipped.
        if (*c.message == 0) {
            EXPECT_TRUE(texts.empty());
            EXPECT_TRUE(window_->Session().IsOpen());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        // The prompts are recorded as dialogs too, so the message is the last one seen.
        EXPECT_EQ(answerer.Seen().back().kind, QStringLiteral("QMessageBox"));
        EXPECT_EQ(answerer.Seen().back().icon, QStringLiteral("Information")) << "not an error";
        EXPECT_TRUE(texts[0].startsWith(QString::fromUtf8(c.message))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral(
            "Ohne das Tabellenpasswort kann die Zeugnisdatei nicht geöffnet werden.")));
        EXPECT_TRUE(texts[0].contains(QStringLiteral("DBISAM Engine Error # 10498")));
        // The first case left the file open, so giving up must also clear what was shown before.
        ExpectStartState();
    }
}

}  // namespace
}  // namespace qb6::app
