// qb6 render: the pages of report documents as a PDF file or PNG pictures, painted as the viewer
// paints them. Takes a report file (all reports, or one) or a stored document file.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>

#include "base/cp1252.h"
#include "cli/cli_support.h"
#include "cli/report_file_session.h"
#include "cli/stored_document.h"
#include "render/page_output.h"
#include "render/page_view.h"
#include "report/print_merge.h"

namespace qb6::cli {
namespace {

constexpr int kLargestDpi = 1200;

// Qt needs an application object for fonts; without a display it paints offscreen, with a
// private runtime folder of its own when the session has none.
std::unique_ptr<QGuiApplication> StartQt(std::unique_ptr<QTemporaryDir>& runtime_folder) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime_folder = std::make_unique<QTemporaryDir>();
        if (runtime_folder->isValid()) {
            QFile::setPermissions(runtime_folder->path(), QFileDevice::ReadOwner |
                                                              QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", runtime_folder->path().toLocal8Bit());
        }
    }
    static int argc = 1;
    static char name[] = "qb6";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

bool IsReportFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    return in.gcount() == 2 && magic[0] == 'P' && magic[1] == 'K';
}

struct Output {
    std::optional<std::string> pdf;
    std::optional<std::string> png_folder;
    int dpi = 96;
    bool merged = false;
    bool markers = false;
};

std::unique_ptr<render::PageView> MakeView(doc::Document document, const Output& output,
                                           const std::string& picture_folder) {
    auto view = std::make_unique<render::PageView>();
    view->SetPictureFolder(picture_folder);
    view->SetDocument(std::move(document));
    if (output.merged) view->RunMergePass(PrintMergeCallback());
    view->SetMarkersShown(output.markers && !output.merged);
    return view;
}

int Write(const std::vector<std::unique_ptr<render::PageView>>& views,
          const std::vector<std::string>& prefixes, const Output& output) {
    int pages = 0;
    for (const auto& view : views)
        pages += view->PageCount();
    if (output.png_folder) {
        QDir().mkpath(QString::fromStdString(*output.png_folder));
        for (size_t i = 0; i < views.size(); ++i) {
            if (render::WritePngPages(*views[i], QString::fromStdString(*output.png_folder),
                                      QString::fromStdString(prefixes[i]), output.dpi) < 0) {
                PrintError("Bild kann nicht geschrieben werden: " + *output.png_folder);
                return kExitRefused;
            }
        }
        std::cout << *output.png_folder << ": " << pages << " Seiten\n";
    }
    if (output.pdf) {
        std::vector<const render::PageView*> list;
        for (const auto& view : views)
            list.push_back(view.get());
        if (!render::WritePdf(list, QString::fromStdString(*output.pdf))) {
            PrintError("PDF-Datei kann nicht geschrieben werden: " + *output.pdf);
            return kExitRefused;
        }
        std::cout << *output.pdf << ": " << pages << " Seiten\n";
    }
    return kExitOk;
}

int RenderStoredDocument(const std::string& path, const Output& output) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        PrintError("Datei kann nicht geöffnet werden: " + path);
        return kExitRefused;
    }
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::optional<doc::Document> document = LoadStoredDocument(stored);
    if (!document) return kExitRefused;
    // Pictures of "HG" are looked up beside the document.
    const QFileInfo info(QString::fromStdString(path));
    std::vector<std::unique_ptr<render::PageView>> views;
    views.push_back(MakeView(std::move(*document), output, info.absolutePath().toStdString()));
    return Write(views, {info.completeBaseName().toStdString()}, output);
}

int RenderReportFile(const std::string& path, std::optional<int> only, const Output& output,
                     const std::vector<std::string>& passwords) {
    ReportFileSession file(passwords);
    if (!file.Open(path)) return kExitRefused;
    ReportSession& session = file.Session();
    if (only && (*only < 1 || *only > session.RecordCount())) {
        PrintError("Kein Zeugnis Nummer " + std::to_string(*only) + " (die Datei enthält " +
                   std::to_string(session.RecordCount()) + ")");
        return kExitRefused;
    }
    const std::string stem =
        QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString();
    std::vector<std::unique_ptr<render::PageView>> views;
    std::vector<std::string> prefixes;
    for (session.CursorFirst(); !session.CursorEof(); session.CursorNext()) {
        if (only && session.RecNo() != *only) continue;
        session.ShowCurrentReport();
        if (!session.HasDocument()) {
            PrintError("Warnung: Zeugnis " + std::to_string(session.RecNo()) +
                       " hat kein Dokument (Formulartyp \"" + Cp1252ToUtf8(session.FormType()) +
                       "\")");
            continue;
        }
        views.push_back(MakeView(session.Document(), output, std::string()));
        prefixes.push_back(stem + "-" + std::to_string(session.RecNo()));
        if (only) break;
    }
    if (views.empty()) {
        PrintError("Keine Zeugnisseiten zum Ausgeben: " + path);
        return kExitRefused;
    }
    return Write(views, prefixes, output);
}

int ParseNumber(const std::string& option, const std::string& text, int lowest, int highest) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < lowest || value > highest) {
        throw UsageError(option + " erwartet eine Zahl von " + std::to_string(lowest) + " bis " +
                         std::to_string(highest) + ": " + text);
    }
    return static_cast<int>(value);
}

}  // namespace

int RunRender(const Args& args) {
    ParsedArgs parsed = ParseArgs(args, {"-o", "--report", "--png", "--dpi", "--password"},
                                  {"--merged", "--markers"});
    if (parsed.positionals.size() != 1) {
        throw UsageError("Genau eine Zeugnisdatei oder Dokumentdatei angeben");
    }
    const std::string& path = parsed.positionals[0];
    Output output;
    output.merged = parsed.Has("--merged");
    output.markers = parsed.Has("--markers");
    output.png_folder = parsed.Value("--png");
    output.pdf = parsed.Value("-o");
    if (auto dpi = parsed.Value("--dpi")) output.dpi = ParseNumber("--dpi", *dpi, 10, kLargestDpi);
    std::optional<int> only;
    if (auto report = parsed.Value("--report")) {
        only = ParseNumber("--report", *report, 1, 1'000'000);
    }
    if (!output.pdf && !output.png_folder) {
        output.pdf =
            QFileInfo(QString::fromStdString(path)).completeBaseName().toStdString() + ".pdf";
    }
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        PrintError("Die Datei wurde nicht gefunden: " + path);
        return kExitRefused;
    }

    std::unique_ptr<QTemporaryDir> runtime_folder;
    auto application = StartQt(runtime_folder);
    if (IsReportFile(path)) {
        return RenderReportFile(path, only, output, parsed.Values("--password"));
    }
    if (only) throw UsageError("--report gilt nur für Zeugnisdateien");
    return RenderStoredDocument(path, output);
}

}  // namespace qb6::cli
