#pragma once
// The application's names, icon and German translations, set once after the QApplication is
// made (by the program and by the tests of its windows).

class QApplication;

namespace qb6::app {

// Sets no application display name on purpose: Qt would append it to every window caption,
// and the captions are exactly the program's own.
void SetUpApplication(QApplication& app);

}  // namespace qb6::app
