/*
 * Each add updates one count and the sums over it together, so that a look-up can take whole sums
 * for all but one block.
 */
#include "server/TrophyCounts.h"

#include <algorithm>

namespace srv {

void TrophyCounts::add(int trophies, int64_t n) {
    int t = std::max(0, trophies);
    vTotal += n;
    if (t >= DENSE_LIMIT) {
        vHighTotal += n;
        // A count back at zero leaves the map, which would otherwise lengthen the walk in above().
        if ((vHigh[t] += n) == 0) vHigh.erase(t);
        return;
    }
    auto index = static_cast<std::size_t>(t);
    if (index >= vCounts.size()) {
        // Grows by whole blocks, to the highest count seen.
        std::size_t blocks = index / BLOCK + 1;
        vCounts.resize(blocks * BLOCK, 0);
        vBlocks.resize(blocks, 0);
    }
    vCounts[index] += n;
    vBlocks[index / BLOCK] += n;
}

int64_t TrophyCounts::above(int trophies) const {
    int t = std::max(0, trophies);
    if (t >= DENSE_LIMIT) {
        int64_t n = 0;
        for (auto it = vHigh.upper_bound(t); it != vHigh.end(); ++it) n += it->second;
        return n;
    }
    auto index = static_cast<std::size_t>(t);
    int64_t n = vHighTotal;
    if (index >= vCounts.size()) return n;
    std::size_t block = index / BLOCK;
    // Stays inside the array because add() grows it by whole blocks: for 300 (block 2) this sums
    // entries 301 to 383, then the blocks from 3 on.
    for (std::size_t i = index + 1; i < (block + 1) * BLOCK; ++i) n += vCounts[i];
    for (std::size_t b = block + 1; b < vBlocks.size(); ++b) n += vBlocks[b];
    return n;
}

}  // namespace srv
