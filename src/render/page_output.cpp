/*
 * Draws the pages of a DocumentPages on a printer, into a PDF file or into PNG images, by handing
 * view.Paint a painter and the device's resolution. PrintJob and PdfPages create their painter
 * with the first page, as its paper size has to be set before painting begins, and ask the device
 * for a new page before each later one. PDF bytes run from the painter through QPdfWriter and
 * SafeFileDevice into a SafeFile, which replaces the target only at Commit. PdfPages needs Open,
 * then Add, then Finish, and a failure on the way ends it for good.
 */
#include "render/page_output.h"

#include <QBuffer>
#include <QDir>
#include <QIODevice>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <algorithm>
#include <cmath>

#include "files/safe_file.h"
#include "render/document_pages.h"

namespace qb6::render {

namespace {

constexpr int kPdfDpi = 1200;

// Qt's writers write into a device: this one hands every byte to a SafeFile.
class SafeFileDevice : public QIODevice {
  public:
    // Opens itself, as QIODevice refuses writes while closed. `file` must outlive the device,
    // which keeps only a reference.
    explicit SafeFileDevice(SafeFile& file) : file_(file) { open(QIODevice::WriteOnly); }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        return file_.Write(std::string_view(data, static_cast<size_t>(size))) ? size : -1;
    }

  private:
    SafeFile& file_;
};

}  // namespace

QPageSize PageSizeOf(const DocumentPages& view) {
    const QSizeF twips = view.PageSizeTwips();
    // A twip is 1/1440 inch, so 11906 twips give 11906 * 25.4 / 1440 = 210.0 mm. ExactMatch keeps
    // Qt from swapping in a standard size that is merely close.
    return QPageSize(QSizeF(twips.width() * 25.4 / 1440, twips.height() * 25.4 / 1440),
                     QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

PrintJob::PrintJob(QPrinter& printer) : printer_(printer) {
    printer_.setDocName(QString::fromLatin1(kPrintTitle));
    // Puts the origin at the corner of the paper instead of the printable area, since page
    // coordinates start there.
    printer_.setFullPage(true);
}

PrintJob::~PrintJob() {
    Finish();
}

bool PrintJob::Add(const DocumentPages& view, int from, int to) {
    const int count = view.PageCount();
    // With 5 pages, 4 to 9 prints pages 4 and 5; a `from` past the last page prints nothing and
    // still returns true.
    from = std::max(from, 1);
    to = to <= 0 ? count : std::min(to, count);
    for (int page = from; page <= to; ++page) {
        // The paper of a page is set before the page starts.
        printer_.setPageSize(PageSizeOf(view));
        // The size already has the document's width and height in place; landscape here would swap
        // them.
        printer_.setPageOrientation(QPageLayout::Portrait);
        if (!painter_) {
            painter_ = std::make_unique<QPainter>();
            if (!painter_->begin(&printer_)) {
                // Without a painter Finish has nothing to end, and a later Add tries to start the
                // job again.
                painter_.reset();
                error_ = QStringLiteral("Der Drucker kann nicht angesprochen werden.");
                return false;
            }
        } else if (!printer_.newPage()) {
            error_ = QStringLiteral("Der Druck ist abgebrochen.");
            return false;
        }
        view.Paint(*painter_, page - 1, printer_.logicalDpiX(), printer_.logicalDpiY());
    }
    return true;
}

bool PrintJob::Finish() {
    if (!painter_) return true;
    const bool ended = painter_->end();
    painter_.reset();
    if (!ended) error_ = QStringLiteral("Der Druck ist abgebrochen.");
    return ended;
}

void PrintJob::Abort() {
    if (!painter_) return;
    // Must come before end(), which would otherwise hand the pages over for printing.
    printer_.abort();
    painter_->end();
    painter_.reset();
}

bool PrintPages(const DocumentPages& view, QPrinter& printer, int from, int to, QString* error) {
    PrintJob job(printer);
    const bool printed = job.Add(view, from, to) && job.Finish();
    if (!printed && error) *error = job.Error();
    return printed;
}

PdfPages::PdfPages() = default;

// Without Finish the temporary file goes and the target stays untouched.
PdfPages::~PdfPages() = default;

bool PdfPages::Open(const QString& path) {
    try {
        file_ = std::make_unique<SafeFile>(path.toStdString());
    } catch (const SaveError& e) {
        error_ = e.what();
        return Failed();
    }
    device_ = std::make_unique<SafeFileDevice>(*file_);
    return true;
}

bool PdfPages::Failed() {
    failed_ = true;
    // Taken down in the reverse order of building, because each object may still use the next one
    // while it is destroyed.
    painter_.reset();
    writer_.reset();
    device_.reset();
    file_.reset();
    return false;
}

// The writer starts with the first page, whose size must be known before painting begins.
bool PdfPages::Begin(const DocumentPages* view) {
    writer_ = std::make_unique<QPdfWriter>(device_.get());
    writer_->setTitle(QString::fromLatin1(kPrintTitle));
    writer_->setResolution(kPdfDpi);
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    // Finish passes null when no page was added; the writer's default size then stands.
    if (view) writer_->setPageSize(PageSizeOf(*view));
    painter_ = std::make_unique<QPainter>();
    return painter_->begin(writer_.get());
}

bool PdfPages::Add(const DocumentPages& view) {
    if (failed_ || !file_) return false;
    for (int page = 0; page < view.PageCount() && !failed_; ++page) {
        if (!painter_) {
            failed_ = !Begin(&view);
        } else {
            writer_->setPageSize(PageSizeOf(view));
            failed_ = !writer_->newPage();
        }
        if (!failed_) view.Paint(*painter_, page, writer_->logicalDpiX(), writer_->logicalDpiY());
    }
    // A full disk shows here, not only at the end.
    if (failed_) return Failed();
    // A write refused in SafeFileDevice does not set failed_, so the file is asked too.
    if (!file_->Good()) return WriteFailed();
    return true;
}

bool PdfPages::Finish() {
    if (failed_ || !file_) return false;
    if (!painter_ && !Begin(nullptr)) return Failed();
    // Ending the painter writes the rest of the PDF, so Good() has to be asked after it and before
    // Commit.
    if (!painter_->end()) return Failed();
    if (!file_->Good()) return WriteFailed();
    try {
        file_->Commit();
    } catch (const SaveError& e) {
        error_ = e.what();
        return Failed();
    }
    file_.reset();
    return true;
}

bool PdfPages::WriteFailed() {
    try {
        file_->Commit();  // throws the kept write error and leaves the target as it was
    } catch (const SaveError& e) {
        error_ = e.what();
    }
    return Failed();
}

bool WritePdf(const std::vector<const DocumentPages*>& views, const QString& path) {
    PdfPages pdf;
    if (!pdf.Open(path)) return false;
    for (const DocumentPages* view : views) {
        if (!pdf.Add(*view)) return false;
    }
    return pdf.Finish();
}

int PngDpi(const DocumentPages& view, int asked) {
    constexpr double kMostPagePixels = 35e6;
    const QSizeF inches = view.PageSize(1);
    const double square_inches = inches.width() * inches.height();
    if (square_inches <= 0) return asked;
    // An A4 page has about 96.7 square inches: sqrt(35e6 / 96.7) is 601.6, so 600 stays as asked
    // and 1200 becomes 601. `asked` must be at least 1, as clamp needs an upper bound not below
    // the lower one.
    const int fitting = static_cast<int>(std::floor(std::sqrt(kMostPagePixels / square_inches)));
    return std::clamp(fitting, 1, asked);
}

int WritePngPages(const DocumentPages& view, const QString& folder, const QString& prefix, int dpi,
                  std::string* error) {
    const QSizeF size = view.PageSize(dpi);
    const QSize pixels(static_cast<int>(std::lround(size.width())),
                       static_cast<int>(std::lround(size.height())));
    for (int page = 0; page < view.PageCount(); ++page) {
        QImage image(pixels, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and Paint covers only what the page shows.
        image.fill(Qt::white);
        // The image keeps its resolution per metre: 300 dpi become 300 / 0.0254 = 11811.
        const int dots_per_metre = static_cast<int>(std::lround(dpi / 0.0254));
        image.setDotsPerMeterX(dots_per_metre);
        image.setDotsPerMeterY(dots_per_metre);
        QPainter painter(&image);
        view.Paint(painter, page, dpi, dpi);
        painter.end();
        const QString name = QStringLiteral("%1-%2.png").arg(prefix).arg(page + 1);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) return -1;
        try {
            SaveFileReplacing(QDir(folder).filePath(name).toStdString(),
                              std::string_view(png.constData(), static_cast<size_t>(png.size())));
        } catch (const SaveError& e) {
            if (error) *error = e.what();
            return -1;
        }
    }
    return view.PageCount();
}

}  // namespace qb6::render
