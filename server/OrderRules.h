#pragma once
// Checks one side's order string of a turn before it is relayed: piece items only for the
// side's own pieces (each at most once), exactly one clock item naming the side, and
// booster items only for boosters the side brought, has paid for and has not played yet.
#include <string>
#include <vector>

namespace srv {

struct SideOrders {
    bool ok = false;
    std::string error;
    int secondsLeft = -1;
    std::vector<int> boostersPlayed;  // indices into the side's booster list
};

class OrderRules {
public:
    static constexpr std::size_t MAX_LENGTH = 512;
    static constexpr int PIECES_PER_SIDE = 3;

    // `side` is 1 or 2; `boosterUsed` has one entry per booster of the side's team;
    // `boostersPaid` counts the boosters the side consumed in this match.
    static SideOrders check(const std::string& text, int side, int maxSeconds, const std::vector<bool>& boosterUsed,
                            int boostersPaid);
    // Whole decimal integer: optional '-', 1 to 9 digits.
    static bool isInteger(const std::string& s, long& out);
};

}  // namespace srv
