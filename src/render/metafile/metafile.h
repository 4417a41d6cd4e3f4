#pragma once
// Windows metafiles (WMF, with or without the placeable header, and EMF) played onto a canvas.
// Every record's size and counts are checked against the bytes it has: a broken record ends
// the picture (what was drawn so far stays), and the work is bounded by PlaybackLimits.

#include <cstddef>
#include <cstdint>

#include "render/metafile/canvas.h"
#include "render/metafile/playback.h"

namespace qb6::metafile {

enum class MetafileKind { kNone, kWmf, kEmf };
MetafileKind KindOf(const uint8_t* data, size_t size);

enum class PlayResult {
    kComplete,      // up to the end-of-file record
    kBroken,        // a record lied about its size or counts, or the budget ran out
    kNotAMetafile,  // no valid header: nothing drawn
};

// Draws the picture so that its frame fills `target` (output coordinates); `used`, when
// given, receives the work it took.
PlayResult PlayMetafile(const uint8_t* data, size_t size, Canvas& canvas, const RectF& target,
                        const PlaybackLimits& limits = {}, Work* used = nullptr);

// Per-format entry points behind PlayMetafile.
PlayResult PlayEmf(const uint8_t* data, size_t size, Canvas& canvas, const RectF& target,
                   const PlaybackLimits& limits, Work* used);
PlayResult PlayWmf(const uint8_t* data, size_t size, Canvas& canvas, const RectF& target,
                   const PlaybackLimits& limits, Work* used);

}  // namespace qb6::metafile
