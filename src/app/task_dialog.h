#pragma once
// Notices and results in the style of a task dialog: a title, a large main instruction and a
// content text whose "<b>" and "<br>" markup is rendered; an OK button and, where asked, one
// more button for a follow-up action.

#include <QString>

class QWidget;

namespace qb6::app {

enum class TaskIcon { Information, Error };

// Shows the dialog modally. `content` is rich text: callers escape any outside text they put
// into it (QString::toHtmlEscaped). With `other_button` (its caption) the dialog offers that
// button beside OK; true when the user chose it.
bool ShowTaskDialog(QWidget* parent, const QString& title, const QString& instruction,
                    const QString& content, TaskIcon icon, const QString& other_button = {});

// A plain message box with one OK button, for the messages of the open flow.
void ShowMessage(QWidget* parent, const QString& text);

// The application's general error display for errors that end a command.
void ShowError(QWidget* parent, const QString& text);

// Yes/No question; true for Yes.
bool AskYesNo(QWidget* parent, const QString& text);

// Sets the hourglass cursor for its lifetime, so it is restored also when an error leaves.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace qb6::app
