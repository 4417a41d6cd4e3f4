#pragma once
// Paints the watermark of a report document (background picture and page frames) under the
// page's text, from the geometry of report/watermark.h.

#include <QImage>
#include <filesystem>

#include "document/model.h"
#include "report/watermark.h"

class QPainter;

namespace qb6::render {

// The variables "HG", "RM" and "RM4" of the document.
report::WatermarkVariables WatermarkVariablesOf(const doc::Document& document);

// The background picture named by "HG", looked up in `folder`; null when the variable names
// none, the file is missing, or it is not a readable bitmap. Windows metafiles are not drawn.
QImage LoadWatermarkPicture(const doc::Document& document, const std::filesystem::path& folder);

// Paints `geometry` in the painter's device units: the picture stretched into its rectangle,
// then the frame outlines with a solid black pen and no fill.
void PaintWatermark(QPainter& painter, const report::WatermarkGeometry& geometry,
                    const QImage& picture);

}  // namespace qb6::render
