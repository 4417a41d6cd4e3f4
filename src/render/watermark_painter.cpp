#include "render/watermark_painter.h"

#include <QPainter>
#include <QPen>
#include <QString>

#include "document/queries.h"

namespace qb6::render {

report::WatermarkVariables WatermarkVariablesOf(const doc::Document& document) {
    return {doc::VariableText(document, "HG"), doc::VariableText(document, "RM"),
            doc::VariableText(document, "RM4")};
}

QImage LoadWatermarkPicture(const doc::Document& document, const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    const auto variables = WatermarkVariablesOf(document);
    if (variables.hg.empty()) return {};
    const auto geometry = report::ComputeWatermark(variables, {}, 96, 96);
    if (!geometry.background || geometry.background->kind != report::BackgroundKind::Bitmap) {
        return {};
    }
    const auto path = report::FindWatermarkPicture(folder, geometry.background->file_name);
    if (!path) return {};
    QImage image;
    if (!image.load(QString::fromStdString(path->string()), "BMP")) return {};
    return image;
}

void PaintWatermark(QPainter& painter, const report::WatermarkGeometry& geometry,
                    const QImage& picture) {
    painter.save();
    if (geometry.background && !picture.isNull()) {
        const auto& r = geometry.background->rect;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), picture);
    }
    if (!geometry.frames.empty()) {
        QPen pen(Qt::black);
        pen.setStyle(Qt::SolidLine);
        pen.setWidth(geometry.pen_width);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const auto& f : geometry.frames) {
            // Like a Windows rectangle, the outline excludes the right and bottom edge.
            painter.drawRect(QRect(f.left, f.top, f.right - f.left - 1, f.bottom - f.top - 1));
        }
    }
    painter.restore();
}

}  // namespace qb6::render
