// Plays arbitrary bytes as a Windows metafile (WMF, placeable WMF or EMF, chosen by the first
// byte so that every input reaches a record reader) onto a canvas that reads back everything
// it is given. A broken picture must end cleanly, within the playback limits.

#include <cstddef>
#include <cstdint>
#include <string>

#include "render/metafile/metafile.h"

namespace {

using namespace qb6::metafile;

class CheckingCanvas : public Canvas {
  public:
    uint64_t Clip(const ClipOperation& op) override {
        Touch(op.path);
        return op.path.elements.size();
    }
    void SaveClip() override { ++saved_; }
    uint64_t RestoreClip(size_t levels) override {
        if (levels == 0 || levels > saved_) __builtin_trap();
        saved_ -= levels;
        return 0;
    }
    void DrawPath(const Path& path, const DrawState& state, bool, bool) override {
        Touch(path);
        sum_ += state.transform.Map({1, 1}).x + state.pen.width;
        if (state.brush.pattern) sum_ += static_cast<double>(state.brush.pattern->pixels.back());
    }
    double DrawText(const TextRun& run) override {
        for (char16_t c : run.text)
            sum_ += c;
        for (double a : run.advances)
            sum_ += a;
        return 1;
    }
    void DrawBitmap(const Bitmap& bitmap, const RectF& source, const RectF&, const Affine&,
                    Blend) override {
        if (bitmap.pixels.size() != static_cast<size_t>(bitmap.width) * bitmap.height)
            __builtin_trap();
        sum_ += static_cast<double>(bitmap.pixels.back()) + source.left;
    }
    double Sum() const { return sum_; }

  private:
    void Touch(const Path& path) {
        for (const Path::Element& e : path.elements)
            sum_ += e.p.x + e.p.y;
    }
    double sum_ = 0;
    size_t saved_ = 0;
};

// Headers in front of the input: the input's first byte picks one.
std::string WithHeader(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: {  // placeable WMF of a 1000 × 1000 box, 16 objects
            static const char kHeader[] =
                "\xD7\xCD\xC6\x9A\0\0\0\0\0\0\xE8\x03\xE8\x03\xA0\x05\0\0\0\0\0\0"
                "\x01\0\x09\0\0\x03\0\0\0\0\x10\0\0\0\0\0\0\0";
            return std::string(kHeader, sizeof kHeader - 1) + body;
        }
        case 1: {  // EMF of a 10 mm frame, 16 handles
            std::string h(88, '\0');
            auto put = [&h](size_t at, uint32_t v) {
                for (int i = 0; i < 4; ++i)
                    h[at + i] = static_cast<char>(v >> (8 * i));
            };
            put(0, 1);
            put(4, 88);
            put(16, 99);
            put(20, 99);
            put(32, 1000);
            put(36, 1000);
            put(40, 0x464D4520u);
            put(48, 0);
            put(56, 16);
            put(72, 1000);
            put(76, 1000);
            put(80, 100);
            put(84, 100);
            return h + body;
        }
        default:
            return body;  // as it is: the header is fuzzed too
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string picture = WithHeader(data, size);
    CheckingCanvas canvas;
    PlaybackLimits limits;
    limits.work.records = 20000;  // keeps one run short; the bounds themselves are tested elsewhere
    PlayMetafile(reinterpret_cast<const uint8_t*>(picture.data()), picture.size(), canvas,
                 {0, 0, 100, 100}, limits);
    static volatile double sink;
    sink = canvas.Sum();
    return 0;
}
