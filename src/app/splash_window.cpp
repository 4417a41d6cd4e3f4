/*
 * Draws a small frameless start-up window with fixed positions, centred on the primary screen. The
 * constructor only builds it; ShowNow puts it on the screen at once, without waiting for the
 * application's event loop to run.
 */
#include "app/splash_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace qb6::app {

namespace {

QLabel* AddLabel(QWidget* parent, const QString& text, int x, int y, int pixel_size, bool bold,
                 bool underline = false) {
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    font.setUnderline(underline);
    label->setFont(font);
    label->move(x, y);
    // The label has no layout to size it, so it takes the size of its text in the font set above.
    label->adjustSize();
    return label;
}

}  // namespace

SplashWindow::SplashWindow(const QString& title)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("KVSplashFRM"));
    // Closing the window deletes it, so it must be created with new and not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(464, 171);
    setAutoFillBackground(true);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);

    // Created first, so the stripe and the labels, added later, lie above it.
    auto* frame = new QWidget(this);
    frame->setGeometry(rect());
    frame->setStyleSheet(QStringLiteral("border: 1px solid navy;"));

    auto* stripe = new QLabel(this);
    stripe->setGeometry(4, 4, 77, 163);
    stripe->setStyleSheet(QStringLiteral("background: yellow;"));
    auto* icon = new QLabel(stripe);
    icon->setGeometry(12, 12, 32, 32);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));

    AddLabel(this, QStringLiteral("Tervan Software"), 92, 12, 16, true, true);
    AddLabel(this, title, 92, 46, 21, true)->setObjectName(QStringLiteral("lbTitle"));
    AddLabel(this, QStringLiteral("Programm wird gestartet...."), 92, 120, 12, false);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The size is fixed by now, so rect().center() is (231, 85), and taking it off the
        // screen's centre gives the window's top left corner.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void SplashWindow::ShowNow() {
    show();
    // Lets the window system's pending events through so that the window appears, while clicks and
    // keys wait until later; repaint() then paints without going through the event queue.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    repaint();
}

}  // namespace qb6::app
