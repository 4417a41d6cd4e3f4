#pragma once
// The pages of shown documents on paper, in a PDF file or as PNG pictures: the same painting
// as on screen, at the device's resolution, without margins added by the device.

#include <QString>
#include <vector>

class QPrinter;

namespace qb6::render {

class PageView;

// The name of the print job and the title of written PDF files.
inline constexpr const char* kPrintTitle = "Zeugnis";

// Prints pages `from` to `to` (1-based, inclusive; 0 for both: all) of `view`.
// Returns false when the printer could not be started.
bool PrintPages(const PageView& view, QPrinter& printer, int from = 0, int to = 0);

// Writes every page of every view, in order, into one PDF file at `path`. Returns false when
// the file could not be written.
bool WritePdf(const std::vector<const PageView*>& views, const QString& path);

// Writes page i of `view` as `<prefix>-<i>.png` (from 1) into `folder` at `dpi`. Returns the
// number of pictures written, or -1 when one could not be written.
int WritePngPages(const PageView& view, const QString& folder, const QString& prefix, int dpi);

}  // namespace qb6::render
