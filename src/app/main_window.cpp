/*
 * Builds the main window around one ReportSession and turns menus, keys, buttons and dropped files
 * into calls on it. A file goes through OpenChosenFile and OpenReportFile to session_.Open; the
 * session answers its observer, this window, through ReportShown, which fills the page view, the
 * labels and the panels. UpdateActions derives what is enabled and visible from the state of the
 * session, the page view and the panels, and has to run after a change to them. Many commands run
 * inside RunCommand, which turns an exception into a message before it can reach Qt's event loop.
 */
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
#include <QProgressDialog>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "app/accessible_texts.h"
#include "app/class_overview.h"
#include "app/class_panels.h"
#include "app/elided_label.h"
#include "app/error_text.h"
#include "app/grade_overview_window.h"
#include "app/keyboard_order.h"
#include "app/page_view.h"
#include "app/password_dialog.h"
#include "app/program.h"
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

// Like the other texts here with umlauts, UTF-8 bytes that are read with QString::fromUtf8.
constexpr char kStartStatus[] = " Bitte auf \"Öffnen\" klicken, um eine Zeugnisdatei auszuwählen.";

constexpr char kNoReportsStatus[] = " Die Zeugnisdatei enthält keine Zeugnisse.";

// HTML for ShowTaskDialog, hence "&gt;" for the ">" in the menu path.
constexpr char kQb5Notice[] =
    "Der QB6 Viewer wurde für Zeugnisdateien vom Typ QB6 (KVS Notenwerk 6) entwickelt.<br><br>"
    "Alte QB5-Dateien (KVS Notenwerk 5) lassen sich ebenfalls einlesen, es kann jedoch zu "
    "Darstellungsfehlern oder fehlenden Datenfeldern am Bildschirm kommen.<br><br><br>"
    "Über \"Datei&gt;Zeugnisdaten exportieren...\" können Sie die QB5-Zeugnisdaten in eine "
    "Notendatei im XML-Format speichern, die sich in den neueren Zeugnisprogrammen einlesen "
    "lässt.";

// Where the window's size and state and the panels' arrangement are kept between starts.
constexpr char kGeometrySetting[] = "Fenster/Geometrie";
// Both keys are read in RestoreLayout and written in SaveLayout; a changed name loses the
// arrangement users have stored.
constexpr char kLayoutSetting[] = "Fenster/Anordnung";

// The zoom steps of "Vergrößern" and "Verkleinern", in percent.
constexpr double kZoomStep = 10;

// Sizes in pixels, since the tool panel is laid out in pixels: lbName's 21-pixel font has to fit
// its height of 22.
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
    // `parent` owns the action. With an empty button_text or hint, Qt derives the button's text
    // and tooltip from `text`; a null icon name leaves the action without one.
    auto* action = new QAction(text, parent);
    action->setObjectName(QLatin1String(name));
    action->setIconText(button_text);
    action->setToolTip(hint);
    if (icon != nullptr) action->setIcon(ToolIcon(icon));
    return action;
}

QToolButton* AddToolButton(QWidget* parent, const char* name, QAction* action, QSize size,
                           Qt::ToolButtonStyle style) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    // The button follows its default action's icon, text, tooltip, enabled and checked state, so
    // UpdateActions sets the last two on the action alone.
    button->setDefaultAction(action);
    button->setToolButtonStyle(style);
    button->setAutoRaise(true);
    // A mouse click leaves the focus where it was, so Page Up and Page Down still go to the page
    // after a button was used.
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(size);
    return button;
}

// A hidden control keeps its room, so that its neighbours stay in place.
void KeepRoomWhenHidden(QWidget* widget) {
    // sizePolicy() returns a copy, which takes effect once it is set again.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// A message of the lower layers, whose lines end in CR LF, as Qt shows it.
QString MessageText(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Lets the initialiser of session_ pass the folder that work_folder_ has settled on, whether given
// or made for this process.
ReportSessionOptions WithWorkFolder(ReportSessionOptions options, const std::string& folder) {
    options.work_folder = folder;
    return options;
}

// "Zeugnis <Klasse> <Vorname> <Name>.pdf" for the shown report, made safe as a file name.
QString PdfFileName(const ReportSession& session) {
    // The record's texts are Windows-1252 and are converted before SafeFileName sees them.
    // simplified() closes the gap of an empty part: with no Vorname, two blanks would otherwise
    // stand between Klasse and Name.
    const PupilRecord& pupil = session.Schueler();
    const std::string name = SafeFileName(Cp1252ToUtf8("Zeugnis " + session.Zeugnis().Klasse + " " +
                                                       pupil.Vorname + " " + pupil.Name));
    return QString::fromStdString(name).simplified() + QStringLiteral(".pdf");
}

}  // namespace

// work_folder_ has to be declared before session_ in the class: members are initialised in that
// order, and session_ reads the folder and moves `options`, which work_folder_ still reads.
MainWindow::MainWindow(ReportSessionOptions options)
    : work_folder_(options.work_folder ? *options.work_folder
                                       : files::WorkFolder::ForThisProcess().Path()),
      session_(WithWorkFolder(std::move(options), work_folder_)),
      recent_(new RecentFiles) {
    setObjectName(QStringLiteral("frmMain"));
    TheProgram().SetWindow(this);
    setWindowTitle(TheProgram().ProductName);
    setFont(ArialFont(12));
    setMinimumSize(600, 400);
    // Not larger than the screen, which at 200 % scale may be smaller than the usual size.
    resize(QSize(900, 700).boundedTo(screen()->availableGeometry().size()));
    setAcceptDrops(true);

    page_view_ = new PageView;
    page_view_->setObjectName(QStringLiteral("wpt1"));
    page_view_->installEventFilter(this);
    // The order matters: the panels take the page view, CreateActions connects to the panels,
    // CreateMenus asks them for their switches, and the menus and the tool panel use the finished
    // actions.
    class_panels_ = new ClassPanels(this, session_, page_view_);
    CreateActions();
    CreateMenus();
    CreateToolPanel();
    CreateStatusBar();
    // An empty name means the mouse is over no field and clears the label.
    connect(page_view_, &PageView::MouseOverField, this, [this](const QString& name) {
        field_label_->SetText(name.isEmpty() ? QString()
                                             : QStringLiteral("Maus über Datenfeld  ") + name);
    });
    connect(page_view_, &PageView::ViewChanged, this, [this] { UpdateViewStatus(); });

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page_view_, 1);
    layout->addStretch(0);
    setCentralWidget(central);

    session_.AddObserver(this);
    session_.TableSession().SetPasswordRequest(
        [this](tables::Session& session, const std::string& table) {
            return AskPassword(session, table);
        });
    // With the filter on the page view above, Page Up and Page Down work whether the page or the
    // window itself gets the key.
    installEventFilter(this);
    // Comes after the tool bar and the panels exist, since restoreState finds them by object name.
    // DescribeForScreenReaders and ChainTabStops also come last, so that they meet the finished
    // controls.
    RestoreLayout();
    ShowStartState();
    DescribeForScreenReaders(this);
    ChainTabStops(this);
}

void MainWindow::RestoreLayout() {
    QSettings settings;
    // On a first start the settings are empty, restoreGeometry changes nothing and the size from
    // the constructor stays.
    restoreGeometry(settings.value(QLatin1String(kGeometrySetting)).toByteArray());
    // restoreState fails on missing data as well as on data it cannot read, and the panels then
    // get their default sizes.
    if (!restoreState(settings.value(QLatin1String(kLayoutSetting)).toByteArray()))
        class_panels_->SetDefaultSizes();
    class_panels_->ShowPanelsAsChosen();
}

void MainWindow::SaveLayout() {
    QSettings settings;
    settings.setValue(QLatin1String(kGeometrySetting), saveGeometry());
    settings.setValue(QLatin1String(kLayoutSetting), saveState());
}

MainWindow::~MainWindow() {
    // The session would otherwise keep a pointer to a window that is being destroyed. recent_ is a
    // plain pointer owned by this window.
    session_.RemoveObserver(this);
    delete recent_;
}

// Each command is one QAction, shared by menu, tool button and key, so its state is set in one
// place. class_panels_ must exist already, since some commands connect straight to it.
void MainWindow::CreateActions() {
    open_action_ =
        NewAction(this, "acOpen", QStringLiteral("Zeugnisdatei &öffnen..."),
                  QStringLiteral("Öffnen"), QStringLiteral("Zeugnisdatei öffnen"), "document-open");
    open_action_->setShortcut(QKeySequence::Open);
    connect(open_action_, &QAction::triggered, this, [this] { ChooseAndOpenFile(); });

    print_action_ =
        NewAction(this, "acPrint", QStringLiteral("Zeugnis &drucken..."), QStringLiteral("Drucken"),
                  QStringLiteral("Zeugnis drucken"), "document-print");
    print_action_->setShortcut(QKeySequence::Print);
    connect(print_action_, &QAction::triggered, this, [this] { PrintReport(); });

    print_all_action_ = NewAction(this, "acPrintAll", QStringLiteral("&Alle Zeugnisse drucken..."),
                                  {}, {}, nullptr);
    connect(print_all_action_, &QAction::triggered, class_panels_, &ClassPanels::PrintAllReports);
    pdf_all_action_ =
        NewAction(this, "acPdfAll", QStringLiteral("Alle Zeugnisse als &PDF..."), {}, {}, nullptr);
    connect(pdf_all_action_, &QAction::triggered, class_panels_, &ClassPanels::SaveAllReportsAsPdf);

    export_grade_file_action_ =
        NewAction(this, "mnuExportNotendateiXML",
                  QStringLiteral("Notendatei (*.xml) &speichern..."), {}, {}, nullptr);
    connect(export_grade_file_action_, &QAction::triggered, this,
            [this] { ChooseAndExportGradeFile(); });

    quit_action_ = NewAction(this, "acProgEnd", QStringLiteral("&Beenden"), {}, {}, nullptr);
    quit_action_->setShortcut(QKeySequence::Quit);
    // Goes through close(), so that closeEvent saves the layout and closes the session.
    connect(quit_action_, &QAction::triggered, this, &QWidget::close);

    help_action_ = NewAction(this, "mnuHelpIndex", QStringLiteral("&Hilfe"), {}, {}, nullptr);
    help_action_->setShortcut(QKeySequence(Qt::Key_F1));
    // F1 works in the application's other windows too; the remaining keys keep Qt's default and
    // work in this window.
    help_action_->setShortcutContext(Qt::ApplicationShortcut);
    connect(help_action_, &QAction::triggered, this, [this] { ShowHelp(); });
    desktop_icon_action_ = NewAction(
        this, "mnuDektopIcon", QStringLiteral("&Programmsymbol auf Desktop"), {}, {}, nullptr);
    connect(desktop_icon_action_, &QAction::triggered, this, [this] { CreateDesktopIcon(); });
    info_action_ = NewAction(this, "acHelpInfo", QStringLiteral("&Info..."), {}, {}, nullptr);
    connect(info_action_, &QAction::triggered, this, [this] { ShowProgramInfo(); });
    grade_overview_action_ =
        NewAction(this, "acNotenuebersicht", QStringLiteral("&Notenübersicht"), {}, {}, nullptr);
    grade_overview_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    connect(grade_overview_action_, &QAction::triggered, this, [this] { ShowGradeOverview(); });

    // Commands of the tool panel and keys only: they live on the window so that their keys
    // work wherever the focus is.
    prior_action_ = NewAction(this, "acPrior", QStringLiteral("&Vorheriges Zeugnis"), {},
                              QStringLiteral("vorheriges Zeugnis"), "go-previous");
    // No key is set here: a shortcut would take Page Up away from the page view, so eventFilter
    // handles it and Page Down.
    connect(prior_action_, &QAction::triggered, this, [this] { ShowPriorReport(); });
    next_action_ = NewAction(this, "acNext", QStringLiteral("&Nächstes Zeugnis"), {},
                             QStringLiteral("nächstes Zeugnis"), "go-next");
    connect(next_action_, &QAction::triggered, this, [this] { ShowNextReport(); });
    first_action_ = NewAction(this, "acFirst", QStringLiteral("&Erstes Zeugnis"), {}, {}, nullptr);
    first_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    connect(first_action_, &QAction::triggered, this, [this] { ShowFirstReport(); });
    last_action_ = NewAction(this, "acLast", QStringLiteral("&Letztes Zeugnis"), {}, {}, nullptr);
    last_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    connect(last_action_, &QAction::triggered, this, [this] { ShowLastReport(); });

    markers_action_ = NewAction(
        this, "acShowFelder", QStringLiteral("Einfügepunkte der &Datenfelder anzeigen/ausblenden"),
        {}, QStringLiteral("Einfügepunkte der Datenfelder anzeigen/ausblenden"), "view-markers");
    // Qt flips the check mark before triggered is sent; ToggleMarkers goes by the page view
    // instead, and UpdateActions sets the mark to match. setChecked does not send triggered, so
    // this does not loop.
    markers_action_->setCheckable(true);
    markers_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(markers_action_, &QAction::triggered, this, [this] { ToggleMarkers(); });

    zoom_100_action_ =
        NewAction(this, "acZoom100", QStringLiteral("Zoom &100%"), QStringLiteral("100"),
                  QStringLiteral("Zoom 100%"), "zoom-original");
    zoom_100_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(zoom_100_action_, &QAction::triggered, this,
            [this] { Zoom(render::ZoomMode::kPercent, 100); });
    zoom_width_action_ = NewAction(this, "acZoomWidth", QStringLiteral("Zoom Seiten&breite"), {},
                                   QStringLiteral("Zoom Seitenbreite"), "zoom-fit-width");
    zoom_width_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    connect(zoom_width_action_, &QAction::triggered, this,
            [this] { Zoom(render::ZoomMode::kPageWidth); });
    zoom_page_action_ = NewAction(this, "acZoomPage", QStringLiteral("Zoom &ganze Seite"), {},
                                  QStringLiteral("Zoom ganze Seite"), "zoom-fit-best");
    zoom_page_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    connect(zoom_page_action_, &QAction::triggered, this,
            [this] { Zoom(render::ZoomMode::kWholePage); });
    zoom_in_action_ = NewAction(this, "acZoomIn", QStringLiteral("&Vergrößern"), {},
                                QStringLiteral("Vergrößern (Strg++)"), "zoom-in");
    // Ctrl+= serves keyboards on which "+" is typed with Shift on the "=" key.
    zoom_in_action_->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    connect(zoom_in_action_, &QAction::triggered, this, [this] { ZoomStep(1); });
    zoom_out_action_ = NewAction(this, "acZoomOut", QStringLiteral("Ver&kleinern"), {},
                                 QStringLiteral("Verkleinern (Strg+-)"), "zoom-out");
    zoom_out_action_->setShortcut(QKeySequence::ZoomOut);
    connect(zoom_out_action_, &QAction::triggered, this, [this] { ZoomStep(-1); });
    // An action's key works once the action is attached to a widget. prior_action_ and
    // next_action_ are left out because they have no key.
    addActions({first_action_, last_action_, zoom_100_action_, zoom_in_action_, zoom_out_action_,
                zoom_width_action_, zoom_page_action_, markers_action_, grade_overview_action_});
}

void MainWindow::CreateMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    file->addAction(open_action_);
    recent_menu_ = file->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    recent_menu_->setObjectName(QStringLiteral("mnuRecent"));
    file->addAction(print_action_);
    file->addActions({print_all_action_, pdf_all_action_});
    export_menu_ = file->addMenu(QStringLiteral("Zeugnisdaten &exportieren"));
    export_menu_->addAction(export_grade_file_action_);
    file->addSeparator();
    file->addAction(quit_action_);

    QMenu* show = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    show->addAction(grade_overview_action_);
    show->addSeparator();
    for (QAction* panel_switch : class_panels_->PanelSwitches())
        show->addAction(panel_switch);
    show->addSeparator();
    show->addAction(markers_action_);
    show->addSeparator();
    show->addActions({zoom_in_action_, zoom_out_action_, zoom_100_action_, zoom_width_action_,
                      zoom_page_action_});

    QMenu* go = menuBar()->addMenu(QStringLiteral("&Gehe zu"));
    go->addActions({prior_action_, next_action_, first_action_, last_action_});

    // "&": Alt+H opens the menu.
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    help->addAction(help_action_);
    help->addAction(desktop_icon_action_);
    help->addSeparator();
    help->addAction(info_action_);
    UpdateRecentMenu();
}

void MainWindow::CreateToolPanel() {
    tool_panel_ = new QWidget;
    tool_panel_->setObjectName(QStringLiteral("pnTools"));
    tool_panel_->setFixedHeight(52);
    tool_panel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tool_panel_->setAutoFillBackground(true);
    // White in the usual palettes, with the texts on it in the palette's text colour.
    tool_panel_->setBackgroundRole(QPalette::Base);

    open_button_ =
        AddToolButton(tool_panel_, "btOpen", open_action_, {60, 48}, Qt::ToolButtonTextUnderIcon);
    print_button_ =
        AddToolButton(tool_panel_, "btPrint", print_action_, {60, 48}, Qt::ToolButtonTextUnderIcon);
    for (QToolButton* button : {open_button_, print_button_})
        button->setIconSize({24, 24});
    prior_button_ =
        AddToolButton(tool_panel_, "btPrior", prior_action_, {35, 48}, Qt::ToolButtonIconOnly);
    next_button_ =
        AddToolButton(tool_panel_, "btNext", next_action_, {35, 48}, Qt::ToolButtonIconOnly);

    name_label_ = new ElidedLabel(tool_panel_);
    name_label_->setObjectName(QStringLiteral("lbName"));
    name_label_->setFont(ArialFont(21));
    name_label_->ShrinkToFit(14);
    name_label_->setFixedHeight(22);
    field_label_ = new ElidedLabel(tool_panel_);
    field_label_->setObjectName(QStringLiteral("lbDatenfeld"));
    field_label_->setFont(ArialFont(11));
    field_label_->setForegroundRole(QPalette::PlaceholderText);
    field_label_->setFixedHeight(15);

    const QSize right_group(30, 28);
    zoom_out_button_ = AddToolButton(tool_panel_, "btZoomOut", zoom_out_action_, right_group,
                                     Qt::ToolButtonIconOnly);
    zoom_in_button_ = AddToolButton(tool_panel_, "btZoomIn", zoom_in_action_, right_group,
                                    Qt::ToolButtonIconOnly);
    markers_button_ = AddToolButton(tool_panel_, "btShowFelder", markers_action_, right_group,
                                    Qt::ToolButtonIconOnly);
    zoom_100_button_ = AddToolButton(tool_panel_, "btZoom100", zoom_100_action_, right_group,
                                     Qt::ToolButtonTextOnly);
    zoom_width_button_ = AddToolButton(tool_panel_, "btZoomWidth", zoom_width_action_, right_group,
                                       Qt::ToolButtonIconOnly);
    zoom_page_button_ = AddToolButton(tool_panel_, "btZoomPage", zoom_page_action_, right_group,
                                      Qt::ToolButtonIconOnly);
    // These are the controls that UpdateActions hides, without page_view_; open_button_ stays
    // visible and needs no entry.
    for (QWidget* control :
         std::initializer_list<QWidget*>{print_button_, prior_button_, next_button_, name_label_,
                                         zoom_out_button_, zoom_in_button_, markers_button_,
                                         zoom_100_button_, zoom_width_button_, zoom_page_button_})
        KeepRoomWhenHidden(control);

    // At the default size the controls sit where they always did: the buttons from x = 11, the
    // labels at x = 224, the right group at y = 14 and 10 pixels from the right edge. The
    // labels take what width is left and shorten their texts when it is too little.
    auto* row = new QHBoxLayout(tool_panel_);
    // 11 + 60 + 3 + 60 + 6 + 35 + 1 + 35 + 13 = 224: margin, button widths and spacings add up to
    // the x of the labels, so a change to one moves what follows it.
    row->setContentsMargins(11, 1, 10, 0);
    row->setSpacing(0);
    row->addWidget(open_button_, 0, Qt::AlignTop);
    row->addSpacing(3);
    row->addWidget(print_button_, 0, Qt::AlignTop);
    row->addSpacing(6);
    row->addWidget(prior_button_, 0, Qt::AlignTop);
    row->addSpacing(1);
    row->addWidget(next_button_, 0, Qt::AlignTop);
    row->addSpacing(13);
    auto* labels = new QVBoxLayout;
    labels->setContentsMargins(0, 13, 0, 0);
    labels->setSpacing(0);
    labels->addWidget(name_label_);
    labels->addWidget(field_label_);
    labels->addStretch(1);
    // The one entry of the row with a stretch, so the labels absorb a change in the window's
    // width.
    row->addLayout(labels, 1);
    row->addSpacing(6);
    auto* group = new QHBoxLayout;
    // 13 here and the row's top margin of 1 give y = 14.
    group->setContentsMargins(0, 13, 0, 0);
    group->setSpacing(0);
    for (QToolButton* button : {zoom_out_button_, zoom_in_button_, markers_button_,
                                zoom_100_button_, zoom_width_button_, zoom_page_button_}) {
        // No gap before the first button; 8 pixels set the zoom pair apart from the markers
        // button, 2 separate the rest. Six buttons of 30 with 8 + 4 × 2 make the group 196 wide.
        if (!group->isEmpty()) group->addSpacing(button == markers_button_ ? 8 : 2);
        group->addWidget(button, 0, Qt::AlignTop);
    }
    row->addLayout(group);

    // In a fixed tool bar the panel spans the window above the side panels, which then take
    // their room from the page, not from the tool panel.
    tool_bar_ = new QToolBar(QStringLiteral("Werkzeuge"), this);
    // saveState and restoreState know the bar by this name.
    tool_bar_->setObjectName(QStringLiteral("tbTools"));
    tool_bar_->setMovable(false);
    tool_bar_->setFloatable(false);
    tool_bar_->setContextMenuPolicy(Qt::PreventContextMenu);
    // Takes the bar out of the menu that Qt offers for showing and hiding bars, so that it cannot
    // be switched off there.
    tool_bar_->toggleViewAction()->setVisible(false);
    tool_bar_->setStyleSheet(
        QStringLiteral("QToolBar { border: 0px; padding: 0px; spacing: 0px; }"));
    tool_bar_->layout()->setContentsMargins(0, 0, 0, 0);
    tool_bar_->addWidget(tool_panel_);
    addToolBar(Qt::TopToolBarArea, tool_bar_);
}

void MainWindow::CreateStatusBar() {
    status_label_ = new ElidedLabel;
    status_label_->setObjectName(QStringLiteral("Statusbar"));
    status_label_->setFont(ArialFont(13, true));
    // The text takes the spare width on the left; the permanent labels stay at the right, where
    // temporary messages do not cover them.
    statusBar()->addWidget(status_label_, 1);
    pupil_label_ = new QLabel;
    pupil_label_->setObjectName(QStringLiteral("lbPupil"));
    page_label_ = new QLabel;
    page_label_->setObjectName(QStringLiteral("lbPage"));
    zoom_label_ = new QLabel;
    zoom_label_->setObjectName(QStringLiteral("lbZoom"));
    for (QLabel* label : {pupil_label_, page_label_, zoom_label_}) {
        // Names from the file are shown as they are, even with "<" in them.
        label->setTextFormat(Qt::PlainText);
        statusBar()->addPermanentWidget(label);
    }
    statusBar()->setFixedHeight(25);
    statusBar()->setSizeGripEnabled(true);
}

// Runs at the start, before a file is opened and after one has failed to open. It clears the views
// and does not touch session_. UpdateActions comes last since it reads what was cleared before it.
void MainWindow::ShowStartState() {
    page_view_->Clear();
    page_view_->SetReportTitle({});
    name_label_->SetText({});
    field_label_->SetText({});
    setWindowTitle(TheProgram().ProductName);
    status_label_->SetText(QString::fromUtf8(kStartStatus));
    class_panels_->FileClosed();
    // Null until ShowGradeOverview has made the window.
    if (grade_overview_) grade_overview_->Clear();
    UpdateActions();
}

void MainWindow::UpdateActions() {
    const bool open = session_.IsOpen();
    // A file without reports is open, but has nothing to show, print or export.
    const bool has_reports = open && session_.RecordCount() > 0;
    print_action_->setEnabled(has_reports);
    export_menu_->setEnabled(has_reports);
    export_grade_file_action_->setEnabled(has_reports);
    // The whole-class commands once the class has been read.
    const bool class_read = open && !class_panels_->Overview().rows.empty();
    print_all_action_->setEnabled(class_read);
    // Not tied to class_read: ShowGradeOverview reads the class itself.
    grade_overview_action_->setEnabled(has_reports);
    pdf_all_action_->setEnabled(class_read);
    prior_action_->setEnabled(has_reports && session_.CanStepBack());
    next_action_->setEnabled(has_reports && session_.CanStepForward());
    first_action_->setEnabled(has_reports);
    last_action_->setEnabled(has_reports);
    markers_action_->setEnabled(has_reports);
    markers_action_->setChecked(page_view_->MarkersShown());
    for (QAction* zoom : {zoom_100_action_, zoom_width_action_, zoom_page_action_, zoom_in_action_,
                          zoom_out_action_})
        zoom->setEnabled(has_reports);

    // The controls of a shown report are hidden, not only disabled, while no report is shown.
    print_button_->setVisible(has_reports);
    // Follows the action, so the button disappears when there is no report to step back to, while
    // KeepRoomWhenHidden holds its place.
    prior_button_->setVisible(prior_action_->isEnabled());
    next_button_->setVisible(next_action_->isEnabled());
    // Also shown for an open file without reports, where ReportShown puts the session's position
    // text.
    name_label_->setVisible(open);
    // Zoom and PrintReport rely on this: a visible page view means for them that there is a
    // report.
    for (QWidget* control : std::initializer_list<QWidget*>{
             page_view_, zoom_out_button_, zoom_in_button_, markers_button_, zoom_100_button_,
             zoom_width_button_, zoom_page_button_})
        control->setVisible(has_reports);
    UpdateViewStatus();
}

void MainWindow::UpdateViewStatus() {
    // Without a record there is no pupil to ask Schueler() for.
    if (!session_.IsOpen() || session_.RecordCount() == 0) {
        for (QLabel* label : {pupil_label_, page_label_, zoom_label_})
            label->clear();
        return;
    }
    const PupilRecord& pupil = session_.Schueler();
    pupil_label_->setText(
        QString::fromStdString(Cp1252ToUtf8(pupil.Vorname + " " + pupil.Name)).trimmed());
    // CurrentPage counts from 0. The lower bound of 1 keeps a view without pages from reading "von
    // 0".
    page_label_->setText(QStringLiteral("Seite %1 von %2")
                             .arg(page_view_->CurrentPage() + 1)
                             .arg(std::max(1, page_view_->PageCount())));
    // A scale of 0.847 shows as "85 %".
    zoom_label_->setText(QStringLiteral("%1 %").arg(std::lround(page_view_->Scale() * 100)));
}

void MainWindow::UpdateRecentMenu() {
    // An entry may be the one being triggered: it goes once its signal has returned.
    for (QAction* entry : recent_menu_->actions()) {
        recent_menu_->removeAction(entry);
        entry->deleteLater();
    }
    for (const QString& path : recent_->Files()) {
        // The lambda keeps its own copy of the path. The menu shows the file name alone; the full
        // path in tooltip and status bar tells files of the same name apart.
        QAction* entry = recent_menu_->addAction(QFileInfo(path).fileName(), this,
                                                 [this, path] { OpenChosenFile(path); });
        entry->setToolTip(path);
        entry->setStatusTip(path);
    }
    recent_menu_->setEnabled(!recent_menu_->isEmpty());
}

// Runs a command and turns an exception into a message. Objects in the command, such as a
// BusyCursor, are gone by then, and the wait notice is closed first since it would cover the
// message. It returns normally after an error, so callers go on to UpdateActions.
template <typename Command>
void MainWindow::RunCommand(Command&& command) {
    try {
        command();
    } catch (const std::exception& error) {
        TheProgram().CloseWaitNotice();
        ShowError(this, UserErrorText(error));
    }
}

void MainWindow::ChooseAndOpenFile() {
    QFileDialog dialog(this, QStringLiteral("Zeugnisdatei öffnen"));
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.setNameFilter(QStringLiteral("Zeugnisdatei (*.qb6 *.qb5)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(recent_->OpenFolder());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    OpenChosenFile(dialog.selectedFiles().constFirst());
}

// The ways of opening meet here: dialog, recent list, command line and drag and drop. A path that
// is no file is passed over quietly unless it is on the recent list; then it is taken off and the
// user is told.
void MainWindow::OpenChosenFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (recent_->Files().contains(path)) {
            recent_->Remove(path);
            // Called from a recent entry, `path` is the copy inside that entry's lambda. The entry
            // is deleted later, so the message below can still use it.
            UpdateRecentMenu();
            ShowMessage(this, QStringLiteral("Die Zeugnisdatei \"%1\" wurde nicht gefunden.")
                                  .arg(QDir::toNativeSeparators(path)));
        }
        return;
    }
    // The previous file is closed before the next is opened; an error in closing is shown and does
    // not stop the opening.
    RunCommand([this] { session_.Close(); });
    BusyCursor busy;
    // Dialogs during the opening run their own event loop, in which a second file could otherwise
    // be chosen. UpdateActions leaves this action alone, so it stays disabled until OpenReportFile
    // returns.
    open_action_->setEnabled(false);
    OpenReportFile(path);
    open_action_->setEnabled(true);
}

void MainWindow::OpenCommandLineFile(const QString& path) {
    // Checked here because OpenChosenFile says nothing about a missing file that is not on the
    // recent list.
    if (!QFileInfo(path).isFile()) {
        ShowMessage(this, QStringLiteral("Die Zeugnisdatei \"%1\" wurde nicht gefunden.")
                              .arg(QDir::toNativeSeparators(path)));
        return;
    }
    OpenChosenFile(path);
}

void MainWindow::OpenReportFile(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile()) return;
    // Nothing of the previous file stays on screen under the new file's caption.
    ShowStartState();
    file_name_ = file.fileName();
    // Forgets the prompts of the previous file; otherwise the first prompt for a table of the same
    // name would count as a wrong password.
    password_table_.clear();
    password_wrong_ = false;
    // Comes after ShowStartState, which resets the title.
    setWindowTitle(QStringLiteral("QB6 Viewer - [") + file.fileName() + QStringLiteral("]"));
    recent_->SetOpenFolder(file.absolutePath());
    archive::OpenResult result;
    try {
        BusyCursor busy;
        TheProgram().ShowWaitNotice(QString());
        result = session_.Open(QFile::encodeName(file.absoluteFilePath()).toStdString());
        TheProgram().CloseWaitNotice();
    } catch (const tables::EngineError& error) {
        TheProgram().CloseWaitNotice();
        ShowStartState();
        // EngineError has its own handler, ahead of the one for std::exception, so that a missing
        // password can be told apart: cancelling the prompt leads to a message, not an error.
        if (error.Code() == tables::kPasswordRequired) {
            ShowMessage(this, PasswordCancelledText(password_wrong_) + QStringLiteral("\n\n") +
                                  QString::fromStdString(error.what()));
        } else {
            ShowError(this, UserErrorText(error));
        }
        return;
    } catch (const std::exception& error) {
        TheProgram().CloseWaitNotice();
        ShowStartState();
        ShowError(this, UserErrorText(error));
        return;
    }
    // Open can also refuse a file without throwing; the outcome is then in the result.
    if (!result.Opened()) {
        if (result.status == archive::OpenStatus::kFileMissing) return;
        ShowStartState();
        ShowMessage(this, QString::fromStdString(result.message));
        return;
    }
    // Files that failed to open have returned above, so the recent list takes in opened ones.
    recent_->Add(file.absoluteFilePath());
    UpdateRecentMenu();
    // The panels come before UpdateActions, which looks at their overview for the whole-class
    // commands.
    class_panels_->FileOpened();
    UpdateActions();
    if (session_.Kind() == archive::ReportKind::QB5) {
        ShowTaskDialog(this, QStringLiteral("QB6 Viewer"), QStringLiteral("Hinweis QB5-Datei"),
                       QString::fromUtf8(kQb5Notice), TaskIcon::Information);
    }
}

bool MainWindow::AskPassword(tables::Session& session, const std::string& table) {
    // The prompt must not sit behind the wait notice, which stays on top.
    TheProgram().CloseWaitNotice();
    // Asked again for the same table, the password given last did not fit.
    password_wrong_ = password_table_ == table;
    // Stored after the comparison. Prompts for tables A, A, B give false, true, false;
    // OpenReportFile uses the last value for its text when the user cancels.
    password_table_ = table;
    return PasswordDialog::Ask(this, session,
                               {file_name_, QString::fromStdString(table), password_wrong_});
}

// Called by the session for the report it now shows, also for a file without reports. The document
// is loaded before UpdateActions, which reads pages, scale and markers from the view and sets
// pupil_label_, from which the title for screen readers is made at the end.
void MainWindow::ReportShown(const ReportSession& session) {
    name_label_->SetText(QString::fromStdString(session.PositionText()));
    status_label_->SetText(session.RecordCount() > 0 ? QString::fromStdString(session.StatusText())
                                                     : QString::fromUtf8(kNoReportsStatus));
    if (session.HasDocument()) {
        page_view_->LoadDocument(session.Document(), work_folder_);
    } else {
        page_view_->Clear();
    }
    UpdateActions();
    class_panels_->ReportShown(session);
    // What a screen reader says when the user steps to this report.
    const QString pupil = pupil_label_->text();
    page_view_->SetReportTitle(
        pupil.isEmpty() ? name_label_->text() : name_label_->text() + QStringLiteral(", ") + pupil);
}

void MainWindow::DocumentLoadFailed(const std::string& message, const std::string&) {
    TheProgram().CloseWaitNotice();
    ShowMessage(this, MessageText(message));
}

// UpdateActions runs outside RunCommand and thus also after a failed step, so that the buttons
// match wherever the session then stands. The three functions below work the same way.
void MainWindow::ShowNextReport() {
    RunCommand([this] {
        BusyCursor busy;
        session_.ShowNext();
    });
    UpdateActions();
}

void MainWindow::ShowPriorReport() {
    RunCommand([this] {
        BusyCursor busy;
        session_.ShowPrior();
    });
    UpdateActions();
}

void MainWindow::ShowFirstReport() {
    RunCommand([this] {
        BusyCursor busy;
        session_.ShowFirst();
    });
    UpdateActions();
}

void MainWindow::ShowLastReport() {
    RunCommand([this] {
        BusyCursor busy;
        session_.ShowLast();
    });
    UpdateActions();
}

// The view is hidden while there is no report, and the command then does nothing. The caller gives
// a percentage for kPercent; page width and whole page are called without it.
void MainWindow::Zoom(render::ZoomMode mode, double percent) {
    if (!page_view_->isVisible()) return;
    page_view_->SetZoom(mode, percent);
}

void MainWindow::ZoomStep(int direction) {
    if (!page_view_->isVisible()) return;
    // Rounds to the nearest step first, then moves one on: 87 % becomes 90, so "Vergrößern" gives
    // 100 and "Verkleinern" 80.
    const double percent = std::round(page_view_->Scale() * 100 / kZoomStep) * kZoomStep;
    page_view_->SetZoom(render::ZoomMode::kPercent, percent + direction * kZoomStep);
}

void MainWindow::ToggleMarkers() {
    page_view_->SetMarkersShown(!page_view_->MarkersShown());
    UpdateActions();
}

void MainWindow::PrintReport() {
    if (!page_view_->isVisible()) return;
    RunCommand([this] {
        // The fields are filled before the pages are counted, since their text can change the page
        // count that presets the dialog.
        page_view_->MergeFields(PrintMergeCallback());
        UpdateActions();  // the merge hid the markers
        const int pages = std::max(1, page_view_->PageCount());
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QString::fromUtf8(render::kPrintTitle));
        printer.setFromTo(1, pages);
        printer.setPrintRange(QPrinter::AllPages);
        printer.setCopyCount(1);
        printer.setCollateCopies(true);
        // Presets the target for printing to a file; the ".pdf" ending selects PDF. If a name is
        // still set after the dialog, the output goes to a file, and its folder is remembered.
        printer.setOutputFileName(QDir(recent_->SaveFolder()).filePath(PdfFileName(session_)));
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("dlgPrint"));
        dialog.setMinMax(1, pages);
        if (dialog.exec() != QDialog::Accepted) return;
        if (!printer.outputFileName().isEmpty()) {
            recent_->SetSaveFolder(QFileInfo(printer.outputFileName()).absolutePath());
        }
        BusyCursor busy;
        // fromPage and toPage count when the user chose a range; every other choice prints the
        // whole report.
        if (printer.printRange() == QPrinter::PageRange) {
            page_view_->Print(printer, printer.fromPage(), printer.toPage());
        } else {
            page_view_->Print(printer);
        }
    });
}

void MainWindow::ShowHelp() {
    RunCommand(
        [] { ShowRtfMessage(QStringLiteral("RFT_HilfeQBViewer"), QStringLiteral(" Hilfe")); });
}

void MainWindow::CreateDesktopIcon() {
    RunCommand([] { TheProgram().CreateDesktopShortcut(); });
}

void MainWindow::ShowProgramInfo() {
    RunCommand([] { TheProgram().ShowInfo(QString()); });
}

void MainWindow::ShowGradeOverview() {
    if (!session_.IsOpen()) return;
    // Made on first use and kept, with this window as its parent, so the connection is made once.
    if (!grade_overview_) {
        grade_overview_ = new GradeOverviewWindow(this);
        connect(grade_overview_, &GradeOverviewWindow::CellPicked, class_panels_,
                &ClassPanels::ShowFinding);
    }
    // A second call shows the finished overview again. After Clear, as on another file, the class
    // is read anew.
    if (!grade_overview_->HasOverview()) {
        // The range of 0 to 1 holds until the first callback gives the real total; the dialog
        // appears if the reading takes longer than about half a second.
        QProgressDialog progress(QStringLiteral("Die Notenübersicht wird erstellt …"),
                                 QStringLiteral("Abbrechen"), 0, 1, this);
        progress.setObjectName(QStringLiteral("dlgOverviewProgress"));
        progress.setWindowTitle(QStringLiteral("Notenübersicht"));
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        check::ClassOverview overview;
        {
            BusyCursor busy;
            overview = ReadGradeOverview(session_, [&](const ReportSession&, int done, int total) {
                progress.setMaximum(total);
                progress.setValue(done);
                // Lets the dialog receive a click on "Abbrechen"; the false then returned asks the
                // reading to stop.
                QApplication::processEvents();
                return !progress.wasCanceled();
            });
        }
        // A cancelled overview is incomplete and is dropped; HasOverview() stays false, so the
        // next call starts again.
        if (progress.wasCanceled()) return;
        grade_overview_->SetOverview(std::move(overview));
    }
    grade_overview_->show();
    // Brings the window forward when it is already open behind others.
    grade_overview_->raise();
    grade_overview_->activateWindow();
}

void MainWindow::ChooseAndExportGradeFile() {
    if (!session_.IsOpen()) return;
    QFileDialog dialog(this, QStringLiteral("Notendatei speichern unter"));
    dialog.setObjectName(QStringLiteral("dlgSave"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Notenwerk Notendatei (*.xml)"));
    dialog.setDefaultSuffix(QStringLiteral("XML"));
    // The dialog accepts the name of an existing file without a question of its own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDirectory(recent_->SaveFolder());
    dialog.selectFile(QString::fromStdString(PresetGradeFileName(session_.Zeugnis())));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    ExportGradeFile(dialog.selectedFiles().constFirst());
}

void MainWindow::ExportGradeFile(const QString& path) {
    if (path.isEmpty() || !session_.IsOpen()) return;
    // Stays false when the export throws and when it returns false; in both cases the success
    // message is skipped.
    bool saved = false;
    try {
        BusyCursor busy;
        // Qualified with qb6::, since the plain name would find this member function.
        saved = qb6::ExportGradeFile(session_, QFile::encodeName(path).toStdString(),
                                     TheProgram().ProductVersion.toStdString());
    } catch (const std::exception& error) {
        TheProgram().CloseWaitNotice();
        // The walk stopped on the report it could not read.
        ShowError(this, ExportFailedText(error, session_.RecNo(), session_.RecordCount()));
    }
    // The export walks through the reports, so the session may stand elsewhere than before.
    UpdateActions();
    if (!saved) return;
    const QString folder = QFileInfo(path).absolutePath();
    recent_->SetSaveFolder(folder);
    const bool open_folder = ShowTaskDialog(
        this, TheProgram().ProductName, QStringLiteral("Notendatei gespeichert"),
        QStringLiteral("Eine Notendatei im XML-Format (*.xml) mit allen Zeugnisdaten der "
                       "ausgewählten Klasse wurde gespeichert.<br><br>") +
            QFileInfo(path).fileName().toHtmlEscaped() +
            QStringLiteral("<br><br>Diese Datei können Sie mit den Programmen<br><br>"
                           "<b>&nbsp;&nbsp;- KVS Notenwerk Fachlehrer</b><br>"
                           "<b>&nbsp;&nbsp;- KVS Notenwerk light</b><br>"
                           "<b>&nbsp;&nbsp;- KVS Notenwerk 6</b><br><br>"
                           "bearbeiten oder einlesen."),
        TaskIcon::Information, QStringLiteral("Ordner öffnen"));
    // The folder is opened on request; if the system has no program for it, openUrl returns false
    // and the user gets the path.
    if (open_folder && !QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        ShowMessage(this, QStringLiteral("Der Ordner \"%1\" kann nicht geöffnet werden: Auf diesem "
                                         "Rechner ist kein Programm dafür eingerichtet. Die "
                                         "Notendatei ist dort gespeichert.")
                              .arg(QDir::toNativeSeparators(folder)));
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == page_view_ || watched == this) && event->type() == QEvent::KeyPress) {
        // Page Up / Page Down move between reports and still reach the view.
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The actions' state keeps the keys from stepping past the first or last report.
        if (key == Qt::Key_PageDown && next_action_->isEnabled()) ShowNextReport();
        if (key == Qt::Key_PageUp && prior_action_->isEnabled()) ShowPriorReport();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // A single local file is accepted whatever its type, since the content is judged on opening.
    // dropEvent tests the same condition again before it acts.
    if (urls.size() == 1 && urls.constFirst().isLocalFile()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile()) return;
    event->acceptProposedAction();
    OpenChosenFile(urls.constFirst().toLocalFile());
}

// The layout is saved while the panels are still as the user left them. An error in closing the
// session is shown, and the window closes all the same.
void MainWindow::closeEvent(QCloseEvent* event) {
    SaveLayout();
    TheProgram().CloseWaitNotice();
    RunCommand([this] { session_.Close(); });
    event->accept();
}

}  // namespace qb6::app
