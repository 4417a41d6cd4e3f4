/*
 * Finds, loads and draws a page's watermark in two separate steps. LoadWatermarkPicture does the
 * disk work and hands back a WatermarkPicture that is empty on every failure; PaintWatermark
 * touches no file and takes its geometry from the caller, so one loaded picture can serve many
 * pages and resolutions.
 */
#include "render/watermark_painter.h"

#include <QPainter>
#include <QPen>
#include <QString>

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "document/queries.h"
#include "render/metafile/metafile.h"
#include "render/metafile/painter_canvas.h"

namespace qb6::render {

report::WatermarkVariables WatermarkVariablesOf(const doc::Document& document) {
    return {doc::VariableText(document, "HG"), doc::VariableText(document, "RM"),
            doc::VariableText(document, "RM4")};
}

WatermarkPicture LoadWatermarkPicture(const doc::Document& document,
                                      const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    const auto variables = WatermarkVariablesOf(document);
    if (variables.hg.empty()) return {};
    // Just the kind and file name are read from this result, so the 96 by 96 does not fix where
    // the picture lands.
    const auto geometry = report::ComputeWatermark(variables, {}, 96, 96);
    if (!geometry.background) return {};
    const auto path = report::FindWatermarkPicture(folder, geometry.background->file_name);
    if (!path) return {};
    std::error_code error;
    // Checked before reading, so an oversized file never reaches memory. When file_size fails it
    // also returns the largest uintmax_t, which the first test rejects too.
    if (std::filesystem::file_size(*path, error) > kLargestWatermarkFile || error) return {};
    WatermarkPicture picture;
    if (geometry.background->kind == report::BackgroundKind::Bitmap) {
        // A failed load leaves the image null, which Empty() reports.
        picture.bitmap.load(QString::fromStdString(path->string()), "BMP");
        return picture;
    }
    std::ifstream in(*path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // Unrecognised bytes are dropped, so a non-empty metafile has passed this check.
    if (metafile::KindOf(data, bytes.size()) != metafile::MetafileKind::kNone) {
        picture.metafile = std::move(bytes);
    }
    return picture;
}

void PaintWatermark(QPainter& painter, const report::WatermarkGeometry& geometry,
                    const WatermarkPicture& picture) {
    painter.save();
    // A missing picture skips just this part; the frames are still drawn.
    if (geometry.background && !picture.Empty()) {
        const auto& r = geometry.background->rect;
        const QRect target(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (!picture.metafile.empty()) {
            painter.setRenderHint(QPainter::Antialiasing);
            DrawMetafile(painter, target, picture.metafile);
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, picture.bitmap);
        }
    }
    if (!geometry.frames.empty()) {
        QPen pen(Qt::black);
        pen.setStyle(Qt::SolidLine);
        pen.setWidth(geometry.pen_width);
        // Qt's default join is bevelled, which would cut the corners of a thick frame.
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The picture branch may have switched this on.
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Qt draws the far edge at left plus width: edges 10 and 110 give width 99 and lines at 10
        // and 109.
        for (const auto& f : geometry.frames) {
            // Like a Windows rectangle, the outline excludes the right and bottom edge.
            painter.drawRect(QRect(f.left, f.top, f.right - f.left - 1, f.bottom - f.top - 1));
        }
    }
    painter.restore();
}

}  // namespace qb6::render
