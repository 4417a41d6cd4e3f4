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

#include "app/kv_prog.h"
#include "app/rtf_view.h"
#include "app/task_dialog.h"
#include "document/rtf_reader.h"

namespace qb6::app {

TfrmKVRTFMessage::TfrmKVRTFMessage(QWidget* parent)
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

    eRTFText = new RtfView;
    eRTFText->setObjectName(QStringLiteral("eRTFText"));

    auto* btPrint = new QToolButton;
    btPrint->setObjectName(QStringLiteral("btPrint"));
    btPrint->setToolTip(QStringLiteral("Hilfethema drucken"));
    btPrint->setAutoRaise(true);
    btPrint->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    btPrint->setFixedSize(41, 30);
    connect(btPrint, &QToolButton::clicked, this, [this] {
        try {
            btPrintClick();
        } catch (const std::exception& error) {
            ShowError(this, QString::fromStdString(error.what()));
        }
    });

    auto* btnOK = new QPushButton(QStringLiteral("&OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setFixedSize(79, 25);
    btnOK->setDefault(true);
    btnOK->setCursor(Qt::PointingHandCursor);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 0, 0);
    bottom->addWidget(btPrint);
    bottom->addStretch();
    bottom->addWidget(btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(eRTFText, 1);
    layout->addLayout(bottom);
}

void TfrmKVRTFMessage::LoadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("Die Datei " + path.toStdString() +
                                 " konnte nicht gelesen werden.");
    }
    const QByteArray rtf = file.readAll();
    eRTFText->SetDocument(doc::ReadRtf(std::string_view(rtf.constData(), rtf.size())));
}

void TfrmKVRTFMessage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmKVRTFMessage::btPrintClick() {
    // The print dialog as for the reports: a printer of choice, or a PDF file without one.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(KVProg().ProductName + QStringLiteral(" [Hilfe]"));
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    if (dialog.exec() != QDialog::Accepted) return;
    eRTFText->Print(printer);
}

}  // namespace qb6::app
