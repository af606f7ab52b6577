#pragma once
// How many accounts of a board hold each trophy count, so that a rank (one plus the number
// of accounts with more trophies) is found in a time that does not grow with the number of
// accounts. Counts up to DENSE_LIMIT sit in an array summed by blocks: a look-up adds at most
// one block's entries and one entry per block. The rare counts above it sit in a sorted map.
#include <cstdint>
#include <map>
#include <vector>

namespace srv {

class TrophyCounts {
public:
    static constexpr int BLOCK = 128;
    static constexpr int DENSE_LIMIT = BLOCK * BLOCK;  // trophies below this are counted in the array

    // Adds `n` (or takes with a negative n) accounts holding `trophies`.
    void add(int trophies, int64_t n);
    // Accounts holding more than `trophies`.
    int64_t above(int trophies) const;
    int64_t total() const { return vTotal; }

private:
    std::vector<int64_t> vCounts;  // per trophy count below DENSE_LIMIT
    std::vector<int64_t> vBlocks;  // per block of BLOCK counts: their sum
    std::map<int, int64_t> vHigh;  // trophy counts at or above DENSE_LIMIT
    int64_t vHighTotal = 0;
    int64_t vTotal = 0;
};

}  // namespace srv
