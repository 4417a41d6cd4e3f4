#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/kv_prog.h"
#include "app/page_view.h"
#include "app/password_dialog.h"
#include "app/task_dialog.h"
#include "export/grade_export.h"
#include "export/grade_file.h"
#include "files/work_folder.h"
#include "render/page_output.h"
#include "report/print_merge.h"

namespace qb6::app {

namespace {

constexpr char kStartStatus[] = " Bitte auf \"Öffnen\" klicken, um eine Zeugnisdatei auszuwählen.";

constexpr char kQb5Notice[] =
    "Der QB6 Viewer wurde für Zeugnidateien vom Typ QB6 (KVS Notenwerk 6) entwickelt.<br><br>"
    "Alte QB5-Dateien (KVS Notenwerk 5) lassen sich ebenfalls einlesen, es kann jedoch zu "
    "Darstellungsfehlern oder fehlenden Datenfeldern am Bildschirm kommen.<br><br><br>"
    "Über \"Datei&gt;Zeugnisdaten exportieren...\" können Sie die QB5-Zeugnisdaten in eine "
    "Notendatei im XML-Format speichern, die sich in den neueren Zeugnisprogrammen einlesen "
    "lässt.";

QFont ArialFont(int pixel_size, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

QToolButton* AddToolButton(QWidget* parent, const char* name, const QString& hint,
                           QStyle::StandardPixmap picture, const QRect& geometry) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setGeometry(geometry);
    return button;
}

// A message of the lower layers, whose lines end in CR LF, as Qt shows it.
QString MessageText(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

ReportSessionOptions WithWorkFolder(ReportSessionOptions options, const std::string& folder) {
    options.work_folder = folder;
    return options;
}

}  // namespace

TfrmMain::TfrmMain(ReportSessionOptions options)
    : work_folder_(options.work_folder ? *options.work_folder
                                       : files::WorkFolder::ForThisProcess().Path()),
      session_(WithWorkFolder(std::move(options), work_folder_)) {
    setObjectName(QStringLiteral("frmMain"));
    KVProg().SetMainWindow(this);
    setWindowTitle(KVProg().ProductName);
    setFont(ArialFont(12));
    setMinimumSize(600, 400);
    resize(900, 700);
    setAcceptDrops(true);

    CreateActions();
    CreateToolPanel();

    wpt1 = new PageView;
    wpt1->setObjectName(QStringLiteral("wpt1"));
    wpt1->installEventFilter(this);
    connect(wpt1, &PageView::MouseOverField, this, [this](const QString& name) {
        lbDatenfeld->setText(name.isEmpty() ? QString()
                                            : QStringLiteral("Maus über Datenfeld  ") + name);
    });

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnTools);
    layout->addWidget(wpt1, 1);
    layout->addStretch(0);
    setCentralWidget(central);

    Statusbar = new QLabel;
    Statusbar->setObjectName(QStringLiteral("Statusbar"));
    Statusbar->setFont(ArialFont(13, true));
    Statusbar->setTextFormat(Qt::PlainText);
    statusBar()->addWidget(Statusbar, 1);
    statusBar()->setFixedHeight(25);
    statusBar()->setSizeGripEnabled(true);

    session_.AddObserver(this);
    session_.TableSession().SetPasswordRequest(
        [this](tables::Session& session, const std::string&) {
            // The prompt must not sit behind the wait notice, which stays on top.
            KVProg().CloseWaitNotice();
            return PasswordDialog::Ask(this, session);
        });
    installEventFilter(this);
    ShowStartState();
}

TfrmMain::~TfrmMain() {
    session_.RemoveObserver(this);
}

void TfrmMain::CreateActions() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    mnuOpen =
        file->addAction(QStringLiteral("Zeugnisdatei öffnen..."), this, [this] { btOpenClick(); });
    mnuPrint =
        file->addAction(QStringLiteral("Zeugnis drucken..."), this, [this] { btPrintClick(); });
    mnuExport = file->addMenu(QStringLiteral("Zeugnisdaten exportieren"));
    mnuExportNotendateiXML = mnuExport->addAction(QStringLiteral("Notendatei (*.xml) speichern..."),
                                                  this, [this] { mnuExportNotendateiXMLClick(); });
    file->addSeparator();
    acProgEnd = file->addAction(QStringLiteral("&Beenden"), this, &QWidget::close);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Hilfe"));
    mnuHelpIndex = help->addAction(QStringLiteral("&Hilfe"), this, [this] { mnuHelpIndexClick(); });
    mnuHelpIndex->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelpIndex->setShortcutContext(Qt::ApplicationShortcut);
    mnuDektopIcon = help->addAction(QStringLiteral("Programmsymbol auf Desktop"), this,
                                    [this] { mnuDektopIconClick(); });
    help->addSeparator();
    acHelpInfo = help->addAction(QStringLiteral("&Info..."), this, [this] { acHelpInfoExecute(); });
}

void TfrmMain::CreateToolPanel() {
    pnTools = new QWidget;
    pnTools->setObjectName(QStringLiteral("pnTools"));
    pnTools->setFixedHeight(52);
    pnTools->setAutoFillBackground(true);
    QPalette white = pnTools->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnTools->setPalette(white);

    btOpen = AddToolButton(pnTools, "btOpen", QStringLiteral("Zeugnisdatei öffnen"),
                           QStyle::SP_DialogOpenButton, {11, 1, 60, 48});
    btPrint = AddToolButton(pnTools, "btPrint", QStringLiteral("Zeugnis drucken"),
                            QStyle::SP_FileIcon, {74, 1, 60, 48});
    for (auto [button, caption] : {std::pair{btOpen, "Öffnen"}, std::pair{btPrint, "Drucken"}}) {
        button->setText(QString::fromUtf8(caption));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize({24, 24});
    }
    btPrior = AddToolButton(pnTools, "btPrior", QStringLiteral("vorheriges Zeugnis"),
                            QStyle::SP_ArrowLeft, {140, 1, 35, 48});
    btNext = AddToolButton(pnTools, "btNext", QStringLiteral("nächstes Zeugnis"),
                           QStyle::SP_ArrowRight, {176, 1, 35, 48});

    lbName = new QLabel(pnTools);
    lbName->setObjectName(QStringLiteral("lbName"));
    lbName->setFont(ArialFont(21));
    lbName->move(224, 14);
    lbDatenfeld = new QLabel(pnTools);
    lbDatenfeld->setObjectName(QStringLiteral("lbDatenfeld"));
    lbDatenfeld->setFont(ArialFont(11));
    lbDatenfeld->setStyleSheet(QStringLiteral("color: grey;"));
    lbDatenfeld->move(224, 36);
    lbDatenfeld->resize(400, 15);

    btShowFelder =
        AddToolButton(pnTools, "btShowFelder",
                      QStringLiteral("Einfügepunkte der Datenfelder anzeigen/ausblenden"),
                      QStyle::SP_FileDialogDetailedView, {0, 14, 30, 28});
    btShowFelder->setCheckable(true);
    btZoom100 = AddToolButton(pnTools, "btZoom100", QStringLiteral("Zoom 100%"),
                              QStyle::SP_FileDialogListView, {0, 14, 30, 28});
    btZoomWidth = AddToolButton(pnTools, "btZoomWidth", QStringLiteral("Zoom Seitenbreite"),
                                QStyle::SP_ToolBarHorizontalExtensionButton, {0, 14, 30, 28});
    btZoomPage = AddToolButton(pnTools, "btZoomPage", QStringLiteral("Zoom ganze Seite"),
                               QStyle::SP_FileDialogContentsView, {0, 14, 30, 28});
    btZoom100->setText(QStringLiteral("100"));
    btZoom100->setToolButtonStyle(Qt::ToolButtonTextOnly);

    connect(btOpen, &QToolButton::clicked, this, [this] { btOpenClick(); });
    connect(btPrint, &QToolButton::clicked, this, [this] { btPrintClick(); });
    connect(btPrior, &QToolButton::clicked, this, [this] { btPriorClick(); });
    connect(btNext, &QToolButton::clicked, this, [this] { btNextClick(); });
    connect(btShowFelder, &QToolButton::clicked, this, [this] { btShowFelderClick(); });
    for (QToolButton* zoom : {btZoom100, btZoomWidth, btZoomPage}) {
        connect(zoom, &QToolButton::clicked, this, [this, zoom] { ZoomClick(zoom); });
    }
}

void TfrmMain::PlaceRightGroup() {
    const int width = pnTools->contentsRect().width();
    btZoomPage->move(width - btZoomPage->width() - 10, 14);
    btZoomWidth->move(btZoomPage->x() - btZoomWidth->width() - 2, 14);
    btZoom100->move(btZoomWidth->x() - btZoom100->width() - 2, 14);
    btShowFelder->move(btZoom100->x() - btShowFelder->width() - 2, 14);
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    pnTools->resize(centralWidget()->width(), pnTools->height());
    PlaceRightGroup();
}

void TfrmMain::ShowStartState() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{btPrint, btPrior, btNext, lbName, btShowFelder, btZoom100,
                                         btZoomWidth, btZoomPage, wpt1}) {
        control->hide();
    }
    wpt1->Clear();
    lbName->clear();
    lbDatenfeld->clear();
    mnuPrint->setEnabled(false);
    mnuExport->setEnabled(false);
    setWindowTitle(KVProg().ProductName);
    SetStatusText(QString::fromUtf8(kStartStatus));
    PlaceRightGroup();
}

void TfrmMain::SetStatusText(const QString& text) {
    Statusbar->setText(text);
}

template <typename Command>
void TfrmMain::RunCommand(Command&& command) {
    try {
        command();
    } catch (const std::exception& error) {
        KVProg().CloseWaitNotice();
        ShowError(this, QString::fromStdString(error.what()));
    }
}

void TfrmMain::btOpenClick() {
    QFileDialog dialog(this, QStringLiteral("Zeugnisdatei öffnen"));
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.setNameFilter(QStringLiteral("Zeugnisdatei (*.qb6 *.qb5)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OpenChosenFile(dialog.selectedFiles().constFirst());
}

void TfrmMain::OpenChosenFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    RunCommand([this] { session_.Close(); });
    BusyCursor busy;
    btOpen->setEnabled(false);
    OpenReportFile(path);
    btOpen->setEnabled(true);
}

void TfrmMain::OpenReportFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) return;
    setWindowTitle(QStringLiteral("QB6 Viewer - [") + file.fileName() + QStringLiteral("]"));
    archive::OpenResult result;
    try {
        BusyCursor busy;
        KVProg().ShowWaitNotice(QString());
        result = session_.Open(QFile::encodeName(file.absoluteFilePath()).toStdString());
        KVProg().CloseWaitNotice();
    } catch (const std::exception& error) {
        KVProg().CloseWaitNotice();
        ShowStartState();
        ShowError(this, QString::fromStdString(error.what()));
        return;
    }
    if (!result.Opened()) {
        if (result.status == archive::OpenStatus::kFileMissing) return;
        ShowStartState();
        ShowMessage(this, QString::fromStdString(result.message));
        return;
    }
    UpdateArrowButtons();
    if (session_.Kind() == archive::ReportKind::QB5) {
        ShowTaskDialog(this, QStringLiteral("QB6 Viewer"), QStringLiteral("Hinweis QB5-Datei"),
                       QString::fromUtf8(kQb5Notice), TaskIcon::Information);
    }
}

void TfrmMain::ReportShown(const ReportSession& session) {
    lbName->setText(QString::fromStdString(session.PositionText()));
    lbName->adjustSize();
    SetStatusText(QString::fromStdString(session.StatusText()));
    if (session.HasDocument()) {
        wpt1->LoadDocument(session.Document(), work_folder_);
    } else {
        wpt1->Clear();
    }
    for (QWidget* control :
         std::initializer_list<QWidget*>{btPrior, btNext, btPrint, lbName, wpt1, btZoomPage,
                                         btZoomWidth, btZoom100, btShowFelder}) {
        control->show();
    }
    mnuPrint->setEnabled(true);
    mnuExport->setEnabled(true);
}

void TfrmMain::DocumentLoadFailed(const std::string& message, const std::string&) {
    KVProg().CloseWaitNotice();
    ShowMessage(this, MessageText(message));
}

void TfrmMain::UpdateArrowButtons() {
    btPrior->setVisible(session_.PriorButtonVisible());
    btNext->setVisible(session_.NextButtonVisible());
}

void TfrmMain::btNextClick() {
    RunCommand([this] {
        BusyCursor busy;
        session_.ShowNext();
    });
    UpdateArrowButtons();
}

void TfrmMain::btPriorClick() {
    RunCommand([this] {
        BusyCursor busy;
        session_.ShowPrior();
    });
    UpdateArrowButtons();
}

void TfrmMain::ZoomClick(QToolButton* button) {
    if (!wpt1->isVisible()) return;
    if (button == btZoom100) {
        wpt1->SetZoom(render::ZoomMode::kPercent, 100);
    } else if (button == btZoomPage) {
        wpt1->SetZoom(render::ZoomMode::kWholePage);
    } else {
        wpt1->SetZoom(render::ZoomMode::kPageWidth);
    }
}

void TfrmMain::btShowFelderClick() {
    wpt1->SetMarkersShown(!wpt1->MarkersShown());
}

void TfrmMain::btPrintClick() {
    if (!wpt1->isVisible()) return;
    RunCommand([this] {
        wpt1->MergeFields(PrintMergeCallback());
        const int pages = std::max(1, wpt1->PageCount());
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QString::fromUtf8(render::kPrintTitle));
        printer.setFromTo(1, pages);
        printer.setPrintRange(QPrinter::AllPages);
        printer.setCopyCount(1);
        printer.setCollateCopies(true);
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("dlgPrint"));
        dialog.setMinMax(1, pages);
        if (dialog.exec() != QDialog::Accepted) return;
        BusyCursor busy;
        if (printer.printRange() == QPrinter::PageRange) {
            wpt1->Print(printer, printer.fromPage(), printer.toPage());
        } else {
            wpt1->Print(printer);
        }
    });
}

void TfrmMain::mnuHelpIndexClick() {
    RunCommand(
        [] { ShowRtfMessage(QStringLiteral("RFT_HilfeQBViewer"), QStringLiteral(" Hilfe")); });
}

void TfrmMain::mnuDektopIconClick() {
    RunCommand([] { KVProg().CreateDesktopShortcut(); });
}

void TfrmMain::acHelpInfoExecute() {
    RunCommand([] { KVProg().ShowInfo(QString()); });
}

void TfrmMain::mnuExportNotendateiXMLClick() {
    if (!session_.IsOpen()) return;
    QFileDialog dialog(this, QStringLiteral("Notendatei speichern unter"));
    dialog.setObjectName(QStringLiteral("dlgSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Notenwerk Notendatei (*.xml)"));
    dialog.setDefaultSuffix(QStringLiteral("XML"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(QString::fromStdString(PresetGradeFileName(session_.Zeugnis())));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ExportGradeFile(dialog.selectedFiles().constFirst());
}

void TfrmMain::ExportGradeFile(const QString& path) {
    if (path.isEmpty() || !session_.IsOpen()) return;
    bool saved = false;
    RunCommand([&] {
        BusyCursor busy;
        saved = qb6::ExportGradeFile(session_, QFile::encodeName(path).toStdString(),
                                     KVProg().ProductVersion.toStdString());
    });
    UpdateArrowButtons();
    if (!saved) return;
    ShowTaskDialog(
        this, KVProg().ProductName, QStringLiteral("Notendatei gespeichert"),
        QStringLiteral("Eine Notendatei im XML-Format (*.xml) mit allen Zeugnisdaten der "
                       "ausgewählten Klasse wurde gespeichert.<br><br>") +
            QFileInfo(path).fileName().toHtmlEscaped() +
            QStringLiteral("<br><br>Diese Datei können Sie mit den Programmen<br><br>"
                           "<b>&nbsp;&nbsp;- KVS Notenwerk Fachlehrer</b><br>"
                           "<b>&nbsp;&nbsp;- KVS Notenwerk light</b><br>"
                           "<b>&nbsp;&nbsp;- KVS Notenwerk 6</b><br><br>"
                           "bearbeiten oder einlesen."),
        TaskIcon::Information);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == wpt1 || watched == this) && event->type() == QEvent::KeyPress) {
        // Page Up / Page Down move between reports and still reach the view.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageDown && btNext->isVisible()) btNextClick();
        if (key == Qt::Key_PageUp && btPrior->isVisible()) btPriorClick();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.constFirst().isLocalFile()) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return;
    event->acceptProposedAction();
    OpenChosenFile(urls.constFirst().toLocalFile());
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    KVProg().CloseWaitNotice();
    RunCommand([this] { session_.Close(); });
    event->accept();
}

}  // namespace qb6::app
