// Arbitrary bytes as a stored report document of any form (RTF, the tag form, HTML, plain
// text), laid out into pages and painted to a small picture under the offscreen platform, with
// the questions the viewer asks of the laid-out pages. Unreadable text must end in
// DocumentError; every readable one must be laid out and painted in bounded time.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/document_error.h"
#include "document/load.h"
#include "render/hyphenation.h"
#include "render/page_layout.h"

namespace {

constexpr int kPictureWidth = 120;

void PaintPage(const qb6::render::PageLayout& layout, int page) {
    const QSizeF twips = layout.PageSize(page);
    QImage image(kPictureWidth, kPictureWidth * 3 / 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const double scale = kPictureWidth / std::max(1.0, twips.width());
    painter.scale(scale, scale);
    layout.Paint(painter, page);
    layout.FieldAt(page, QPointF(twips.width() / 3, twips.height() / 3));
    layout.BodyPositionAt(page, QPointF(twips.width() / 2, twips.height() / 4));
}

}  // namespace

// Leaks in system libraries: the fonts Qt looks up through fontconfig stay cached until the
// process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);  // always painted off screen
    static QGuiApplication application(*argc, *argv);
    // Loaded once per process: the hyphenation patterns (about a megabyte) and the system's
    // fonts take seconds under the sanitizers and must not count against the first input.
    qb6::render::Hyphenator::German();
    const qb6::render::PageLayout warm_up(qb6::doc::LoadDocument("{\\rtf1 Zeugnis}"), false);
    if (warm_up.PageCount() > 0) PaintPage(warm_up, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qb6::doc::Document document;
    try {
        document = qb6::doc::LoadDocument(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const qb6::doc::DocumentError&) {
        return 0;
    }
    const qb6::render::PageLayout layout(document, size % 2 == 1);
    // The first and the last page reach every kind of box.
    if (layout.PageCount() > 0) PaintPage(layout, 0);
    if (layout.PageCount() > 1) PaintPage(layout, layout.PageCount() - 1);
    layout.BodyCaret(layout.BodyLength() / 2);
    layout.LineOf(layout.BodyLength());
    layout.BodyText();
    return 0;
}
