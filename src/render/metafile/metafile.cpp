/*
 * Recognises a metafile's format from its leading bytes and hands the data to the matching player.
 * Each test checks the size before it reads, so short or empty input ends as kNone.
 */
#include "render/metafile/metafile.h"

#include "base/little_endian.h"

namespace qb6::metafile {

MetafileKind KindOf(const uint8_t* data, size_t size) {
    if (size >= 44 && DecodeFixed32(data) == 1 && DecodeFixed32(data + 40) == 0x464D4520u) {
        return MetafileKind::kEmf;
    }
    if (size >= 22 && DecodeFixed32(data) == 0x9AC6CDD7u) return MetafileKind::kWmf;
    if (size >= 18) {
        const uint16_t type = DecodeFixed16(data);
        const uint16_t header_words = DecodeFixed16(data + 2);
        // Nine 16-bit words are the 18 bytes required above.
        if ((type == 1 || type == 2) && header_words == 9) return MetafileKind::kWmf;
    }
    return MetafileKind::kNone;
}

PlayResult PlayMetafile(const uint8_t* data, size_t size, Canvas& canvas, const RectF& target,
                        const PlaybackLimits& limits, Work* used) {
    switch (KindOf(data, size)) {
        case MetafileKind::kEmf:
            return PlayEmf(data, size, canvas, target, limits, used);
        case MetafileKind::kWmf:
            return PlayWmf(data, size, canvas, target, limits, used);
        case MetafileKind::kNone:
            break;
    }
    // Reached before any player runs, so neither the canvas nor `used` has been touched.
    return PlayResult::kNotAMetafile;
}

}  // namespace qb6::metafile
