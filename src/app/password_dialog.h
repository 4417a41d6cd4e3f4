#pragma once
// "Passwort eingeben": the prompt for a table password, working on the session password list.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qb6::tables {
class Session;
}

namespace qb6::app {

// What the prompt tells the user: the report file and table it asks for, and whether the
// password given last for that table did not fit.
struct PasswordRequestText {
    QString file;
    QString table;
    bool wrong = false;
};

class PasswordDialog : public QDialog {
    Q_OBJECT
  public:
    PasswordDialog(QWidget* parent, tables::Session& session,
                   const PasswordRequestText& about = {});

    // Shows the prompt; true when the user confirmed with "&OK" (the typed password, if any,
    // is then in the list), false for "Abbrechen".
    static bool Ask(QWidget* parent, tables::Session& session,
                    const PasswordRequestText& about = {});

  private:
    void UpdateButtons();
    void AddTyped();
    void RemoveTyped();
    void RemoveAll();
    void Confirm();

    tables::Session& session_;
    bool added_ = false;
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* add_;
    QPushButton* remove_;
};

}  // namespace qb6::app
