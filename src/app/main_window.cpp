#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "app/class_panels.h"
#include "app/elided_label.h"
#include "app/error_text.h"
#include "app/kv_prog.h"
#include "app/page_view.h"
#include "app/password_dialog.h"
#include "app/recent_files.h"
#include "app/task_dialog.h"
#include "app/tool_icons.h"
#include "base/cp1252.h"
#include "export/grade_export.h"
#include "export/grade_file.h"
#include "files/work_folder.h"
#include "render/page_output.h"
#include "report/print_merge.h"
#include "report/pupil_file_name.h"
#include "tables/engine_error.h"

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

// The zoom steps of "Vergrößern" and "Verkleinern", in percent.
constexpr double kZoomStep = 10;

QFont ArialFont(int pixel_size, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

// A command: `text` in the menu, `button_text` under or on its tool button, `hint` as the
// button's tooltip.
QAction* NewAction(QObject* parent, const char* name, const QString& text,
                   const QString& button_text, const QString& hint, const char* icon) {
    auto* action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    action->setIconText(button_text);
    action->setToolTip(hint);
    if (icon != nullptr) action->setIcon(ToolIcon(icon));
    return action;
}

QToolButton* AddToolButton(QWidget* parent, const char* name, QAction* action,
                           const QRect& geometry, Qt::ToolButtonStyle style) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setDefaultAction(action);
    button->setToolButtonStyle(style);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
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

// "Zeugnis <Klasse> <Vorname> <Name>.pdf" for the shown report, made safe as a file name.
QString PdfFileName(const ReportSession& session) {
    const TKVSchueler& pupil = session.Schueler();
    const std::string name = SafeFileName(Cp1252ToUtf8("Zeugnis " + session.Zeugnis().Klasse + " " +
                                                       pupil.Vorname + " " + pupil.Name));
    return QString::fromStdString(name).simplified() + QStringLiteral(".pdf");
}

}  // namespace

TfrmMain::TfrmMain(ReportSessionOptions options)
    : work_folder_(options.work_folder ? *options.work_folder
                                       : files::WorkFolder::ForThisProcess().Path()),
      session_(WithWorkFolder(std::move(options), work_folder_)),
      recent_(new RecentFiles) {
    setObjectName(QStringLiteral("frmMain"));
    KVProg().SetMainWindow(this);
    setWindowTitle(KVProg().ProductName);
    setFont(ArialFont(12));
    setMinimumSize(600, 400);
    resize(900, 700);
    setAcceptDrops(true);

    wpt1 = new PageView;
    wpt1->setObjectName(QStringLiteral("wpt1"));
    wpt1->installEventFilter(this);
    class_panels_ = new ClassPanels(this, session_, wpt1);
    CreateActions();
    CreateMenus();
    CreateToolPanel();
    CreateStatusBar();
    connect(wpt1, &PageView::MouseOverField, this, [this](const QString& name) {
        lbDatenfeld->SetText(name.isEmpty() ? QString()
                                            : QStringLiteral("Maus über Datenfeld  ") + name);
    });
    connect(wpt1, &PageView::ViewChanged, this, [this] { UpdateViewStatus(); });

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnTools);
    layout->addWidget(wpt1, 1);
    layout->addStretch(0);
    setCentralWidget(central);

    session_.AddObserver(this);
    session_.TableSession().SetPasswordRequest(
        [this](tables::Session& session, const std::string& table) {
            return AskPassword(session, table);
        });
    installEventFilter(this);
    ShowStartState();
}

TfrmMain::~TfrmMain() {
    session_.RemoveObserver(this);
    delete recent_;
}

void TfrmMain::CreateActions() {
    acOpen =
        NewAction(this, "acOpen", QStringLiteral("Zeugnisdatei öffnen..."),
                  QStringLiteral("Öffnen"), QStringLiteral("Zeugnisdatei öffnen"), "document-open");
    acOpen->setShortcut(QKeySequence::Open);
    connect(acOpen, &QAction::triggered, this, [this] { btOpenClick(); });

    acPrint =
        NewAction(this, "acPrint", QStringLiteral("Zeugnis drucken..."), QStringLiteral("Drucken"),
                  QStringLiteral("Zeugnis drucken"), "document-print");
    acPrint->setShortcut(QKeySequence::Print);
    connect(acPrint, &QAction::triggered, this, [this] { btPrintClick(); });

    acPrintAll =
        NewAction(this, "acPrintAll", QStringLiteral("Alle Zeugnisse drucken…"), {}, {}, nullptr);
    connect(acPrintAll, &QAction::triggered, class_panels_, &ClassPanels::PrintAllReports);
    acPdfAll =
        NewAction(this, "acPdfAll", QStringLiteral("Alle Zeugnisse als PDF…"), {}, {}, nullptr);
    connect(acPdfAll, &QAction::triggered, class_panels_, &ClassPanels::SaveAllReportsAsPdf);

    mnuExportNotendateiXML =
        NewAction(this, "mnuExportNotendateiXML", QStringLiteral("Notendatei (*.xml) speichern..."),
                  {}, {}, nullptr);
    connect(mnuExportNotendateiXML, &QAction::triggered, this,
            [this] { mnuExportNotendateiXMLClick(); });

    acProgEnd = NewAction(this, "acProgEnd", QStringLiteral("&Beenden"), {}, {}, nullptr);
    acProgEnd->setShortcut(QKeySequence::Quit);
    connect(acProgEnd, &QAction::triggered, this, &QWidget::close);

    mnuHelpIndex = NewAction(this, "mnuHelpIndex", QStringLiteral("&Hilfe"), {}, {}, nullptr);
    mnuHelpIndex->setShortcut(QKeySequence(Qt::Key_F1));
    mnuHelpIndex->setShortcutContext(Qt::ApplicationShortcut);
    connect(mnuHelpIndex, &QAction::triggered, this, [this] { mnuHelpIndexClick(); });
    mnuDektopIcon = NewAction(this, "mnuDektopIcon", QStringLiteral("Programmsymbol auf Desktop"),
                              {}, {}, nullptr);
    connect(mnuDektopIcon, &QAction::triggered, this, [this] { mnuDektopIconClick(); });
    acHelpInfo = NewAction(this, "acHelpInfo", QStringLiteral("&Info..."), {}, {}, nullptr);
    connect(acHelpInfo, &QAction::triggered, this, [this] { acHelpInfoExecute(); });

    // Commands of the tool panel and keys only: they live on the window so that their keys
    // work wherever the focus is.
    acPrior = NewAction(this, "acPrior", QStringLiteral("vorheriges Zeugnis"), {},
                        QStringLiteral("vorheriges Zeugnis"), "go-previous");
    connect(acPrior, &QAction::triggered, this, [this] { btPriorClick(); });
    acNext = NewAction(this, "acNext", QStringLiteral("nächstes Zeugnis"), {},
                       QStringLiteral("nächstes Zeugnis"), "go-next");
    connect(acNext, &QAction::triggered, this, [this] { btNextClick(); });
    acFirst = NewAction(this, "acFirst", QStringLiteral("erstes Zeugnis"), {}, {}, nullptr);
    acFirst->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    connect(acFirst, &QAction::triggered, this, [this] { ShowFirstReport(); });
    acLast = NewAction(this, "acLast", QStringLiteral("letztes Zeugnis"), {}, {}, nullptr);
    acLast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(acLast, &QAction::triggered, this, [this] { ShowLastReport(); });

    acShowFelder = NewAction(
        this, "acShowFelder", QStringLiteral("Einfügepunkte der Datenfelder anzeigen/ausblenden"),
        {}, QStringLiteral("Einfügepunkte der Datenfelder anzeigen/ausblenden"), "view-markers");
    acShowFelder->setCheckable(true);
    connect(acShowFelder, &QAction::triggered, this, [this] { btShowFelderClick(); });

    acZoom100 = NewAction(this, "acZoom100", QStringLiteral("Zoom 100%"), QStringLiteral("100"),
                          QStringLiteral("Zoom 100%"), "zoom-original");
    acZoom100->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(acZoom100, &QAction::triggered, this,
            [this] { Zoom(render::ZoomMode::kPercent, 100); });
    acZoomWidth = NewAction(this, "acZoomWidth", QStringLiteral("Zoom Seitenbreite"), {},
                            QStringLiteral("Zoom Seitenbreite"), "zoom-fit-width");
    connect(acZoomWidth, &QAction::triggered, this, [this] { Zoom(render::ZoomMode::kPageWidth); });
    acZoomPage = NewAction(this, "acZoomPage", QStringLiteral("Zoom ganze Seite"), {},
                           QStringLiteral("Zoom ganze Seite"), "zoom-fit-best");
    connect(acZoomPage, &QAction::triggered, this, [this] { Zoom(render::ZoomMode::kWholePage); });
    acZoomIn = NewAction(this, "acZoomIn", QStringLiteral("Vergrößern"), {},
                         QStringLiteral("Vergrößern (Strg++)"), "zoom-in");
    acZoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(acZoomIn, &QAction::triggered, this, [this] { ZoomStep(1); });
    acZoomOut = NewAction(this, "acZoomOut", QStringLiteral("Verkleinern"), {},
                          QStringLiteral("Verkleinern (Strg+-)"), "zoom-out");
    acZoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(acZoomOut, &QAction::triggered, this, [this] { ZoomStep(-1); });
    addActions({acFirst, acLast, acZoom100, acZoomIn, acZoomOut});
}

void TfrmMain::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    file->addAction(acOpen);
    mnuRecent = file->addMenu(QStringLiteral("Zuletzt geöffnet"));
    mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
    file->addAction(acPrint);
    file->addActions({acPrintAll, acPdfAll});
    mnuExport = file->addMenu(QStringLiteral("Zeugnisdaten exportieren"));
    mnuExport->addAction(mnuExportNotendateiXML);
    file->addSeparator();
    file->addAction(acProgEnd);

    QMenu* show = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    for (QAction* panel_switch : class_panels_->PanelSwitches())
        show->addAction(panel_switch);

    QMenu* help = menuBar()->addMenu(QStringLiteral("Hilfe"));
    help->addAction(mnuHelpIndex);
    help->addAction(mnuDektopIcon);
    help->addSeparator();
    help->addAction(acHelpInfo);
    UpdateRecentMenu();
}

void TfrmMain::CreateToolPanel() {
    pnTools = new QWidget;
    pnTools->setObjectName(QStringLiteral("pnTools"));
    pnTools->setFixedHeight(52);
    pnTools->setAutoFillBackground(true);
    QPalette white = pnTools->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnTools->setPalette(white);

    btOpen = AddToolButton(pnTools, "btOpen", acOpen, {11, 1, 60, 48}, Qt::ToolButtonTextUnderIcon);
    btPrint =
        AddToolButton(pnTools, "btPrint", acPrint, {74, 1, 60, 48}, Qt::ToolButtonTextUnderIcon);
    for (QToolButton* button : {btOpen, btPrint})
        button->setIconSize({24, 24});
    btPrior = AddToolButton(pnTools, "btPrior", acPrior, {140, 1, 35, 48}, Qt::ToolButtonIconOnly);
    btNext = AddToolButton(pnTools, "btNext", acNext, {176, 1, 35, 48}, Qt::ToolButtonIconOnly);

    lbName = new QLabel(pnTools);
    lbName->setObjectName(QStringLiteral("lbName"));
    lbName->setFont(ArialFont(21));
    lbName->move(224, 14);
    lbDatenfeld = new ElidedLabel(pnTools);
    lbDatenfeld->setObjectName(QStringLiteral("lbDatenfeld"));
    lbDatenfeld->setFont(ArialFont(11));
    lbDatenfeld->setStyleSheet(QStringLiteral("color: grey;"));
    lbDatenfeld->setGeometry(224, 36, 400, 15);

    const QRect right_group(0, 14, 30, 28);
    btZoomOut = AddToolButton(pnTools, "btZoomOut", acZoomOut, right_group, Qt::ToolButtonIconOnly);
    btZoomIn = AddToolButton(pnTools, "btZoomIn", acZoomIn, right_group, Qt::ToolButtonIconOnly);
    btShowFelder =
        AddToolButton(pnTools, "btShowFelder", acShowFelder, right_group, Qt::ToolButtonIconOnly);
    btZoom100 = AddToolButton(pnTools, "btZoom100", acZoom100, right_group, Qt::ToolButtonTextOnly);
    btZoomWidth =
        AddToolButton(pnTools, "btZoomWidth", acZoomWidth, right_group, Qt::ToolButtonIconOnly);
    btZoomPage =
        AddToolButton(pnTools, "btZoomPage", acZoomPage, right_group, Qt::ToolButtonIconOnly);
}

void TfrmMain::CreateStatusBar() {
    Statusbar = new ElidedLabel;
    Statusbar->setObjectName(QStringLiteral("Statusbar"));
    Statusbar->setFont(ArialFont(13, true));
    statusBar()->addWidget(Statusbar, 1);
    lbPupil = new QLabel;
    lbPupil->setObjectName(QStringLiteral("lbPupil"));
    lbPage = new QLabel;
    lbPage->setObjectName(QStringLiteral("lbPage"));
    lbZoom = new QLabel;
    lbZoom->setObjectName(QStringLiteral("lbZoom"));
    for (QLabel* label : {lbPupil, lbPage, lbZoom}) {
        label->setTextFormat(Qt::PlainText);
        statusBar()->addPermanentWidget(label);
    }
    statusBar()->setFixedHeight(25);
    statusBar()->setSizeGripEnabled(true);
}

void TfrmMain::PlaceRightGroup() {
    const int width = pnTools->contentsRect().width();
    btZoomPage->move(width - btZoomPage->width() - 10, 14);
    btZoomWidth->move(btZoomPage->x() - btZoomWidth->width() - 2, 14);
    btZoom100->move(btZoomWidth->x() - btZoom100->width() - 2, 14);
    btShowFelder->move(btZoom100->x() - btShowFelder->width() - 2, 14);
    btZoomIn->move(btShowFelder->x() - btZoomIn->width() - 8, 14);
    btZoomOut->move(btZoomIn->x() - btZoomOut->width() - 2, 14);
    // The field label ends before the first button of the group, shortened when it must.
    const int group_left = btZoomOut->isVisible() ? btZoomOut->x() : width;
    lbDatenfeld->resize(std::max(0, group_left - lbDatenfeld->x() - 6), lbDatenfeld->height());
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    pnTools->resize(centralWidget()->width(), pnTools->height());
    PlaceRightGroup();
}

void TfrmMain::ShowStartState() {
    wpt1->Clear();
    lbName->clear();
    lbDatenfeld->SetText({});
    setWindowTitle(KVProg().ProductName);
    Statusbar->SetText(QString::fromUtf8(kStartStatus));
    class_panels_->FileClosed();
    UpdateActions();
}

void TfrmMain::UpdateActions() {
    const bool open = session_.IsOpen();
    acPrint->setEnabled(open);
    mnuExport->setEnabled(open);
    mnuExportNotendateiXML->setEnabled(open);
    // The whole-class commands once the class has been read.
    const bool class_read = open && !class_panels_->Overview().rows.empty();
    acPrintAll->setEnabled(class_read);
    acPdfAll->setEnabled(class_read);
    acPrior->setEnabled(open && session_.PriorButtonVisible());
    acNext->setEnabled(open && session_.NextButtonVisible());
    acFirst->setEnabled(open);
    acLast->setEnabled(open);
    acShowFelder->setEnabled(open);
    acShowFelder->setChecked(wpt1->MarkersShown());
    for (QAction* zoom : {acZoom100, acZoomWidth, acZoomPage, acZoomIn, acZoomOut})
        zoom->setEnabled(open);

    // The controls of a shown report are hidden, not only disabled, while no file is open.
    btPrint->setVisible(open);
    btPrior->setVisible(acPrior->isEnabled());
    btNext->setVisible(acNext->isEnabled());
    for (QWidget* control : std::initializer_list<QWidget*>{
             lbName, wpt1, btZoomOut, btZoomIn, btShowFelder, btZoom100, btZoomWidth, btZoomPage})
        control->setVisible(open);
    PlaceRightGroup();
    UpdateViewStatus();
}

void TfrmMain::UpdateViewStatus() {
    const bool open = session_.IsOpen();
    if (!open) {
        for (QLabel* label : {lbPupil, lbPage, lbZoom})
            label->clear();
        return;
    }
    const TKVSchueler& pupil = session_.Schueler();
    lbPupil->setText(
        QString::fromStdString(Cp1252ToUtf8(pupil.Vorname + " " + pupil.Name)).trimmed());
    lbPage->setText(QStringLiteral("Seite %1 von %2")
                        .arg(wpt1->CurrentPage() + 1)
                        .arg(std::max(1, wpt1->PageCount())));
    lbZoom->setText(QStringLiteral("%1 %").arg(std::lround(wpt1->Scale() * 100)));
}

void TfrmMain::UpdateRecentMenu() {
    // An entry may be the one being triggered: it goes once its signal has returned.
    for (QAction* entry : mnuRecent->actions()) {
        mnuRecent->removeAction(entry);
        entry->deleteLater();
    }
    for (const QString& path : recent_->Files()) {
        QAction* entry = mnuRecent->addAction(QFileInfo(path).fileName(), this,
                                              [this, path] { OpenChosenFile(path); });
        entry->setToolTip(path);
        entry->setStatusTip(path);
    }
    mnuRecent->setEnabled(!mnuRecent->isEmpty());
}

template <typename Command>
void TfrmMain::RunCommand(Command&& command) {
    try {
        command();
    } catch (const std::exception& error) {
        KVProg().CloseWaitNotice();
        ShowError(this, UserErrorText(error));
    }
}

void TfrmMain::btOpenClick() {
    QFileDialog dialog(this, QStringLiteral("Zeugnisdatei öffnen"));
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.setNameFilter(QStringLiteral("Zeugnisdatei (*.qb6 *.qb5)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(recent_->OpenFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OpenChosenFile(dialog.selectedFiles().constFirst());
}

void TfrmMain::OpenChosenFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (recent_->Files().contains(path)) {
            recent_->Remove(path);
            UpdateRecentMenu();
            ShowMessage(this, QStringLiteral("Die Zeugnisdatei \"%1\" wurde nicht gefunden.")
                                  .arg(QDir::toNativeSeparators(path)));
        }
        return;
    }
    RunCommand([this] { session_.Close(); });
    BusyCursor busy;
    acOpen->setEnabled(false);
    OpenReportFile(path);
    acOpen->setEnabled(true);
}

void TfrmMain::OpenCommandLineFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        ShowMessage(this, QStringLiteral("Die Zeugnisdatei \"%1\" wurde nicht gefunden.")
                              .arg(QDir::toNativeSeparators(path)));
        return;
    }
    OpenChosenFile(path);
}

void TfrmMain::OpenReportFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) return;
    // Nothing of the previous file stays on screen under the new file's caption.
    ShowStartState();
    file_name_ = file.fileName();
    password_table_.clear();
    password_wrong_ = false;
    setWindowTitle(QStringLiteral("QB6 Viewer - [") + file.fileName() + QStringLiteral("]"));
    recent_->SetOpenFolder(file.absolutePath());
    archive::OpenResult result;
    try {
        BusyCursor busy;
        KVProg().ShowWaitNotice(QString());
        result = session_.Open(QFile::encodeName(file.absoluteFilePath()).toStdString());
        KVProg().CloseWaitNotice();
    } catch (const tables::EngineError& error) {
        KVProg().CloseWaitNotice();
        ShowStartState();
        if (error.Code() == tables::kPasswordRequired) {
            ShowMessage(this, PasswordCancelledText(password_wrong_) + QStringLiteral("\n\n") +
                                  QString::fromStdString(error.what()));
        } else {
            ShowError(this, UserErrorText(error));
        }
        return;
    } catch (const std::exception& error) {
        KVProg().CloseWaitNotice();
        ShowStartState();
        ShowError(this, UserErrorText(error));
        return;
    }
    if (!result.Opened()) {
        if (result.status == archive::OpenStatus::kFileMissing) return;
        ShowStartState();
        ShowMessage(this, QString::fromStdString(result.message));
        return;
    }
    recent_->Add(file.absoluteFilePath());
    UpdateRecentMenu();
    class_panels_->FileOpened();
    UpdateActions();
    if (session_.Kind() == archive::ReportKind::QB5) {
        ShowTaskDialog(this, QStringLiteral("QB6 Viewer"), QStringLiteral("Hinweis QB5-Datei"),
                       QString::fromUtf8(kQb5Notice), TaskIcon::Information);
    }
}

bool TfrmMain::AskPassword(tables::Session& session, const std::string& table) {
    // The prompt must not sit behind the wait notice, which stays on top.
    KVProg().CloseWaitNotice();
    // Asked again for the same table, the password given last did not fit.
    password_wrong_ = password_table_ == table;
    password_table_ = table;
    return PasswordDialog::Ask(this, session,
                               {file_name_, QString::fromStdString(table), password_wrong_});
}

void TfrmMain::ReportShown(const ReportSession& session) {
    lbName->setText(QString::fromStdString(session.PositionText()));
    lbName->adjustSize();
    Statusbar->SetText(QString::fromStdString(session.StatusText()));
    if (session.HasDocument()) {
        wpt1->LoadDocument(session.Document(), work_folder_);
    } else {
        wpt1->Clear();
    }
    UpdateActions();
    class_panels_->ReportShown(session);
}

void TfrmMain::DocumentLoadFailed(const std::string& message, const std::string&) {
    KVProg().CloseWaitNotice();
    ShowMessage(this, MessageText(message));
}

void TfrmMain::btNextClick() {
    RunCommand([this] {
        BusyCursor busy;
        session_.ShowNext();
    });
    UpdateActions();
}

void TfrmMain::btPriorClick() {
    RunCommand([this] {
        BusyCursor busy;
        session_.ShowPrior();
    });
    UpdateActions();
}

void TfrmMain::ShowFirstReport() {
    RunCommand([this] {
        BusyCursor busy;
        session_.ShowFirst();
    });
    UpdateActions();
}

void TfrmMain::ShowLastReport() {
    RunCommand([this] {
        BusyCursor busy;
        session_.ShowLast();
    });
    UpdateActions();
}

void TfrmMain::Zoom(render::ZoomMode mode, double percent) {
    if (!wpt1->isVisible()) return;
    wpt1->SetZoom(mode, percent);
}

void TfrmMain::ZoomStep(int direction) {
    if (!wpt1->isVisible()) return;
    const double percent = std::round(wpt1->Scale() * 100 / kZoomStep) * kZoomStep;
    wpt1->SetZoom(render::ZoomMode::kPercent, percent + direction * kZoomStep);
}

void TfrmMain::btShowFelderClick() {
    wpt1->SetMarkersShown(!wpt1->MarkersShown());
    UpdateActions();
}

void TfrmMain::btPrintClick() {
    if (!wpt1->isVisible()) return;
    RunCommand([this] {
        wpt1->MergeFields(PrintMergeCallback());
        UpdateActions();  // the merge hid the markers
        const int pages = std::max(1, wpt1->PageCount());
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QString::fromUtf8(render::kPrintTitle));
        printer.setFromTo(1, pages);
        printer.setPrintRange(QPrinter::AllPages);
        printer.setCopyCount(1);
        printer.setCollateCopies(true);
        printer.setOutputFileName(QDir(recent_->SaveFolder()).filePath(PdfFileName(session_)));
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("dlgPrint"));
        dialog.setMinMax(1, pages);
        if (dialog.exec() != QDialog::Accepted) return;
        if (!printer.outputFileName().isEmpty()) {
            recent_->SetSaveFolder(QFileInfo(printer.outputFileName()).absolutePath());
        }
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
    dialog.setDirectory(recent_->SaveFolder());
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
    UpdateActions();
    if (!saved) return;
    const QString folder = QFileInfo(path).absolutePath();
    recent_->SetSaveFolder(folder);
    const bool open_folder = ShowTaskDialog(
        this, KVProg().ProductName, QStringLiteral("Notendatei gespeichert"),
        QStringLiteral("Eine Notendatei im XML-Format (*.xml) mit allen Zeugnisdaten der "
                       "ausgewählten Klasse wurde gespeichert.<br><br>") +
            QFileInfo(path).fileName().toHtmlEscaped() +
            QStringLiteral("<br><br>Diese Datei können Sie mit den Programmen<br><br>"
                           "<b>&nbsp;&nbsp;- KVS Notenwerk Fachlehrer</b><br>"
                           "<b>&nbsp;&nbsp;- KVS Notenwerk light</b><br>"
                           "<b>&nbsp;&nbsp;- KVS Notenwerk 6</b><br><br>"
                           "bearbeiten oder einlesen."),
        TaskIcon::Information, QStringLiteral("Ordner öffnen"));
    if (open_folder) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == wpt1 || watched == this) && event->type() == QEvent::KeyPress) {
        // Page Up / Page Down move between reports and still reach the view.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageDown && acNext->isEnabled()) btNextClick();
        if (key == Qt::Key_PageUp && acPrior->isEnabled()) btPriorClick();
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
