#pragma once
// Checks one side's order string of a turn before it is relayed: piece items only for the
// side's own pieces (each at most once) with an order vector no longer than the game lets
// that piece aim, exactly one clock item naming the side and not above its previous one,
// and booster items only for boosters the side brought, has paid for and has not played.
#include <array>
#include <string>
#include <vector>

namespace srv {

struct SideOrders {
    bool ok = false;
    std::string error;
    int secondsLeft = -1;
    std::vector<int> boostersPlayed;  // indices into the side's booster list
};

// What one side may send in its next orders.
struct SideLimits {
    int maxSeconds = 240;  // the clock item may not exceed the side's previous one
    // The longest order vector of each of the side's pieces (in team order), in hundredths
    // of a field unit.
    std::array<long, 3> maxOrder{16002, 16002, 16002};
    std::vector<bool> boosterUsed;  // one entry per booster of the side's team
    int boostersPaid = 0;           // boosters the side consumed in this match
};

class OrderRules {
public:
    static constexpr std::size_t MAX_LENGTH = 512;
    static constexpr int PIECES_PER_SIDE = 3;

    // `side` is 1 or 2.
    static SideOrders check(const std::string& text, int side, const SideLimits& limits);
    // The longest order vector, in hundredths, of a piece with this Speed attribute: the
    // game limits a drag to 100 × (7 × speed + 90) / 100 field units and rounds each
    // coordinate to a hundredth, which may add a little; that slack is allowed.
    static long maxOrderFor(int speed);
    // Whole decimal integer: optional '-', 1 to 9 digits.
    static bool isInteger(const std::string& s, long& out);
};

}  // namespace srv
