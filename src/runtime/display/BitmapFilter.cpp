/*
 * Clones each filter of a list; null entries are dropped, shortening the result.
 */
#include "runtime/display/BitmapFilter.h"

namespace rt {

FilterList cloneFilters(const FilterList& list) {
    FilterList out;
    out.reserve(list.size());
    for (auto& f : list)
        if (f) out.push_back(f->clone());
    return out;
}

}  // namespace rt
