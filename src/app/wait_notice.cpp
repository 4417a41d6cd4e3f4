/*
 * Builds a small frameless notice that stays on top, with a fixed red caption and one line of text
 * below it that SetText can change at any time. It neither shows itself nor handles events; that
 * is left to its owner.
 */
#include "app/wait_notice.h"

#include <QLabel>

namespace qb6::app {

WaitNoticeWindow::WaitNoticeWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    // Closing deletes the window, so it must come from new, and pointers to it end with close().
    setAttribute(Qt::WA_DeleteOnClose);
    // Showing the notice leaves the keyboard focus where it is.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The extra 8 pixels leave 4 on each side of the panel, where the window's black background
    // shows as a border.
    setFixedSize(282 + 8, 90 + 8);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::black));

    auto* panel = new QWidget(this);
    panel->setGeometry(4, 4, 282, 90);
    panel->setAutoFillBackground(true);
    QPalette white;
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    // Without a palette of its own the panel would take over the window's black one.
    panel->setPalette(white);

    auto* caption = new QLabel(QStringLiteral("Bitte warten!"), panel);
    QFont caption_font(QStringLiteral("Arial"));
    caption_font.setPixelSize(21);
    caption_font.setBold(true);
    caption->setFont(caption_font);
    caption->setStyleSheet(QStringLiteral("color: red"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(0, 0, 282, 64);

    text_label_ = new QLabel(QStringLiteral("***"), panel);
    QFont text_font(QStringLiteral("Arial"));
    text_font.setPixelSize(13);
    text_label_->setFont(text_font);
    text_label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text_label_->setGeometry(8, 64, 265, 20);
}

void WaitNoticeWindow::SetText(const QString& text) {
    text_label_->setText(text);
}

QString WaitNoticeWindow::Text() const {
    return text_label_->text();
}

}  // namespace qb6::app
