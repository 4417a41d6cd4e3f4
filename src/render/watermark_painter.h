#pragma once
// Paints the watermark of a report document (background picture and page frames) under the
// page's text, from the geometry of report/watermark.h.

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <string>

#include "document/model.h"
#include "report/watermark.h"

class QPainter;

namespace qb6::render {

// The variables "HG", "RM" and "RM4" of the document.
report::WatermarkVariables WatermarkVariablesOf(const doc::Document& document);

// The background picture: a bitmap, or the bytes of a Windows metafile, drawn as vectors.
struct WatermarkPicture {
    QImage bitmap;
    std::string metafile;
    bool Empty() const { return bitmap.isNull() && metafile.empty(); }
};

// The background picture named by "HG", looked up in `folder`; empty when the variable names
// none, the file is missing or larger than kLargestWatermarkFile, or it is not a readable
// bitmap or metafile.
inline constexpr std::uintmax_t kLargestWatermarkFile = 16u << 20;
WatermarkPicture LoadWatermarkPicture(const doc::Document& document,
                                      const std::filesystem::path& folder);

// Paints `geometry` in the painter's device units: the picture stretched into its rectangle,
// then the frame outlines with a solid black pen and no fill.
void PaintWatermark(QPainter& painter, const report::WatermarkGeometry& geometry,
                    const WatermarkPicture& picture);

}  // namespace qb6::render
