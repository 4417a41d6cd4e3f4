/*
 * Shows modal message boxes for notices, errors and questions, each with an object name of its
 * own. They all run through ExecWithArrow, so a box opened while a BusyCursor is alive has a
 * normal pointer, and the hourglass returns once the box closes. The plain boxes take the product
 * name as their title, while ShowTaskDialog takes its title from the caller and lays out rich
 * text.
 */
#include "app/task_dialog.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "app/program.h"

namespace qb6::app {

namespace {

// Shows a box modally with the normal cursor, also while the caller is busy.
int ExecWithArrow(QMessageBox& box) {
    // Qt keeps override cursors on a stack: the arrow covers a wait cursor set earlier, and the
    // restore uncovers it again. Each set needs exactly one restore.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = box.exec();
    QGuiApplication::restoreOverrideCursor();
    return result;
}

}  // namespace

bool ShowTaskDialog(QWidget* parent, const QString& title, const QString& instruction,
                    const QString& content, TaskIcon icon, const QString& other_button) {
    QMessageBox box(icon == TaskIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    title, QString(), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("TaskDialog"));
    // The content's markup has to be rendered, so the instruction, which is plain text, is escaped
    // before it joins the same HTML.
    box.setTextFormat(Qt::RichText);
    // The main instruction in the palette's link colour: blue usually, readable in high
    // contrast.
    box.setText(QStringLiteral("<p style=\"font-size:large; font-weight:bold; color:%1\">")
                    .arg(box.palette().color(QPalette::Link).name()) +
                instruction.toHtmlEscaped() + QStringLiteral("</p><p>") + content +
                QStringLiteral("</p>"));
    QPushButton* other = nullptr;
    if (!other_button.isEmpty()) {
        other = box.addButton(other_button, QMessageBox::ActionRole);
        other->setObjectName(QStringLiteral("btOther"));
    }
    ExecWithArrow(box);
    // The null check matters: clickedButton() may be null too, and two null pointers would compare
    // equal and report a choice nobody made.
    return other != nullptr && box.clickedButton() == other;
}

void ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Information, TheProgram().ProductName, text, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setTextFormat(Qt::PlainText);
    ExecWithArrow(box);
}

void ShowError(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, TheProgram().ProductName, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorDisplay"));
    // Plain text shows a "<" in a message or path as it is, instead of reading it as markup.
    box.setTextFormat(Qt::PlainText);
    ExecWithArrow(box);
}

bool AskYesNo(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Question, TheProgram().ProductName, text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("Question"));
    box.setTextFormat(Qt::PlainText);
    // Closing the box without an answer counts as No.
    return ExecWithArrow(box) == QMessageBox::Yes;
}

BusyCursor::BusyCursor() {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace qb6::app
