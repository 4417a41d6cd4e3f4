#pragma once
// The class overview on paper: landscape pages, A4 or A3 when the table is wide, the class,
// school year, half-year and date at the top of each page, the header row and the name columns
// repeated on every page, insufficient grades and missing subjects marked by more than colour,
// the subjects' figures below the reports, then how the figures are computed and the findings.

#include <QByteArray>
#include <vector>

#include "check/class_overview.h"

class QPagedPaintDevice;
class QPainter;

namespace qb6::render {

// Paints the overviews, each starting on a new page, on `device` (a PDF writer or a printer
// whose painter is not begun yet). Returns false when painting could not begin.
bool PaintOverviews(const std::vector<const check::ClassOverview*>& overviews,
                    QPagedPaintDevice& device);

// The overviews as a PDF document.
QByteArray OverviewPdf(const std::vector<const check::ClassOverview*>& overviews);

}  // namespace qb6::render
