#pragma once
// The start-up window shown while the main window is being built.

#include <QWidget>

namespace qb6::app {

class SplashWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SplashWindow(const QString& title);

    // Shows the window and paints it before the caller goes on building the main window.
    void ShowNow();
};

}  // namespace qb6::app
