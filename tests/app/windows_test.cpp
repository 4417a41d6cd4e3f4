// The program object's windows: wait notice, help, info, desktop shortcut dialogs, the
// password prompt and the command line.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <filesystem>
#include <stdexcept>

#include "app/command_line.h"
#include "app/info_window.h"
#include "app/password_dialog.h"
#include "app/program.h"
#include "app/rtf_view.h"
#include "app_test_support.h"
#include "scratch.h"
#include "tables/session.h"

namespace qb6::app {
namespace {

using testing::Child;
using testing::DialogAnswerer;

// The pointer from the first call is compared with the one after the second call, so the program
// must change the text of the existing notice and not build another widget.
TEST(WaitNotice, ShowingTwiceKeepsOneNoticeWithTheLastText) {
    Program& program = TheProgram();
    program.ShowWaitNotice(QStringLiteral("eins"));
    QWidget* first = program.WaitNotice();
    program.ShowWaitNotice(QStringLiteral("zwei"));
    EXPECT_EQ(program.WaitNotice(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(program.WaitNotice()->Text(), QStringLiteral("zwei"));
    program.CloseWaitNotice();
    EXPECT_EQ(program.WaitNotice(), nullptr);
    program.CloseWaitNotice();  // nothing shown: nothing happens
}

TEST(ProgramObject, ProductTextsAndProgramFolder) {
    EXPECT_EQ(TheProgram().ProductName, QStringLiteral("KVS QB6 Viewer"));
    EXPECT_EQ(TheProgram().ProductVersion, QStringLiteral("1.4"));
    // Callers append a file name directly, as the next check does, so the closing slash is part of
    // the contract.
    EXPECT_TRUE(Program::ProgramFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo::exists(Program::ProgramFolder() + QStringLiteral("app_tests")));
}

// The return value tells how the window was closed: a key press of Esc counts as OK and gives
// true, the window's close box gives false.
TEST(HelpWindow, ShowsTheHelpTextAndAnswersOkForEscOnly) {
    struct Case {
        bool esc;  // Esc key, else the close box
        bool result;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        QString caption, text;
        QSize size;
        // ShowRtfMessage returns only once the window is closed, so the answerer has to exist
        // before the call. Its callback copies out what it needs while the widgets live; the
        // checks follow after the call.
        DialogAnswerer answerer([&](QWidget* dialog) {
            caption = dialog->windowTitle();
            size = dialog->size();
            text = Child<RtfView>(dialog, "eRTFText")->PlainText();
            if (c.esc) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(dialog, &esc);
            } else {
                dialog->close();
            }
        });
        // The name is in lower case here and written RFT_HilfeQBViewer in the tests below; both
        // spellings must find the help text, so the lookup has to ignore case.
        EXPECT_EQ(ShowRtfMessage(QStringLiteral("rft_hilfeqbviewer"), QStringLiteral(" Hilfe")),
                  c.result);
        EXPECT_EQ(caption, QStringLiteral(" Hilfe"));
        EXPECT_EQ(size, QSize(560, 440));
        EXPECT_TRUE(text.startsWith(QStringLiteral("QB6 Viewer")));
        EXPECT_TRUE(text.contains(QStringLiteral("QB6 und QB5")));
        EXPECT_TRUE(text.contains(QStringLiteral("Datei>Zeugnisdaten exportieren")));
    }
    // An unknown name must throw before any window opens: the answerers of the loop are gone by
    // now, and nothing would close a window shown here.
    EXPECT_THROW(ShowRtfMessage(QStringLiteral("RFT_Fehlt"), QString()), std::runtime_error);
}

TEST(HelpWindow, TextRewrapsAndCanBeSelectedAndCopied) {
    DialogAnswerer answerer([&](QWidget* dialog) {
        auto* view = Child<RtfView>(dialog, "eRTFText");
        dialog->resize(560, 440);
        // The new size reaches the layout and the text view through events. Without this call the
        // scroll bar would still report the range of the earlier size.
        QApplication::processEvents();
        // The maximum is the part of the text height that does not fit into the view, which makes
        // it a measure of how the text wrapped.
        const int wide = view->verticalScrollBar()->maximum();
        dialog->resize(200, 150);
        QApplication::processEvents();
        // A minimum size may keep the window wider than asked, but never narrower than the 200
        // pixels requested.
        EXPECT_GE(dialog->width(), 200);
        EXPECT_GT(view->verticalScrollBar()->maximum(), wide) << "narrow text is taller";
        view->SelectAll();
        EXPECT_TRUE(view->SelectedText().contains(QStringLiteral("KVS Notenwerk 6")));
    });
    ShowRtfMessage(QStringLiteral("RFT_HilfeQBViewer"), QStringLiteral(" Hilfe"));
    // The checks above sit in the callback and would silently not run if no window appeared, so
    // the count proves that exactly one did.
    EXPECT_EQ(answerer.Seen().size(), 1u);
}

// A screen reader reads the help text as text, line by line, not as an empty area.
TEST(HelpWindow, ScreenReadersReadItsText) {
    DialogAnswerer answerer([&](QWidget* dialog) {
        auto* view = Child<RtfView>(dialog, "eRTFText");
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(view);
        // A failed ASSERT leaves only this callback, not the test; it is here to keep the next
        // lines from using a null pointer.
        ASSERT_NE(access, nullptr);
        EXPECT_EQ(access->role(), QAccessible::StaticText);
        EXPECT_TRUE(access->state().readOnly);
        QAccessibleTextInterface* text = access->textInterface();
        ASSERT_NE(text, nullptr);
        const QString all = text->text(0, text->characterCount());
        EXPECT_TRUE(all.startsWith(QStringLiteral("QB6 Viewer\n"))) << all.left(40).toStdString();
        EXPECT_TRUE(all.contains(QStringLiteral("KVS Notenwerk 6")));
        int start = -1;
        int end = -1;
        // Offset 3 lies inside the first line, whose 11 characters include the line break. The end
        // offset is exclusive, so it comes back as 11, the index of the second line's first
        // character, which the next checks use.
        EXPECT_EQ(text->textAtOffset(3, QAccessible::LineBoundary, &start, &end),
                  QStringLiteral("QB6 Viewer\n"));
        // The second line's first character lies below the first one's.
        EXPECT_GT(text->characterRect(end).top(), text->characterRect(0).top());
        // Position and offset must be inverse to each other. The centre of the character is taken
        // because a point on its edge could belong to the neighbour.
        EXPECT_EQ(text->offsetAtPoint(text->characterRect(end).center()), end);
    });
    ShowRtfMessage(QStringLiteral("RFT_HilfeQBViewer"), QStringLiteral(" Hilfe"));
    EXPECT_EQ(answerer.Seen().size(), 1u);
}

TEST(InfoWindow, ShowsNameVersionNoticeAndTheWebPageHost) {
    const qb6::testing::ScopedEnvironment web_page("QB6_MAKER_WEB_PAGE", "https://www.example.org");
    QMap<QString, QString> labels;
    DialogAnswerer answerer([&](QWidget* dialog) {
        // The texts are copied by object name because the labels belong to the window. Unnamed
        // labels are skipped: they would all overwrite one another under the empty key.
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (!label->objectName().isEmpty()) labels[label->objectName()] = label->text();
        }
    });
    TheProgram().ShowInfo(QString());
    // An ASSERT, because the next line reads the first entry and the label checks mean nothing if
    // the window never appeared.
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].title, QStringLiteral(" Infos zum Programm"));
    EXPECT_EQ(labels[QStringLiteral("Label2")], QStringLiteral("Tervan Software"));
    EXPECT_EQ(labels[QStringLiteral("lbtitle")], QStringLiteral("KVS QB6 Viewer"));
    EXPECT_EQ(labels[QStringLiteral("lbVersion")], QStringLiteral("Version 1.4"));
    EXPECT_EQ(labels[QStringLiteral("lbInternet")], QStringLiteral("www.example.org"));
    // One copyright sign: the notice brings its own.
    const QString notice = labels[QStringLiteral("lbLegalNotice")];
    // Both spellings are counted together, so a "(c)" put in front of a notice that already has ©
    // would give 2 and fail.
    EXPECT_EQ(notice.count(u'©') + notice.count(QStringLiteral("(c)")), 1) << notice.toStdString();
}

TEST(InfoWindow, LegalNoticeGetsACopyrightSignOnlyWhenItHasNone) {
    EXPECT_EQ(LegalNoticeText(QStringLiteral("Tervan Software")),
              QStringLiteral("(c) Tervan Software"));
    EXPECT_EQ(LegalNoticeText(QStringLiteral("Copyright © Tervan Software")),
              QStringLiteral("Copyright © Tervan Software"));
}

TEST(DesktopShortcut, TellsTheResultInATaskDialog) {
    qb6::testing::Scratch home;
    // The shortcut must land in the scratch folder and not on the desktop of whoever runs the
    // tests.
    const qb6::testing::ScopedEnvironment home_env("HOME", home.Root());
    // The desktop folder can be redirected by the user's XDG settings, so these are looked up in
    // the scratch folder too.
    const qb6::testing::ScopedEnvironment config_env("XDG_CONFIG_HOME", home.Path(".config"));
    // An existing "Tervan Software" folder on the desktop brings a question before the result, and
    // a missing desktop brings an error before it. The result text itself comes last in each case.
    struct Case {
        bool subfolder;
        bool desktop;
        std::vector<QString> dialogs;  // beginnings of the texts shown, in order
    } cases[] = {
        {false, true, {QStringLiteral("<p style")}},
        {true, true, {QStringLiteral("Möchten Sie auch ein Symbol"), QStringLiteral("<p style")}},
        {false,
         false,
         {QStringLiteral("Could not create shortcut to "), QStringLiteral("<p style")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subfolder);
        // Clears the shortcut and subfolder of the case before; otherwise a leftover file could
        // satisfy the exists check or bring up the question again.
        std::filesystem::remove_all(home.Path("Desktop"));
        if (c.desktop) std::filesystem::create_directories(home.Path("Desktop"));
        if (c.subfolder) std::filesystem::create_directories(home.Path("Desktop/Tervan Software"));
        // Made anew for each case so that Texts() holds only the dialogs of this run. No callback
        // is given, so the answerer ends the dialogs by itself.
        DialogAnswerer answerer;
        TheProgram().CreateDesktopShortcut();
        const std::vector<QString> texts = answerer.Texts();
        // The loop below uses one index for both lists, and back() needs at least one text, so a
        // different count must stop the test here.
        ASSERT_EQ(texts.size(), c.dialogs.size());
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(texts[i].startsWith(c.dialogs[i]));
        const QString result = texts.back();
        if (c.desktop) {
            EXPECT_TRUE(result.contains(QStringLiteral("Programmsymbol angelegt")));
            EXPECT_TRUE(result.contains(QStringLiteral("<b>KVS QB6 Viewer</b> angelegt.")));
            // With the subfolder present the shortcut goes into it, not directly onto the desktop.
            const std::string folder = c.subfolder ? "Desktop/Tervan Software" : "Desktop";
            EXPECT_TRUE(std::filesystem::exists(home.Path(folder + "/KVS QB6 Viewer.desktop")));
        } else {
            EXPECT_TRUE(result.contains(
                QStringLiteral("Programmsymbol auf dem Desktop konnte nicht angelegt werden.")));
        }
    }
}

// One dialog is driven through a chain of steps, each building on the session and the box as the
// step before left them, so the order of the blocks matters.
TEST(PasswordPrompt, ButtonsFollowTheTypedTextAndTheAddedPasswords) {
    tables::Session session;
    PasswordDialog dialog(nullptr, session);
    auto* edit = Child<QLineEdit>(&dialog, "Password");
    auto* ok = Child<QPushButton>(&dialog, "btOK");
    auto* add = Child<QPushButton>(&dialog, "btAdd");
    auto* remove = Child<QPushButton>(&dialog, "btRemove");
    auto* remove_all = Child<QPushButton>(&dialog, "btRemoveAll");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Passwort eingeben"));
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(add->text(), QStringLiteral("Hinzu&fügen"));

    struct State {
        bool ok, add, remove;
    };
    // Checks the three buttons that change with the state. "Remove all" is expected to be enabled
    // in every state, even with no password added.
    auto expect = [&](State state) {
        EXPECT_EQ(ok->isEnabled(), state.ok);
        EXPECT_EQ(add->isEnabled(), state.add);
        EXPECT_EQ(remove->isEnabled(), state.remove);
        EXPECT_TRUE(remove_all->isEnabled());
    };
    expect({false, false, false});
    edit->setText(QStringLiteral("geheim"));
    // Typed text alone enables Remove; whether the session knows that password is not asked first.
    expect({true, true, true});
    // click() does nothing on a disabled button, so the count after it also proves that the button
    // was usable. Adding moves the text into the session and empties the box.
    add->click();
    EXPECT_EQ(session.PasswordCount(), 1u);
    EXPECT_TRUE(edit->text().isEmpty());
    expect({true, false, false});  // a password was added in this window
    edit->setText(QStringLiteral("geheim"));
    // Remove works on the typed text: typing the same password again and clicking takes the count
    // from 1 to 0.
    remove->click();
    EXPECT_EQ(session.PasswordCount(), 0u);
    edit->setText(QStringLiteral("zweites"));
    add->click();
    remove_all->click();
    EXPECT_EQ(session.PasswordCount(), 0u);
    edit->setText(QStringLiteral("drittes"));
    // OK takes over what is still in the box: the count goes from 0 to 1 without a click on Add.
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(session.PasswordCount(), 1u);
}

TEST(PasswordPrompt, AcceleratorsAreUniqueAndAddKeepsTheFocusInTheBox) {
    tables::Session session;
    PasswordDialog dialog(nullptr, session);
    dialog.show();
    QSet<QChar> keys;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        const QString text = button->text();
        // The letter after the ampersand is the accelerator: "&OK" gives o and "Hinzu&fügen" gives
        // f. It is put in lower case because Alt with a letter does not distinguish case.
        const qsizetype amp = text.indexOf(u'&');
        // Skips buttons without an accelerator, and keeps at() within the text when the ampersand
        // is the last character.
        if (amp < 0 || amp + 1 >= text.size()) continue;
        const QChar key = text.at(amp + 1).toLower();
        EXPECT_FALSE(keys.contains(key)) << text.toStdString();
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 4);  // OK, add, remove, remove all
    // A click gives the button the focus; disabled after adding, it must hand the focus back
    // to the box, not on to "Alle entfernen".
    auto* edit = Child<QLineEdit>(&dialog, "Password");
    edit->setText(QStringLiteral("geheim"));
    auto* add = Child<QPushButton>(&dialog, "btAdd");
    // click() does not move the focus as a mouse click would, so the focus is set by hand to
    // create the situation described above.
    add->setFocus();
    add->click();
    // Asks the dialog and not the application, whose focus widget also depends on the window being
    // active on the test machine.
    EXPECT_EQ(dialog.focusWidget(), edit);
}

TEST(PasswordPrompt, NamesFileAndTableAndSaysWhenThePasswordWasWrong) {
    tables::Session session;
    for (bool wrong : {false, true}) {
        // The third argument holds the file, the table and whether an earlier password failed. The
        // tests above leave it out.
        PasswordDialog dialog(
            nullptr, session,
            {QStringLiteral("Klasse_9c.qb6"), QStringLiteral("QB6_Schueler"), wrong});
        dialog.show();
        const QString request = Child<QLabel>(&dialog, "lbRequest")->text();
        EXPECT_TRUE(request.contains(QStringLiteral("Klasse_9c.qb6")));
        // The table is passed by its internal name QB6_Schueler but must be shown to the user
        // under its German name.
        EXPECT_TRUE(request.contains(QStringLiteral("Geschützt: Schülerdaten")))
            << request.toStdString();
        // isVisible() is true only when the window itself is shown too, which is why show() comes
        // first.
        EXPECT_EQ(Child<QLabel>(&dialog, "lbWrong")->isVisible(), wrong);
        // The window must be at least as wide as its title text.
        EXPECT_GE(dialog.width(), dialog.fontMetrics().horizontalAdvance(dialog.windowTitle()));
    }
}

// The box is filled before Cancel is clicked, to prove that typed text is dropped: Ask returns
// false and the session stays without passwords.
TEST(PasswordPrompt, CancelGivesUp) {
    tables::Session session;
    DialogAnswerer answerer([](QWidget* dialog) {
        Child<QLineEdit>(dialog, "Password")->setText(QStringLiteral("x"));
        Child<QPushButton>(dialog, "btCancel")->click();
    });
    EXPECT_FALSE(PasswordDialog::Ask(nullptr, session));
    EXPECT_EQ(session.PasswordCount(), 0u);
}

// As in argv, the first argument is the program's name. Two files or an unknown option give Error,
// and then no file is reported.
TEST(CommandLine, HelpVersionAndOneFile) {
    struct Case {
        QStringList arguments;
        CommandLine::Action action;
        QString file;
        QString output_start;
    } cases[] = {
        {{"qb6viewer"}, CommandLine::Action::Run, {}, {}},
        {{"qb6viewer", "Klasse 7b.qb6"}, CommandLine::Action::Run, "Klasse 7b.qb6", {}},
        {{"qb6viewer", "--help"}, CommandLine::Action::Help, {}, "Aufruf: qb6viewer [Optionen]"},
        {{"qb6viewer", "-v"}, CommandLine::Action::Version, {}, "KVS QB6 Viewer 1.4\n"},
        {{"qb6viewer", "a.qb6", "b.qb6"}, CommandLine::Action::Error, {}, "Es kann nur"},
        {{"qb6viewer", "--gibtsnicht"}, CommandLine::Action::Error, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine parsed = ParseCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.file, c.file);
        // With an empty output_start this passes for any output, so for the unknown option only
        // the action and the file are checked.
        EXPECT_TRUE(parsed.output.startsWith(c.output_start)) << parsed.output.toStdString();
    }
}

}  // namespace
}  // namespace qb6::app
