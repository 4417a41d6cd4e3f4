#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "app/kv_prog.h"
#include "app/page_view.h"
#include "app_test_support.h"
#include "document/queries.h"
#include "scratch.h"

namespace qb6::app {
namespace {

using testing::Child;
using testing::DialogAnswerer;

constexpr char kStartStatus[] = " Bitte auf \"Öffnen\" klicken, um eine Zeugnisdatei auszuwählen.";
const std::string kSample7b = QB6_SOURCE_DIR "/samples/Klasse_7b.qb6";

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ReportSessionOptions options;
        options.work_folder = scratch_.Path("work");
        window_ = std::make_unique<TfrmMain>(options);
        window_->show();
    }

    QToolButton* Button(const char* name) const { return Child<QToolButton>(window_.get(), name); }
    QString LabelText(const char* name) const { return Child<QLabel>(window_.get(), name)->text(); }
    bool Shown(const char* name) const {
        return window_->findChild<QWidget*>(QLatin1String(name))->isVisible();
    }
    QAction* MenuEntry(const QString& text) const {
        for (QAction* action : window_->findChildren<QAction*>()) {
            if (action->text() == text) return action;
        }
        throw std::runtime_error("no menu entry " + text.toStdString());
    }
    void Open(const std::string& path) { window_->OpenChosenFile(QString::fromStdString(path)); }
    std::string Scratch(const std::string& name) const { return scratch_.Path(name); }
    void PressKey(int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(window_->View(), &press);
    }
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
        EXPECT_EQ(KVProg().WaitNotice(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass is gone";
    }

    qb6::testing::Scratch scratch_;
    std::unique_ptr<TfrmMain> window_;
};

TEST_F(MainWindowTest, StartsWithOnlyTheOpenCommand) {
    ExpectStartState();
    EXPECT_EQ(window_->minimumSize(), QSize(600, 400));
    EXPECT_EQ(Button("btOpen")->toolTip(), QStringLiteral("Zeugnisdatei öffnen"));
    EXPECT_EQ(Button("btNext")->toolTip(), QStringLiteral("nächstes Zeugnis"));
    EXPECT_EQ(MenuEntry(QStringLiteral("&Hilfe"))->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(MainWindowTest, RightButtonGroupFollowsTheRightEdge) {
    for (int width : {600, 1000}) {
        window_->resize(width, 500);
        QApplication::processEvents();
        const int panel = Child<QWidget>(window_.get(), "pnTools")->contentsRect().width();
        EXPECT_EQ(Button("btZoomPage")->geometry().right() + 1, panel - 10);
        EXPECT_EQ(Button("btZoomWidth")->geometry().right() + 1 + 2, Button("btZoomPage")->x());
        EXPECT_EQ(Button("btShowFelder")->geometry().right() + 1 + 2, Button("btZoom100")->x());
    }
    window_->resize(300, 200);
    EXPECT_GE(window_->width(), 600);
}

TEST_F(MainWindowTest, OpensTheSampleClassOnItsFirstReport) {
    DialogAnswerer answerer;
    Open(kSample7b);
    EXPECT_TRUE(answerer.Seen().empty()) << "a QB6 file shows no notice";
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("QB6 Viewer - [Klasse_7b.qb6]"));
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 1 von 24"));
    EXPECT_TRUE(
        LabelText("Statusbar").startsWith(QStringLiteral(" Zeugnis:  2. Halbjahr 2024/2025")));
    for (const char* shown : {"btPrint", "btPrior", "btNext", "lbName", "btShowFelder", "btZoom100",
                              "btZoomWidth", "btZoomPage", "wpt1"}) {
        EXPECT_TRUE(Shown(shown)) << shown;
    }
    EXPECT_TRUE(MenuEntry(QStringLiteral("Zeugnis drucken..."))->isEnabled());
    EXPECT_FALSE(doc::MergeFieldNames(window_->View()->Pages().Document()).empty());
    EXPECT_EQ(KVProg().WaitNotice(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(Button("btOpen")->isEnabled());
}

TEST_F(MainWindowTest, ArrowButtonsAndPageKeysFollowTheCursorRules) {
    struct Step {
        char input;  // 'n' nächstes, 'p' vorheriges, 'D' Page Down, 'U' Page Up
        const char* position;
        bool prior;
        bool next;
    };
    struct Scenario {
        size_t reports;
        std::vector<Step> steps;
    } scenarios[] = {
        {3,
         {{'p', "Zeugnis 1 von 3", false, true},
          {'D', "Zeugnis 2 von 3", true, true},
          {'n', "Zeugnis 3 von 3", true, true},
          {'D', "Zeugnis 3 von 3", true, false},  // the last report shown again
          {'D', "Zeugnis 3 von 3", true, false},  // hidden button: the key moves nothing
          {'U', "Zeugnis 2 von 3", true, true}}},
        {1,
         {{'n', "Zeugnis 1 von 1", true, false},
          {'p', "Zeugnis 1 von 1", false, true},
          {'n', "Zeugnis 1 von 1", true, false}}},
        {0, {{'n', "Zeugnis 0 von 0", false, false}, {'p', "Zeugnis 0 von 0", false, false}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.reports);
        const std::string path = Scratch("class" + std::to_string(scenario.reports) + ".qb6");
        testing::WriteClass(path, scenario.reports);
        Open(path);
        EXPECT_TRUE(Shown("btPrior"));
        EXPECT_TRUE(Shown("btNext"));
        for (const Step& step : scenario.steps) {
            SCOPED_TRACE(step.input);
            switch (step.input) {
                case 'n':
                    Button("btNext")->click();
                    break;
                case 'p':
                    Button("btPrior")->click();
                    break;
                case 'D':
                    PressKey(Qt::Key_PageDown);
                    break;
                case 'U':
                    PressKey(Qt::Key_PageUp);
                    break;
            }
            EXPECT_EQ(LabelText("lbName"), QString::fromLatin1(step.position));
            EXPECT_EQ(Shown("btPrior"), step.prior);
            EXPECT_EQ(Shown("btNext"), step.next);
        }
    }
}

TEST_F(MainWindowTest, OnlyTheExactFormTypeQbzShowsADocument) {
    const std::string path = Scratch("forms.qb6");
    testing::WriteClass(path, 2, [](samplegen::SampleClass& c) { c.reports[1].form_type = "qbz"; });
    Open(path);
    EXPECT_FALSE(doc::MergeFieldNames(window_->View()->Pages().Document()).empty());
    Button("btNext")->click();
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 2 von 2"));
    EXPECT_TRUE(Shown("wpt1"));
    EXPECT_TRUE(doc::MergeFieldNames(window_->View()->Pages().Document()).empty());
}

TEST_F(MainWindowTest, MouseOverAFieldNamesIt) {
    Open(kSample7b);
    QWidget* viewport = window_->View()->viewport();
    QPoint on_field;
    QString name;
    for (int y = 0; y < viewport->height() && name.isEmpty(); y += 3) {
        for (int x = 0; x < viewport->width() && name.isEmpty(); x += 3) {
            name = window_->View()->FieldAt({x, y});
            on_field = {x, y};
        }
    }
    ASSERT_FALSE(name.isEmpty());
    QMouseEvent move(QEvent::MouseMove, on_field, viewport->mapToGlobal(on_field), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    EXPECT_EQ(LabelText("lbDatenfeld"), QStringLiteral("Maus über Datenfeld  ") + name);
    QMouseEvent away(QEvent::MouseMove, QPoint(1, 1), viewport->mapToGlobal(QPoint(1, 1)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &away);
    EXPECT_TRUE(LabelText("lbDatenfeld").isEmpty());
}

TEST_F(MainWindowTest, TypedTextStaysOverTheMarkersAndGoesWithTheNextReport) {
    Open(kSample7b);
    const auto body = [&] { return window_->View()->Pages().Layout().BodyText(); };
    const QString shown = body();
    const auto type = [&](int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(window_->View(), &press);
    };
    type(Qt::Key_Q, QStringLiteral("Q"));
    type(Qt::Key_Odiaeresis, QStringLiteral("ö"));
    type(Qt::Key_Return, QStringLiteral("\r"));
    type(Qt::Key_Left, {});
    type(Qt::Key_Backspace, {});
    EXPECT_EQ(body(), QStringLiteral("Q\n") + shown);
    Button("btShowFelder")->click();
    Button("btShowFelder")->click();
    EXPECT_EQ(body(), QStringLiteral("Q\n") + shown);
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 1 von 24")) << "no key left the report";

    Button("btNext")->click();
    Button("btPrior")->click();
    EXPECT_EQ(body(), shown);
}

TEST_F(MainWindowTest, PrintingHidesTheMarkersMergesAndWritesAllPages) {
    Open(kSample7b);
    Button("btShowFelder")->click();
    EXPECT_TRUE(window_->View()->MarkersShown());
    const std::string pdf = Scratch("zeugnis.pdf");
    DialogAnswerer answerer([&](QWidget* dialog) {
        if (qobject_cast<QPrintDialog*>(dialog) == nullptr) return;
        Child<QLineEdit>(dialog, "filename")->setText(QString::fromStdString(pdf));
    });
    Button("btPrint")->click();
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_FALSE(window_->View()->MarkersShown());
    EXPECT_TRUE(Button("btShowFelder")->isChecked()) << "the toggle keeps its own state";
    Button("btShowFelder")->click();
    EXPECT_TRUE(window_->View()->MarkersShown());

    QFile file(QString::fromStdString(pdf));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"),
              window_->View()->PageCount());
    // The merge rules ran on the shown document: participation codes written out, no field
    // left empty.
    const doc::Document& shown = window_->View()->Pages().Document();
    EXPECT_EQ(doc::MergeFieldTextUtf8(shown, "Note_AG@zeugnis"), "teilgenommen");
    for (const std::string& field : doc::MergeFieldNames(shown)) {
        EXPECT_FALSE(doc::MergeFieldTextUtf8(shown, field).empty()) << field;
    }
}

TEST_F(MainWindowTest, OnlyAQb5FileShowsItsNoticeAfterTheFirstReport) {
    QString position_behind_notice;
    DialogAnswerer answerer([&](QWidget*) { position_behind_notice = LabelText("lbName"); });
    Open(QB6_SOURCE_DIR "/samples/Klasse_3a.qb5");
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].title, QStringLiteral("QB6 Viewer"));
    EXPECT_TRUE(answerer.Seen()[0].text.contains(QStringLiteral("Hinweis QB5-Datei")));
    EXPECT_TRUE(answerer.Seen()[0].text.contains(QStringLiteral("Alte QB5-Dateien")));
    EXPECT_EQ(position_behind_notice, QStringLiteral("Zeugnis 1 von 6"));
}

TEST_F(MainWindowTest, RefusedOrFailedFileReturnsToTheStartState) {
    scratch_.Write("text.qb6", "kein Archiv");
    std::filesystem::create_directories(Scratch("tables"));
    scratch_.Write("tables/QB6_Schueler.dat", std::string(700, 'x'));
    scratch_.Write("tables/QB6_Zeugnisse.dat", std::string(700, 'x'));
    qb6::testing::RunZip(Scratch("tables"), Scratch("broken.qb6"), "QB6_Zeugnisse", "K7p_WD",
                         {"QB6_Schueler.dat", "QB6_Zeugnisse.dat"});
    struct Case {
        const char* file;
        const char* dialog;  // class of the message shown
    } cases[] = {{"text.qb6", "QMessageBox"}, {"broken.qb6", "QMessageBox"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Open(kSample7b);
        ASSERT_TRUE(Shown("wpt1"));
        DialogAnswerer answerer;
        Open(Scratch(c.file));
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].kind, QLatin1String(c.dialog));
        EXPECT_FALSE(window_->Session().IsOpen());
        ExpectStartState();
    }
}

TEST_F(MainWindowTest, AFileDroppedOnTheWindowIsOpened) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(kSample7b))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("QB6 Viewer - [Klasse_7b.qb6]"));
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 1 von 24"));
}

TEST_F(MainWindowTest, ANameThatIsNoFileChangesNothing) {
    Open(kSample7b);
    Open(Scratch("fehlt.qb6"));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("QB6 Viewer - [Klasse_7b.qb6]"));
    EXPECT_TRUE(window_->Session().IsOpen());
}

TEST_F(MainWindowTest, ExportPresetsTheNameAndClosesWithItsNotice) {
    const std::string path = Scratch("klasse51.qb6");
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
        preset = QFileInfo(save->selectedFiles().value(0)).completeBaseName();
        save->selectFile(QString::fromStdString(target));
    });
    window_->mnuExportNotendateiXMLClick();
    EXPECT_EQ(preset, QStringLiteral("Zeugnisdaten 2009-2010-1_5_1"));
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[0].title, QStringLiteral("Notendatei speichern unter"));
    EXPECT_TRUE(answerer.Seen()[1].text.contains(QStringLiteral("Notendatei gespeichert")));
    EXPECT_TRUE(answerer.Seen()[1].text.contains(QStringLiteral("noten.xml")));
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
        if (dialog->objectName() != QLatin1String("PasswordDialog")) return;
        ++prompts;
        Child<QLineEdit>(dialog, "Password")->setText(QStringLiteral("Rosenberg-9c"));
        Child<QPushButton>(dialog, "btOK")->click();
    });
    Open(QB6_SOURCE_DIR "/samples/Klasse_9c_verschluesselt.qb6");
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(LabelText("lbName"), QStringLiteral("Zeugnis 1 von 5"));
}

}  // namespace
}  // namespace qb6::app
