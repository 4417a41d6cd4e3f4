/*
 * Converts between body places and text offsets by binary search, which needs `places` and the
 * fields in ascending order.
 */
#include "render/readable_text.h"

#include <algorithm>

namespace qb6::render {

int ReadableText::OffsetOf(int place) const {
    return static_cast<int>(std::lower_bound(places.begin(), places.end(), place) - places.begin());
}

int ReadableText::PlaceAt(int offset) const {
    if (offset < 0) return places.empty() ? 0 : places.front();
    if (offset >= static_cast<int>(places.size())) return end_place;
    return places[static_cast<size_t>(offset)];
}

const ReadableText::Field* ReadableText::FieldAt(int offset) const {
    // Finds the first field ending past `offset`: with fields [2, 5) and [5, 9), offset 5 gives
    // the second.
    const auto it =
        std::upper_bound(fields.begin(), fields.end(), offset,
                         [](int value, const Field& field) { return value < field.to; });
    return it != fields.end() && it->from <= offset ? &*it : nullptr;
}

}  // namespace qb6::render
