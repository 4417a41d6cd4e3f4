#pragma once
// The pages of shown documents on paper, in a PDF file or as PNG pictures: the same painting
// as on screen, at the device's resolution, without margins added by the device.

#include <QString>
#include <memory>
#include <string>
#include <vector>

class QIODevice;
class QPageSize;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace qb6 {
class SafeFile;
}

namespace qb6::render {

class DocumentPages;

// The name of the print job and the title of written PDF files.
inline constexpr const char* kPrintTitle = "Zeugnis";

// The paper of `view`'s pages, exactly as the document sets it.
QPageSize PageSizeOf(const DocumentPages& view);

// One print job named kPrintTitle on a printer the caller has set up, fed view by view, each
// page on paper of its view's size: a class of any size needs the memory of one laid out
// report (lay it out, add it, drop it).
class PrintJob {
  public:
    explicit PrintJob(QPrinter& printer);
    // Ends the job: what was added is printed.
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Prints pages `from` to `to` (1-based, inclusive; 0 for both: all) of `view`. False when
    // the printer could not be started or took no further page; Error() then says why.
    bool Add(const DocumentPages& view, int from = 0, int to = 0);
    // Ends the job; false when the printer did not take it.
    bool Finish();
    // Throws away what was added instead of printing it half.
    void Abort();

    // The German reason of the last failure.
    const QString& Error() const { return error_; }

  private:
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    QString error_;
};

// Prints pages `from` to `to` (1-based, inclusive; 0 for both: all) of `view` as one job.
// Returns false when the printer could not be started; `error` then holds the German reason.
bool PrintPages(const DocumentPages& view, QPrinter& printer, int from = 0, int to = 0,
                QString* error = nullptr);

// One PDF file written view by view, each page in its view's page size: a class of any size
// needs the memory of one laid out report (lay it out, add it, drop it). The file appears
// complete at Finish; until then an existing file of the name stays as it was. Only a regular
// file is replaced, keeping its permissions.
class PdfPages {
  public:
    PdfPages();
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // False when the file cannot be created (e.g. its folder is missing, or the name is taken
    // by something other than a writable regular file); Error() then says why.
    bool Open(const QString& path);
    // Appends every page of `view`; false when the pages could not be written.
    bool Add(const DocumentPages& view);
    // Completes the file (one blank page when no page was added); false when it could not be
    // written.
    bool Finish();

    // The German reason of the last failure, empty when none is known.
    const std::string& Error() const { return error_; }

  private:
    bool Begin(const DocumentPages* view);
    bool Failed();
    bool WriteFailed();

    std::unique_ptr<SafeFile> file_;
    std::unique_ptr<QIODevice> device_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    bool failed_ = false;
    std::string error_;
};

// Writes every page of every view, in order, into one PDF file at `path`. Returns false when
// the file could not be written.
bool WritePdf(const std::vector<const DocumentPages*>& views, const QString& path);

// The resolution at which the pages of `view` are drawn as pictures when `asked` is asked for:
// `asked`, or less where a page at `asked` would take more than an A4 page at 600 dpi (about
// 35 million pixels, 140 MB), so that a huge page or resolution cannot exhaust the memory.
int PngDpi(const DocumentPages& view, int asked);

// Writes page i of `view` as `<prefix>-<i>.png` (from 1) into `folder` at `dpi`, each file
// complete or not at all. Returns the number of pictures written, or -1 when one could not be
// written; `error` then holds the German reason.
int WritePngPages(const DocumentPages& view, const QString& folder, const QString& prefix, int dpi,
                  std::string* error = nullptr);

}  // namespace qb6::render
