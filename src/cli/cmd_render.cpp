// qb6 render (the program qb6-render): the pages of report documents as a PDF file or PNG
// pictures, painted as the viewer paints them, or one PDF file per pupil. Takes a report file
// (all reports, or one) or a stored document file.

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>

#include "archive/report_kind.h"
#include "base/cp1252.h"
#include "base/terminal_text.h"
#include "cli/cli_support.h"
#include "cli/input_file.h"
#include "cli/qt_start.h"
#include "cli/render_command.h"
#include "cli/report_file_session.h"
#include "cli/stored_document.h"
#include "render/document_fonts.h"
#include "render/document_pages.h"
#include "render/page_flow.h"
#include "render/page_output.h"
#include "render/report_pages.h"
#include "report/print_merge.h"
#include "report/pupil_file_name.h"

namespace qb6::cli {
namespace {

// The upper limit for --dpi; RunRender sets the lower one at 10.
constexpr int kLargestDpi = 1200;

// "Zeugnis 3 von 30" on stderr while a class is rendered, when stderr is a terminal; gone
// again when the object goes.
class ReportProgress {
  public:
    // Decides once whether anything is shown: not when stderr is redirected, and not for a single
    // report. The session is kept by reference and must outlive this object.
    explicit ReportProgress(const ReportSession& session)
        : session_(session), shown_(isatty(STDERR_FILENO) != 0 && session.RecordCount() > 1) {}
    // Removes the line on each way out of the walk, a failure or an exception included.
    ~ReportProgress() { Clear(); }
    // A copy would wipe the line a second time when it is destroyed.
    ReportProgress(const ReportProgress&) = delete;
    ReportProgress& operator=(const ReportProgress&) = delete;

    void Show() const {
        // "\r" goes back to the start of the line and "\033[K" erases it, so each report
        // overwrites the one before.
        if (shown_)
            std::cerr << "\r\033[KZeugnis " << session_.RecNo() << " von " << session_.RecordCount()
                      << std::flush;
    }

    // Before a message of its own line.
    void Clear() const {
        if (shown_) std::cerr << "\r\033[K" << std::flush;
    }

  private:
    const ReportSession& session_;
    const bool shown_;
};

// What to write and how. PDF and pictures are independent: Pages serves each one that is set, both
// if both are.
struct Output {
    std::optional<std::string> pdf;
    std::optional<std::string> png_folder;
    int dpi = 96;
    bool merged = false;
    bool markers = false;
};

// A stored document, its background picture looked up in `picture_folder`.
std::unique_ptr<render::DocumentPages> StoredDocumentView(doc::Document document,
                                                          const Output& output,
                                                          const std::string& picture_folder) {
    auto view = std::make_unique<render::DocumentPages>();
    view->SetPictureFolder(picture_folder);
    view->SetDocument(std::move(document));
    // The merge pass works on the document set just above, so it has to come after SetDocument.
    if (output.merged) view->RunMergePass(PrintMergeCallback());
    // Field markers are shown only for an unmerged document; --merged wins over --markers.
    view->SetMarkersShown(output.markers && !output.merged);
    return view;
}

// The current report, with --merged as the viewer prints it.
std::unique_ptr<render::DocumentPages> ReportView(const ReportSession& session,
                                                  const Output& output) {
    // The printed pages take no marker setting, so --markers has no effect together with --merged,
    // as for a stored document.
    return output.merged ? render::PrintedReportPages(session)
                         : render::ShownReportPages(session, output.markers);
}

// The requested outputs, fed one laid out document at a time, so that memory stays that of
// one report however large the class.
class Pages {
  public:
    // Keeps a reference, so the Output must outlive this object. The calls go Open, then Add per
    // document, then Finish; after a false the callers stop.
    explicit Pages(const Output& output) : output_(output) {}

    // Creates the picture folder and opens the PDF file before any report is laid out.
    bool Open() {
        // mkpath also makes missing parent folders and succeeds when the folder already exists.
        if (output_.png_folder && !QDir().mkpath(QString::fromStdString(*output_.png_folder))) {
            PrintError("Ordner kann nicht angelegt werden: " + *output_.png_folder);
            return false;
        }
        if (output_.pdf && !pdf_.Open(QString::fromStdString(*output_.pdf))) return PdfFailed();
        return true;
    }

    // Writes one document to each requested output. The prefix goes into the picture names and in
    // front of the messages; when it is empty, the messages stand alone. False means that an
    // output failed and its message has been printed.
    bool Add(const render::DocumentPages& view, const std::string& prefix) {
        // Worked out for each document anew, so a document with very large pages lowers the
        // resolution of its own pictures and not that of the others.
        const int dpi = render::PngDpi(view, output_.dpi);
        if (output_.png_folder && dpi < output_.dpi) {
            PrintError((prefix.empty() ? std::string() : prefix + ": ") + "Die Seiten sind für " +
                       std::to_string(output_.dpi) + " dpi zu groß; die Bilder werden mit " +
                       std::to_string(dpi) + " dpi geschrieben.");
        }
        // A negative result means failure; the message, if there is one, is left in `error`.
        if (output_.png_folder &&
            render::WritePngPages(view, QString::fromStdString(*output_.png_folder),
                                  QString::fromStdString(prefix), dpi, &error) < 0) {
            PrintError(error.empty() ? "Bild kann nicht geschrieben werden: " + *output_.png_folder
                                     : error);
            return false;
        }
        if (output_.pdf && !pdf_.Add(view)) return PdfFailed();
        // A cut-off document is only reported: the pages within the limit are already written and
        // Add still succeeds.
        if (view.PagesCutOff()) {
            PrintError((prefix.empty() ? std::string() : prefix + ": ") +
                       "Das Dokument ist länger als " + std::to_string(render::kMostPages) +
                       " Seiten; nur die ersten " + std::to_string(render::kMostPages) +
                       " werden ausgegeben.");
        }
        // Counted once per document even when it goes to both outputs, so Finish names the same
        // number for each.
        pages_ += view.PageCount();
        return true;
    }

    bool Finish() {
        // The PDF is finished before a line is printed, so a failure here gives the error alone
        // and no page count.
        if (output_.pdf && !pdf_.Finish()) return PdfFailed();
        if (output_.png_folder) Out() << *output_.png_folder << ": " << pages_ << " Seiten\n";
        if (output_.pdf) Out() << *output_.pdf << ": " << pages_ << " Seiten\n";
        return true;
    }

  private:
    // Gives false so that callers can return it directly. Called only where output_.pdf is set,
    // since the fallback message reads its value.
    bool PdfFailed() {
        PrintError(pdf_.Error().empty() ? "PDF-Datei kann nicht geschrieben werden: " + *output_.pdf
                                        : pdf_.Error());
        return false;
    }

    const Output& output_;
    std::string error;
    render::PdfPages pdf_;
    int pages_ = 0;
};

// Reads and decodes the document before Pages is opened, so an unreadable input neither creates
// nor replaces an output.
int RenderStoredDocument(const std::string& path, const Output& output) {
    std::optional<std::string> stored = ReadInputFile(path, kLargestDocumentFile);
    if (!stored) return kExitRefused;
    std::optional<doc::Document> document = LoadStoredDocument(*stored);
    if (!document) return kExitRefused;
    // Pictures of "HG" are looked up beside the document.
    const QFileInfo info(QString::fromStdString(path));
    Pages pages(output);
    // The steps stop at the first failure: the document is moved into its view only once the
    // outputs are open, and Finish runs only after Add has succeeded.
    const bool written = pages.Open() &&
                         pages.Add(*StoredDocumentView(std::move(*document), output,
                                                       info.absolutePath().toStdString()),
                                   info.completeBaseName().toStdString()) &&
                         pages.Finish();
    return written ? kExitOk : kExitRefused;
}

// False after saying so when `only` names no report of the file.
bool ReportExists(const ReportSession& session, std::optional<int> only) {
    // No number means all reports and passes even for an empty table. Otherwise the number counts
    // from 1: with 30 reports, 1 to 30 are accepted.
    if (!only || (*only >= 1 && *only <= session.RecordCount())) return true;
    PrintError("Kein Zeugnis Nummer " + std::to_string(*only) + " (die Datei enthält " +
               std::to_string(session.RecordCount()) + ")");
    return false;
}

// Shows the reports in table order, or only report `only`, and calls `each` for every one that
// has a document; one without is named in a warning. False as soon as `each` gives false.
bool ForEachDocument(ReportSession& session, std::optional<int> only,
                     const std::function<bool()>& each) {
    // Lives as long as the walk, so each return below also removes the progress line.
    const ReportProgress progress(session);
    for (session.CursorFirst(); !session.CursorEof(); session.CursorNext()) {
        // Reports before the wanted one are passed over without being shown: for report 3, records
        // 1 and 2 only move the cursor.
        if (only && session.RecNo() != *only) continue;
        progress.Show();
        session.ShowCurrentReport();
        if (!session.HasDocument()) {
            // The warning would otherwise be appended to the progress text. A report without a
            // document does not end the walk.
            progress.Clear();
            PrintError("Warnung: Zeugnis " + std::to_string(session.RecNo()) +
                       " hat kein Dokument (Formulartyp \"" +
                       PrintableLine(Cp1252ToUtf8(session.FormType())) + "\")");
        } else if (!each()) {
            return false;
        }
        // Record numbers do not repeat, so nothing further can match.
        if (only) break;
    }
    // Also true when not one report had a document; callers that need pages keep count themselves.
    return true;
}

// All reports go through one Pages object and so into a single PDF. The pictures are told apart by
// the prefix: report 3 of "7b.qb6" gets "7b-3".
int RenderReportFile(const std::string& path, std::optional<int> only, const Output& output,
                     const std::vector<std::string>& passwords) {
    ReportFileSession file(passwords);
    if (!file.Open(path)) return kExitRefused;
    ReportSession& session = file.Session();
    // Checked before Pages is opened, so a wrong number leaves no output behind.
    if (!ReportExists(session, only)) return kExitRefused;
    const std::string stem =
        QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
    Pages pages(output);
    if (!pages.Open()) return kExitRefused;
    bool any = false;
    const bool added = ForEachDocument(session, only, [&] {
        // Set before the pages are written: it records that there was a document, while success is
        // told by the return value.
        any = true;
        // Laid out, written and dropped before the next report.
        return pages.Add(*ReportView(session, output),
                         stem + "-" + std::to_string(session.RecNo()));
    });
    if (!added) return kExitRefused;
    // The outputs are open but have received nothing, so they are not finished and the command
    // reports that there are no pages.
    if (!any) {
        PrintError("Keine Zeugnisseiten zum Ausgeben: " + path);
        return kExitRefused;
    }
    return pages.Finish() ? kExitOk : kExitRefused;
}

// One PDF file per pupil in `folder`, each report as printed: after the print merge pass,
// without field markers.
int RenderEachPupil(const std::string& path, std::optional<int> only, const std::string& folder,
                    const std::vector<std::string>& passwords) {
    ReportFileSession file(passwords);
    if (!file.Open(path)) return kExitRefused;
    ReportSession& session = file.Session();
    if (!QDir().mkpath(QString::fromStdString(folder))) {
        PrintError("Ordner kann nicht angelegt werden: " + folder);
        return kExitRefused;
    }
    if (!ReportExists(session, only)) return kExitRefused;
    // One object for all pupils: only its PDF name changes, and no picture folder is set. The name
    // must be set before Pages is made and stay unchanged until Finish.
    Output printed;
    // Kept outside the callback, as the names already given must be remembered from one report to
    // the next.
    std::set<std::string> used;
    int written = 0;
    const bool all_written = ForEachDocument(session, only, [&] {
        const PupilRecord& pupil = session.Schueler();
        // The class written on the report comes first; the one in the pupil's record stands in
        // when that is empty.
        const std::string klasse =
            session.Zeugnis().Klasse.empty() ? pupil.Klasse : session.Zeugnis().Klasse;
        // Two pupils of one name: " (2)", " (3)", … in table order.
        const std::string name =
            UniqueFileName(PupilPdfName(Cp1252ToUtf8(klasse), Cp1252ToUtf8(pupil.Name),
                                        Cp1252ToUtf8(pupil.Vorname), session.RecNo()),
                           used);
        printed.pdf = (std::filesystem::path(folder) / name).string();
        // A new object for each pupil opens and finishes a file of its own, and Finish prints one
        // line per file.
        Pages pages(printed);
        if (!pages.Open() || !pages.Add(*render::PrintedReportPages(session), "") ||
            !pages.Finish()) {
            // Ends the walk at the first failure. The files of the pupils before it stay in the
            // folder.
            return false;
        }
        ++written;
        return true;
    });
    if (!all_written) return kExitRefused;
    // Reached when no selected report had a document; the warnings have named them already.
    if (written == 0) {
        PrintError("Keine Zeugnisseiten zum Ausgeben: " + path);
        return kExitRefused;
    }
    return kExitOk;
}

// The fonts of the documents, each with the installed font that shows it: of one stored
// document, or of the reports of a report file (or of report `only`), each font once.
int ListFonts(const std::string& path, bool report_file, std::optional<int> only,
              const std::vector<std::string>& passwords) {
    // Filled in the order in which the fonts first appear, which is also the order of the output.
    std::vector<render::FontChoice> choices;
    const auto add = [&](const doc::Document& document) {
        for (render::FontChoice& choice : render::DocumentFontChoices(document)) {
            // Name and family must both match for a font to count as known. The same name with
            // another family gets a line of its own.
            const bool known = std::any_of(choices.begin(), choices.end(), [&](const auto& c) {
                return c.name == choice.name && c.family == choice.family;
            });
            if (!known) choices.push_back(std::move(choice));
        }
    };
    if (report_file) {
        ReportFileSession file(passwords);
        if (!file.Open(path)) return kExitRefused;
        ReportSession& session = file.Session();
        if (!ReportExists(session, only)) return kExitRefused;
        if (!ForEachDocument(session, only, [&] {
                // Collecting cannot fail, so the walk goes on to its end; reports without a
                // document are named in warnings as when rendering.
                add(session.Document());
                return true;
            }))
            return kExitRefused;
    } else {
        std::optional<std::string> stored = ReadInputFile(path, kLargestDocumentFile);
        if (!stored) return kExitRefused;
        std::optional<doc::Document> document = LoadStoredDocument(*stored);
        if (!document) return kExitRefused;
        add(*document);
    }
    for (const render::FontChoice& choice : choices)
        Out() << choice.name << " → " << choice.installed.toStdString() << '\n';
    return kExitOk;
}

// Accepts a whole decimal number within the limits, both included, and throws UsageError for
// anything else.
int ParseNumber(const std::string& option, const std::string& text, int lowest, int highest) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // `end` must stand at the end of the text, which refuses "12x". An empty text would pass that
    // test with the value 0 and is therefore tested by itself. A number too large for long comes
    // back as the largest long and fails the upper limit.
    if (text.empty() || *end != '\0' || value < lowest || value > highest) {
        throw UsageError(option + " erwartet eine Zahl von " + std::to_string(lowest) + " bis " +
                         std::to_string(highest) + ": " + text);
    }
    // Nothing is lost here, since the value lies between two int limits.
    return static_cast<int>(value);
}

}  // namespace

// Checks the options and the input before Qt is started, then picks one of four ways: listing
// fonts, one PDF per pupil, the pages of a report file, or those of a stored document.
int RunRender(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, kRenderValuedOptions, kRenderFlags);
    if (parsed.positionals.size() != 1) {
        throw UsageError("Genau eine Zeugnisdatei oder Dokumentdatei angeben");
    }
    const std::optional<std::string> each = parsed.Value("--each");
    if (each && (parsed.Has("-o") || parsed.Has("--png")))
        throw UsageError(
            "--each schreibt je Schüler eine PDF-Datei; -o und --png gehen nicht dazu");
    // An option that was not given compares unequal to both texts, so it passes.
    if (parsed.Value("-o") == "-" || parsed.Value("-o") == "/dev/stdout")
        throw UsageError("Die PDF-Datei braucht einen Dateinamen; -o - ist hier nicht möglich");
    const std::string& path = parsed.positionals[0];
    Output output;
    output.merged = parsed.Has("--merged");
    output.markers = parsed.Has("--markers");
    output.png_folder = parsed.Value("--png");
    output.pdf = parsed.Value("-o");
    if (auto dpi = parsed.Value("--dpi")) output.dpi = ParseNumber("--dpi", *dpi, 10, kLargestDpi);
    std::optional<int> only;
    if (auto report = parsed.Value("--report")) {
        // The upper limit only bounds the input; whether the file has such a report is checked by
        // ReportExists once it is open.
        only = ParseNumber("--report", *report, 1, 1'000'000);
    }
    // Without an output a PDF is named after the input, in the current folder and not beside the
    // input: "a/7b.qb6" gives "7b.pdf". Only the last suffix is dropped.
    if (!output.pdf && !output.png_folder) {
        output.pdf =
            QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString() + ".pdf";
    }
    const bool report_file = archive::IsReportFile(path);
    if (only && !report_file) throw UsageError("--report gilt nur für Zeugnisdateien");
    if (each && !report_file) throw UsageError("--each gilt nur für Zeugnisdateien");
    if (auto problem = InputFileProblem(path)) {
        PrintError(*problem);
        return kExitRefused;
    }

    // Held until the function returns, because Qt's fonts and painting need the application object
    // while pages are made.
    auto application = StartQt();
    // Comes before the outputs, so with --fonts nothing is rendered, even if -o, --png or --each
    // is given.
    if (parsed.Has("--fonts"))
        return ListFonts(path, report_file, only, parsed.Values("--password"));
    if (each) return RenderEachPupil(path, only, *each, parsed.Values("--password"));
    if (report_file) return RenderReportFile(path, only, output, parsed.Values("--password"));
    return RenderStoredDocument(path, output);
}

}  // namespace qb6::cli
