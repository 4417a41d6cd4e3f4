#include "render/picture_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/little_endian.h"
#include "render/metafile/painter_canvas.h"

namespace qb6::render {

namespace {

constexpr double kTwipsPerPixel = 15.0;  // pixels of bitmaps are taken at 96 dpi
constexpr double kTwipsPerHundredthMm = 1440.0 / 2540.0;
constexpr double kDefaultSide = 1440.0;  // 1 inch
// Bounds of a picture's shown size: word processors scale by at most 1000 % (the scale box
// stops there), and no paper is larger than 22 inches; a crafted document asking for more would
// otherwise fill thousands of pages with one picture. Larger pictures shrink, keeping their
// proportions.
constexpr int32_t kLargestPictureScale = 1000;
constexpr double kLargestPictureSide = 22 * 1440.0;

// A BMP stored without its 14-byte file header: put one in front so that Qt reads it.
QByteArray WithBitmapFileHeader(const std::string& dib) {
    if (dib.size() >= 2 && dib[0] == 'B' && dib[1] == 'M') {
        return QByteArray(dib.data(), static_cast<qsizetype>(dib.size()));
    }
    uint32_t header_size = 40;
    uint32_t colors = 0;
    uint16_t bit_count = 0;
    if (dib.size() >= 40) {
        const auto* p = reinterpret_cast<const uint8_t*>(dib.data());
        header_size = std::min<uint32_t>(DecodeFixed32(p), 1024);
        bit_count = DecodeFixed16(p + 14);
        colors = std::min<uint32_t>(DecodeFixed32(p + 32), 256);
    }
    if (colors == 0 && bit_count > 0 && bit_count <= 8) colors = 1u << bit_count;
    uint8_t header[14] = {'B', 'M'};
    EncodeFixed32(header + 2, static_cast<uint32_t>(dib.size() + 14));
    EncodeFixed32(header + 10, 14 + header_size + colors * 4);
    QByteArray bytes(reinterpret_cast<const char*>(header), 14);
    bytes.append(dib.data(), static_cast<qsizetype>(dib.size()));
    return bytes;
}

const char* QtFormatName(doc::PictureFormat format) {
    switch (format) {
        case doc::PictureFormat::kPng:
            return "PNG";
        case doc::PictureFormat::kJpeg:
            return "JPEG";
        case doc::PictureFormat::kBmp:
            return "BMP";
        default:
            return nullptr;
    }
}

}  // namespace

QSizeF PictureSizeTwips(const doc::Picture& picture) {
    const bool metafile = IsMetafile(picture);
    // A bitmap's \picw is whatever its writer took it for (pixels, hundredths of a
    // millimetre): its own header says better.
    auto natural = [&](doc::Twips own, int32_t source) -> double {
        if (own > 0) return own;
        return source * (metafile ? kTwipsPerHundredthMm : kTwipsPerPixel);
    };
    double width = picture.goal_width > 0 ? picture.goal_width
                                          : natural(picture.natural_width, picture.source_width);
    double height = picture.goal_height > 0
                        ? picture.goal_height
                        : natural(picture.natural_height, picture.source_height);
    // Cropping takes from the goal size; scaling applies to what is left.
    width -= static_cast<double>(picture.crop_left) + picture.crop_right;
    height -= static_cast<double>(picture.crop_top) + picture.crop_bottom;
    auto scale = [](int32_t percent) {
        return percent > 0 ? std::min(percent, kLargestPictureScale) / 100.0 : 1.0;
    };
    width *= scale(picture.scale_x);
    height *= scale(picture.scale_y);
    if (width <= 0 || height <= 0) return {kDefaultSide, kDefaultSide};
    const double shrink =
        std::min({1.0, kLargestPictureSide / width, kLargestPictureSide / height});
    return {width * shrink, height * shrink};
}

bool IsMetafile(const doc::Picture& picture) {
    return picture.format == doc::PictureFormat::kWmf || picture.format == doc::PictureFormat::kEmf;
}

QImage DecodePicture(const doc::Picture& picture, QSize drawn) {
    if (picture.bytes.empty()) return {};
    if (IsMetafile(picture)) {
        QSize size = drawn;
        if (size.isEmpty()) {
            const QSizeF twips = PictureSizeTwips(picture);
            size = QSize(static_cast<int>(twips.width() / kTwipsPerPixel),
                         static_cast<int>(twips.height() / kTwipsPerPixel));
        }
        size = size.expandedTo(QSize(1, 1));
        if (static_cast<qint64>(size.width()) * size.height() > kLargestPicturePixels) {
            size.scale(QSize(4000, 4000), Qt::KeepAspectRatio);
        }
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const bool drawn_any =
            DrawMetafile(painter, QRectF(QPointF(0, 0), QSizeF(size)), picture.bytes);
        painter.end();
        return drawn_any ? image : QImage();
    }
    const char* format = QtFormatName(picture.format);
    if (format == nullptr) return {};
    const QByteArray bytes =
        picture.format == doc::PictureFormat::kBmp
            ? WithBitmapFileHeader(picture.bytes)
            : QByteArray::fromRawData(picture.bytes.data(),
                                      static_cast<qsizetype>(picture.bytes.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    reader.setAllocationLimit(kLargestDecodeMegabytes);
    // The header first: the pixels are decoded at the size they are drawn, and a picture whose
    // header claims more pixels than the limit is decoded smaller.
    const QSize own = reader.size();
    if (own.isEmpty()) return {};
    QSize wanted = own;
    if (!drawn.isEmpty()) wanted = wanted.boundedTo(drawn);
    const double pixels = static_cast<double>(wanted.width()) * wanted.height();
    if (pixels > static_cast<double>(kLargestPicturePixels)) {
        const double shrink = std::sqrt(static_cast<double>(kLargestPicturePixels) / pixels);
        wanted = QSize(std::max(1, static_cast<int>(wanted.width() * shrink)),
                       std::max(1, static_cast<int>(wanted.height() * shrink)));
    }
    if (wanted != own) reader.setScaledSize(wanted);
    QImage image = reader.read();
    return image.isNull() ? QImage() : image;
}

QImage PicturePlaceholder(QSize size) {
    size = size.expandedTo(QSize(8, 8)).boundedTo(QSize(2000, 2000));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    painter.drawLine(0, 0, size.width() - 1, size.height() - 1);
    painter.drawLine(0, size.height() - 1, size.width() - 1, 0);
    return image;
}

}  // namespace qb6::render
