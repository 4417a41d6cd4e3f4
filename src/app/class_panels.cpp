/*
 * Ties the pupil list and the findings panel to the main window and runs the two commands for the
 * whole class. FileOpened reads the class into overview_, which fills both panels, supplies the
 * rows for the choice dialog and tells the commands whether there is anything to do; FileClosed
 * empties it. A pick in either panel moves the shared session through ShowReport, and ReportShown
 * brings the list's mark in line. Printing and saving ask their questions first, then hand the
 * session and the chosen positions to the functions that write, and report the outcome at the end.
 */
#include "app/class_panels.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <algorithm>
#include <exception>
#include <optional>

#include "app/class_choice_dialog.h"
#include "app/class_print.h"
#include "app/error_text.h"
#include "app/findings_panel.h"
#include "app/page_view.h"
#include "app/pupil_list_panel.h"
#include "app/recent_files.h"
#include "app/task_dialog.h"
#include "base/cp1252.h"
#include "report/pupil_file_name.h"

namespace qb6::app {
namespace {

// Where each panel keeps the setting of its switch, and whether it is shown without one.
constexpr char kSwitchSetting[] = "switchSetting";
constexpr char kShownByDefault[] = "shownByDefault";
// The panels' first sizes: the list shows whole names, the findings leave the page its room.
constexpr int kPupilListWidth = 300;
constexpr int kFindingsHeight = 120;

// A progress dialog that can be cancelled, driven by the class output's progress callback.
class ClassProgressDialog {
  public:
    ClassProgressDialog(QWidget* parent, const QString& label)
        : dialog_(label, QStringLiteral("Abbrechen"), 0, 1, parent) {
        dialog_.setObjectName(QStringLiteral("dlgClassProgress"));
        dialog_.setWindowTitle(QStringLiteral("Zeugnisse"));
        dialog_.setWindowModality(Qt::WindowModal);
        // No waiting time before it appears. Closing and resetting at the maximum are switched
        // off, so that the dialog stays until this object is destroyed; the maximum of 1 holds
        // until the first callback brings the real total.
        dialog_.setMinimumDuration(0);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
    }
    // The callback points to this object, which must therefore outlive the run. With 0 done of 30
    // it shows report 1 of 30, as the call comes before the report is made. Once the user has
    // cancelled it returns false, which ends the walk.
    ClassProgress Callback() {
        return [this](int done, int total) {
            dialog_.setMaximum(total);
            dialog_.setValue(done);
            dialog_.setLabelText(QStringLiteral("Zeugnis %1 von %2 …").arg(done + 1).arg(total));
            // The run keeps the thread busy; handling events here lets the dialog repaint and take
            // the click on its button.
            QApplication::processEvents();
            return !dialog_.wasCanceled();
        };
    }

  private:
    QProgressDialog dialog_;
};

QString SkippedText(const ClassOutput& output) {
    if (output.skipped.empty()) return {};
    QStringList positions;
    for (int position : output.skipped)
        positions << QString::number(position);
    return QStringLiteral("<br><br>Ohne Zeugnisdokument und daher ausgelassen: Zeugnis ") +
           positions.join(QStringLiteral(", ")) + '.';
}

// Asked once before one PDF per pupil is written into a folder that has some of those files
// already. Empty when the user cancels.
std::optional<ExistingPdf> AskAboutExistingPdfs(QWidget* parent, const QString& folder,
                                                const QStringList& found) {
    QMessageBox box(
        QMessageBox::Question, QStringLiteral("QB6 Viewer"),
        (found.size() == 1 ? QStringLiteral("Im Ordner „%1“ gibt es die Datei „%2“ schon.")
                                 .arg(QDir::toNativeSeparators(folder), found.constFirst())
                           : QStringLiteral("Im Ordner „%1“ gibt es %2 dieser PDF-Dateien schon, "
                                            "zum Beispiel „%3“.")
                                 .arg(QDir::toNativeSeparators(folder))
                                 .arg(found.size())
                                 .arg(found.constFirst())) +
            QStringLiteral("\n\nSollen die vorhandenen Dateien ersetzt werden, oder "
                           "sollen die neuen Dateien daneben mit „ (2)“ im Namen "
                           "gespeichert werden?"),
        QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("dlgExistingPdfs"));
    QPushButton* replace = box.addButton(QStringLiteral("&Ersetzen"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(QStringLiteral("&Beide behalten"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    // Enter keeps both files instead of replacing them; Esc or closing the box counts as
    // cancelling.
    box.setDefaultButton(keep);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == replace) return ExistingPdf::kReplace;
    if (box.clickedButton() == keep) return ExistingPdf::kKeepBoth;
    return std::nullopt;
}

}  // namespace

ClassPanels::ClassPanels(QMainWindow* window, ReportSession& session, PageView* view)
    : QObject(window),
      window_(window),
      session_(session),
      view_(view),
      findings_height_(kFindingsHeight) {
    setObjectName(QStringLiteral("classPanels"));
    pupils_ = new PupilListPanel;
    findings_ = new FindingsPanel;
    // The list beside the page starts hidden: at the window's smallest width it would squeeze
    // the tool panel. Ctrl+F or the "Ansicht" menu shows it, and that choice is remembered.
    pupils_dock_ = AddDock("dkPupils", QStringLiteral("Schülerliste"), pupils_,
                           Qt::LeftDockWidgetArea, "Ansicht/Schuelerliste", false);
    findings_dock_ = AddDock("dkFindings", QStringLiteral("Prüfung"), findings_,
                             Qt::BottomDockWidgetArea, "Ansicht/Pruefung", true);
    ShowPanelsAsChosen();

    connect(pupils_, &PupilListPanel::ReportPicked, this, &ClassPanels::ShowReport);
    connect(findings_, &FindingsPanel::FindingPicked, this, &ClassPanels::ShowFinding);

    auto* search = new QShortcut(QKeySequence::Find, window);
    search->setContext(Qt::WindowShortcut);
    connect(search, &QShortcut::activated, this, [this] {
        // Through the panel's switch, so that the list stays shown in the next window too.
        if (pupils_dock_->isHidden()) pupils_dock_->toggleViewAction()->trigger();
        pupils_->FocusSearch();
    });
    FileClosed();
}

// Makes one dock around the panel and ties its switch to a setting. The setting's key and default
// go onto the dock as properties, from which ShowPanelsAsChosen reads them later.
QDockWidget* ClassPanels::AddDock(const char* name, const QString& title, QWidget* panel,
                                  Qt::DockWidgetArea area, const char* setting,
                                  bool shown_by_default) {
    auto* dock = new QDockWidget(title, window_);
    // QMainWindow finds docks by object name when it saves and restores its state, so the name
    // must be unique and stay the same.
    dock->setObjectName(QLatin1String(name));
    dock->setWidget(panel);
    dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    window_->addDockWidget(area, dock);
    const QString key = QLatin1String(setting);
    dock->setProperty(kSwitchSetting, key);
    dock->setProperty(kShownByDefault, shown_by_default);
    // Only the user's switch is remembered, not the hiding that closing the window brings.
    connect(dock->toggleViewAction(), &QAction::triggered, this,
            [key](bool shown) { QSettings().setValue(key, shown); });
    return dock;
}

// setVisible changes the switch's check mark but does not trigger it, so nothing is written back
// to the settings here.
void ClassPanels::ShowPanelsAsChosen() {
    for (QDockWidget* dock : {pupils_dock_, findings_dock_}) {
        dock->setVisible(
            QSettings()
                .value(dock->property(kSwitchSetting).toString(), dock->property(kShownByDefault))
                .toBool());
    }
}

void ClassPanels::SetDefaultSizes() {
    window_->resizeDocks({pupils_dock_}, {kPupilListWidth}, Qt::Horizontal);
    window_->resizeDocks({findings_dock_}, {findings_height_}, Qt::Vertical);
}

// Say the collapsed height is 40. With no findings, a panel of 200 has its 200 stored and shrinks
// to 40; a panel already at 40 stores nothing, or the height to return to would be lost. When
// findings come, a panel at 40 grows back to 200, while one of 150 is taller than collapsed and
// stays as it is.
void ClassPanels::FitFindingsPanel() {
    const int collapsed = findings_dock_->minimumSizeHint().height();
    if (overview_.findings.empty()) {
        if (findings_dock_->height() > collapsed) findings_height_ = findings_dock_->height();
        window_->resizeDocks({findings_dock_}, {collapsed}, Qt::Vertical);
    } else if (findings_dock_->height() <= collapsed) {
        window_->resizeDocks({findings_dock_}, {findings_height_}, Qt::Vertical);
    }
}

std::vector<QAction*> ClassPanels::PanelSwitches() const {
    QAction* pupils = pupils_dock_->toggleViewAction();
    pupils->setText(QStringLiteral("&Schülerliste"));
    QAction* findings = findings_dock_->toggleViewAction();
    findings->setText(QStringLiteral("&Prüfung"));
    return {pupils, findings};
}

// The step is run at once, so it may capture locals by reference. After an error the caller goes
// on, and must check for itself whether the step took effect.
template <typename Step>
void ClassPanels::Run(Step&& step) {
    try {
        step();
    } catch (const std::exception& error) {
        ShowError(window_, UserErrorText(error));
    }
}

// overview_ must be set before FitFindingsPanel, which looks at its findings. The read walks a
// session of its own, so RecNo still gives the report on screen for the list to mark. The busy
// cursor covers the read alone.
void ClassPanels::FileOpened() {
    {
        BusyCursor busy;
        overview_ = ReadClassOverview(session_);
    }
    pupils_->SetOverview(overview_);
    findings_->SetOverview(overview_);
    pupils_->SetCurrent(session_.RecNo());
    FitFindingsPanel();
}

// With no rows left, the print and PDF commands return at once; the findings panel keeps its
// height.
void ClassPanels::FileClosed() {
    overview_ = {};
    pupils_->Clear();
    findings_->Clear();
}

void ClassPanels::ReportShown(const ReportSession& session) {
    pupils_->SetCurrent(session.RecNo());
}

void ClassPanels::ShowReport(int position) {
    Run([&] {
        BusyCursor busy;
        session_.ShowReportAt(position);
    });
}

void ClassPanels::ShowFinding(int position, const QString& field) {
    // A report already shown is not loaded again. ShowReport displays an error rather than passing
    // it on, so the position is compared once more: after a failed move the field could otherwise
    // be marked in the wrong report. A field without @ is not a merge field and is not marked.
    if (position != session_.RecNo()) ShowReport(position);
    if (session_.RecNo() == position && field.contains('@')) view_->MarkField(field);
}

void ClassPanels::PrintAllReports() {
    if (!session_.IsOpen() || overview_.rows.empty()) return;
    ClassChoiceDialog choice(window_, ClassChoiceDialog::Purpose::kPrint, overview_.rows,
                             pupils_->SelectedPositions());
    if (choice.exec() != QDialog::Accepted) return;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Zeugnis"));
    printer.setPrintRange(QPrinter::AllPages);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    QPrintDialog dialog(&printer, window_);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    // The range is chosen in reports, not pages.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) return;

    ClassProgressDialog progress(window_, QStringLiteral("Zeugnisse werden gedruckt …"));
    const ClassOutput output =
        PrintClass(session_, choice.Positions(), printer, progress.Callback());
    if (output.failed)
        ShowError(window_, output.error);
    else if (!output.skipped.empty())
        ShowTaskDialog(window_, QStringLiteral("QB6 Viewer"), QStringLiteral("Zeugnisse gedruckt"),
                       QStringLiteral("%1 Zeugnisse wurden gedruckt.").arg(output.reports.size()) +
                           SkippedText(output),
                       TaskIcon::Information);
}

// Runs in a fixed order: choice of reports, target, question about existing files, writing,
// message. Each of the three questions can end it before a file is written. The target is a folder
// for one PDF per pupil and a file path for the class, and the later steps read it accordingly.
void ClassPanels::SaveAllReportsAsPdf() {
    if (!session_.IsOpen() || overview_.rows.empty()) return;
    ClassChoiceDialog choice(window_, ClassChoiceDialog::Purpose::kPdf, overview_.rows,
                             pupils_->SelectedPositions());
    if (choice.exec() != QDialog::Accepted) return;

    // The class name comes from the report on screen and may hold characters that a file name
    // cannot, so it passes through SafeFileName; „7a“ leads to the proposal „Zeugnisse 7a.pdf“, an
    // empty name to „Zeugnisse.pdf“.
    const QString klasse =
        QString::fromStdString(SafeFileName(Cp1252ToUtf8(session_.Zeugnis().Klasse)));
    // As for a single report's PDF: the folder saved to last.
    const QDir save_folder(RecentFiles().SaveFolder());
    QFileDialog dialog(window_);
    dialog.setObjectName(QStringLiteral("dlgSavePdf"));
    dialog.setDirectory(save_folder);
    if (choice.OneFilePerPupil()) {
        dialog.setWindowTitle(QStringLiteral("Ordner für die PDF-Dateien wählen"));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setWindowTitle(QStringLiteral("Zeugnisse als PDF speichern unter"));
        // In this mode the dialog itself asks before an existing file is replaced; choosing a
        // folder brings no such question, which is why it is asked further down.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("PDF-Datei (*.pdf)"));
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(save_folder.filePath(
            klasse.isEmpty() ? QStringLiteral("Zeugnisse.pdf")
                             : QStringLiteral("Zeugnisse %1.pdf").arg(klasse)));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString target = dialog.selectedFiles().constFirst();
    RecentFiles().SetSaveFolder(choice.OneFilePerPupil() ? target
                                                         : QFileInfo(target).absolutePath());
    ExistingPdf existing = ExistingPdf::kReplace;
    if (choice.OneFilePerPupil()) {
        // Only the files this run may write matter. An empty choice means all, so it lets each
        // row's name through.
        const std::vector<int> chosen = choice.Positions();
        std::vector<QString> names;
        for (const PupilRow& row : overview_.rows) {
            if (chosen.empty() ||
                std::find(chosen.begin(), chosen.end(), row.position) != chosen.end())
                names.push_back(row.pdf_name);
        }
        const QStringList found = PupilPdfsInFolder(target, names);
        if (!found.isEmpty()) {
            const std::optional<ExistingPdf> answer = AskAboutExistingPdfs(window_, target, found);
            if (!answer) return;
            existing = *answer;
        }
    }

    // Declared outside the block, so that the progress dialog is gone before a message opens.
    ClassOutput output;
    {
        ClassProgressDialog progress(window_,
                                     QStringLiteral("Zeugnisse werden als PDF gespeichert …"));
        output = choice.OneFilePerPupil()
                     ? WritePupilPdfs(session_, choice.Positions(), target, progress.Callback(),
                                      existing)
                     : WriteClassPdf(session_, choice.Positions(), target, progress.Callback());
    }
    if (output.failed) {
        ShowError(window_, output.error);
        return;
    }
    // A cancelled class PDF leaves no file. With one file per pupil, those finished before the
    // cancel remain, so that case goes on to the message below: cancelled after 12, it reports 12
    // files under „Abgebrochen“.
    if (output.cancelled && !choice.OneFilePerPupil()) {
        ShowTaskDialog(window_, QStringLiteral("QB6 Viewer"), QStringLiteral("Abgebrochen"),
                       QStringLiteral("Es wurde keine PDF-Datei gespeichert."),
                       TaskIcon::Information);
        return;
    }
    // The message is HTML because of the line breaks from SkippedText, so the path is escaped: a
    // folder name may hold an &.
    const QString written = choice.OneFilePerPupil()
                                ? QStringLiteral("%1 PDF-Dateien wurden im Ordner %2 gespeichert.")
                                      .arg(output.files.size())
                                      .arg(target.toHtmlEscaped())
                                : QStringLiteral("%1 Zeugnisse wurden in der Datei %2 gespeichert.")
                                      .arg(output.reports.size())
                                      .arg(target.toHtmlEscaped());
    ShowTaskDialog(window_, QStringLiteral("QB6 Viewer"),
                   output.cancelled ? QStringLiteral("Abgebrochen")
                                    : QStringLiteral("Zeugnisse als PDF gespeichert"),
                   written + SkippedText(output), TaskIcon::Information);
}

}  // namespace qb6::app
