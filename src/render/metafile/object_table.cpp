/*
 * Stores a metafile's graphics objects sparsely in an ordered map, so a large declared table costs
 * memory just for the slots in use.
 */
#include "render/metafile/object_table.h"

#include <utility>

namespace qb6::metafile {

bool ObjectTable::Put(uint32_t index, GdiObject object) {
    if (index >= size_) return false;
    auto it = objects_.find(index);
    if (it != objects_.end()) {
        // Replacing adds no entry, so it works even at kMaxLiveObjects.
        it->second = std::move(object);
        return true;
    }
    if (objects_.size() >= kMaxLiveObjects) return false;
    objects_.emplace(index, std::move(object));
    return true;
}

bool ObjectTable::PutFirstFree(GdiObject object) {
    uint32_t index = 0;
    for (const auto& entry : objects_) {
        // Keys ascend, so the first mismatch is the lowest gap: keys 0, 1, 3 give 2.
        if (entry.first != index) break;
        ++index;
    }
    return Put(index, std::move(object));
}

const GdiObject* ObjectTable::Get(uint32_t index) const {
    auto it = objects_.find(index);
    return it == objects_.end() ? nullptr : &it->second;
}

}  // namespace qb6::metafile
