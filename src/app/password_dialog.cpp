/*
 * Prompts for table passwords and works directly on the session's password list, so the dialog
 * itself hands back only whether it was confirmed. The constructor builds the widgets and sets the
 * first button states; after that each change of the text runs UpdateButtons. Adding, removing and
 * confirming all send the typed text through PasswordBytes, so the same input gives the same bytes
 * each time. Changes reach the list at once, and cancelling does not take them back.
 */
#include "app/password_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/accessible_texts.h"
#include "base/cp1252.h"
#include "tables/session.h"

namespace qb6::app {

namespace {

// Table passwords are 8-bit Windows-1252 text.
std::string PasswordBytes(const QString& text) {
    // toStdString gives UTF-8, the form the conversion reads: an "ä" goes in as the two bytes C3
    // A4, while Windows-1252 has the single byte E4 for it.
    return Utf8ToCp1252(text.toStdString());
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Buttons in a QDialog are auto-default and would take over Enter when focused. With this off,
    // Enter stays with the button marked as default, which is OK.
    button->setAutoDefault(false);
    return button;
}

// The table as the user knows its content: "QB6_Schueler" holds the pupils' data.
QString TableTitle(const QString& table) {
    // Only the ending counts, in upper or lower case, so tables with another prefix get the same
    // title.
    if (table.endsWith(QStringLiteral("_Schueler"), Qt::CaseInsensitive))
        return QStringLiteral("Schülerdaten");
    if (table.endsWith(QStringLiteral("_Zeugnisse"), Qt::CaseInsensitive))
        return QStringLiteral("Zeugnisdaten");
    // A name with neither ending is shown unchanged.
    return table;
}

}  // namespace

// Keeps a reference to the session, which must therefore outlive the dialog; `about` is only read
// during construction.
PasswordDialog::PasswordDialog(QWidget* parent, tables::Session& session,
                               const PasswordRequestText& about)
    : QDialog(parent), session_(session) {
    setObjectName(QStringLiteral("PasswordDialog"));
    setWindowTitle(QStringLiteral("Passwort eingeben"));
    // Wide enough for the title and the file name.
    setMinimumWidth(420);

    auto* request = new QLabel(this);
    request->setObjectName(QStringLiteral("lbRequest"));
    // File and table names go into this text. As plain text, a "<" or "&" in them is not taken for
    // markup, and "\n" starts a new line.
    request->setTextFormat(Qt::PlainText);
    request->setWordWrap(true);
    QString text = QStringLiteral(
        "Die Tabellen dieser Zeugnisdatei sind mit einem Passwort "
        "geschützt.");
    // Each of the two lines appears only when its value is given, so a default request shows just
    // the opening sentence.
    if (!about.file.isEmpty()) text += QStringLiteral("\nZeugnisdatei: ") + about.file;
    if (!about.table.isEmpty()) text += QStringLiteral("\nGeschützt: ") + TableTitle(about.table);
    request->setText(text);
    auto* wrong = new QLabel(
        QStringLiteral("Das Passwort war falsch. Bitte versuchen Sie es noch einmal."), this);
    wrong->setObjectName(QStringLiteral("lbWrong"));
    QFont bold = wrong->font();
    bold.setBold(true);
    wrong->setFont(bold);
    // The label keeps its grid row in either case; while hidden it takes up no height.
    wrong->setVisible(about.wrong);

    auto* group = new QGroupBox(QStringLiteral("Passwort"), this);
    edit_ = new QLineEdit(group);
    edit_->setObjectName(QStringLiteral("Password"));
    edit_->setEchoMode(QLineEdit::Password);
    auto* group_layout = new QVBoxLayout(group);
    group_layout->addWidget(edit_);

    ok_ = AddButton(this, "btOK", QStringLiteral("&OK"));
    ok_->setDefault(true);
    auto* cancel = AddButton(this, "btCancel", QStringLiteral("Abbrechen"));
    add_ = AddButton(this, "btAdd", QStringLiteral("Hinzu&fügen"));
    // "Ent&fernen" would share Alt+F with "Hinzu&fügen".
    remove_ = AddButton(this, "btRemove", QStringLiteral("&Entfernen"));
    auto* remove_all = AddButton(this, "btRemoveAll", QStringLiteral("&Alle entfernen"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(request, 0, 0, 1, 2);
    layout->addWidget(wrong, 1, 0, 1, 2);
    // The box spans rows 2 to 4, so the three list buttons stand beside it, one in each row.
    layout->addWidget(group, 2, 0, 3, 1);
    layout->addWidget(add_, 2, 1);
    layout->addWidget(remove_, 3, 1);
    layout->addWidget(remove_all, 4, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok_);
    bottom->addWidget(cancel);
    layout->addLayout(bottom, 5, 0, 1, 2);

    // Tab as the eye reads: the password, the buttons beside it, then OK and Cancel.
    setTabOrder(edit_, add_);
    // Each call puts its second widget behind its first, so the chain has to be built from front
    // to back.
    setTabOrder(add_, remove_);
    setTabOrder(remove_, remove_all);
    setTabOrder(remove_all, ok_);
    setTabOrder(ok_, cancel);
    connect(edit_, &QLineEdit::textChanged, this, &PasswordDialog::UpdateButtons);
    connect(ok_, &QPushButton::clicked, this, &PasswordDialog::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &PasswordDialog::AddTyped);
    connect(remove_, &QPushButton::clicked, this, &PasswordDialog::RemoveTyped);
    connect(remove_all, &QPushButton::clicked, this, &PasswordDialog::RemoveAll);
    // No textChanged has arrived yet, so the first state is set here: with an empty box, OK, add
    // and remove start disabled.
    UpdateButtons();
    DescribeForScreenReaders(this);
}

bool PasswordDialog::Ask(QWidget* parent, tables::Session& session,
                         const PasswordRequestText& about) {
    PasswordDialog dialog(parent, session, about);
    return dialog.exec() == QDialog::Accepted;
}

void PasswordDialog::UpdateButtons() {
    const bool typed = !edit_->text().isEmpty();
    // Once a password has been added, OK stays enabled with an empty box, so the user can add
    // several and then confirm without typing another.
    ok_->setEnabled(typed || added_);
    add_->setEnabled(typed);
    remove_->setEnabled(typed);
}

void PasswordDialog::AddTyped() {
    session_.AddPassword(PasswordBytes(edit_->text()));
    added_ = true;
    edit_->clear();
    UpdateButtons();
    // The button just pressed is disabled now; the next password goes into the box.
    edit_->setFocus();
}

void PasswordDialog::RemoveTyped() {
    // The text stays in the box, so the buttons keep their state.
    session_.RemovePassword(PasswordBytes(edit_->text()));
}

void PasswordDialog::RemoveAll() {
    session_.RemoveAllPasswords();
}

void PasswordDialog::Confirm() {
    // The password enters the list before the dialog closes, so the list is up to date when Ask
    // returns true.
    session_.AddPassword(PasswordBytes(edit_->text()));
    accept();
}

}  // namespace qb6::app
