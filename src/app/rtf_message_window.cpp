/*
 * Shows an RTF document in a dialog with a print button and an OK button. LoadFile reads the whole
 * file, has it parsed into a document model and hands that to the text view, which does the
 * wrapping, scrolling and selecting. Print asks for a printer and passes it to the same view,
 * which prints nothing until a document has been loaded. Failures travel as exceptions: the print
 * button's handler turns them into an error box, while LoadFile leaves them to its caller.
 */
#include "app/rtf_message_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/program.h"
#include "app/rtf_view.h"
#include "app/task_dialog.h"
#include "document/rtf_reader.h"

namespace qb6::app {

RtfMessageWindow::RtfMessageWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmKVRTFMessage"));
    setWindowTitle(QStringLiteral(" Hinweis"));
    resize(560, 440);
    setMinimumSize(200, 150);
    setSizeGripEnabled(true);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    setFont(font);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    text_ = new RtfView;
    text_->setObjectName(QStringLiteral("eRTFText"));
    text_->setAccessibleName(QStringLiteral("Text"));

    auto* print_button = new QToolButton;
    print_button->setObjectName(QStringLiteral("btPrint"));
    print_button->setToolTip(QStringLiteral("Hilfethema drucken"));
    print_button->setAccessibleName(QStringLiteral("Drucken"));
    print_button->setAccessibleDescription(QStringLiteral("Hilfethema drucken"));
    print_button->setAutoRaise(true);
    print_button->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    print_button->setFixedSize(41, 30);
    // The handler catches here because an exception must not leave a slot and pass through Qt's
    // event loop.
    connect(print_button, &QToolButton::clicked, this, [this] {
        try {
            Print();
        } catch (const std::exception& error) {
            ShowError(this, QString::fromStdString(error.what()));
        }
    });

    auto* ok_button = new QPushButton(QStringLiteral("&OK"));
    ok_button->setObjectName(QStringLiteral("btnOK"));
    ok_button->setFixedSize(79, 25);
    // Return triggers the default button, so it closes the dialog like a click on OK.
    ok_button->setDefault(true);
    ok_button->setCursor(Qt::PointingHandCursor);
    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 0, 0);
    bottom->addWidget(print_button);
    bottom->addStretch();
    bottom->addWidget(ok_button);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(text_, 1);
    layout->addLayout(bottom);
}

void RtfMessageWindow::LoadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Die Datei " + path.toStdString() +
                                 " konnte nicht gelesen werden.");
    }
    const QByteArray rtf = file.readAll();
    // The string view only borrows the bytes, so `rtf` has to outlive the parsing. Parsing comes
    // before the view is touched: if it throws, the text shown before stays.
    text_->SetDocument(doc::ReadRtf(std::string_view(rtf.constData(), rtf.size())));
}

void RtfMessageWindow::keyPressEvent(QKeyEvent* event) {
    // QDialog would answer Escape with reject(); here Escape gives the same Accepted result as OK.
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void RtfMessageWindow::Print() {
    // The print dialog as for the reports: a printer of choice, or a PDF file without one.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(TheProgram().ProductName + QStringLiteral(" [Hilfe]"));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    // Cancelling the dialog is not an error: nothing is printed and nothing is thrown.
    if (dialog.exec() != QDialog::Accepted) return;
    text_->Print(printer);
}

}  // namespace qb6::app
