/*
 * Validates the order text one side sends for a turn, and reads the clock and boosters out of it.
 * The text is split at underscores into clock, extra and piece items, which may come in any order.
 * The first broken rule refuses the whole text, so a caller gets either a complete result or just
 * an error. A clock item is required, while pieces and boosters may be absent.
 */
#include "server/OrderRules.h"

#include <algorithm>
#include <set>

#include "util/Strings.h"

namespace srv {
namespace {

SideOrders refuse(const std::string& why) {
    SideOrders r;
    r.error = why;
    return r;
}

}  // namespace

// Accepts an optional minus and one to nine digits, so the conversion cannot overflow even a
// 32-bit long. A lone "-" or an empty string fails, and out is then left untouched.
bool OrderRules::isInteger(const std::string& s, long& out) {
    std::size_t i = (!s.empty() && s[0] == '-') ? 1 : 0;
    if (s.size() == i || s.size() - i > 9) return false;
    for (std::size_t k = i; k < s.size(); ++k) {
        if (s[k] < '0' || s[k] > '9') return false;
    }
    out = std::stol(s);
    return true;
}

// Speeds outside 0 to 10 are clamped: 5 gives (35 + 90) * 100 + 2 = 12502, and 14 gives the same
// 16002 as 10.
long OrderRules::maxOrderFor(int speed) {
    long a = std::clamp(speed, 0, 10);
    return (7 * a + 90) * 100 + 2;
}

SideOrders OrderRules::check(const std::string& text, int side, const SideLimits& limits) {
    if (text.empty() || text.size() > MAX_LENGTH) return refuse("orders: bad length");
    SideOrders result;
    std::set<long> pieces;
    // A working copy, marked as items are read, so one text cannot play the same booster twice.
    std::vector<bool> used = limits.boosterUsed;
    int alreadyPlayed = 0;
    for (bool u : limits.boosterUsed) alreadyPlayed += u ? 1 : 0;
    bool sawExtra = false;
    const long first = static_cast<long>(side - 1) * PIECES_PER_SIDE;
    for (const std::string& item : strings::split(text, '_')) {
        std::vector<std::string> f = strings::split(item, ',');
        if (f[0] == "timer") {
            long s = 0, secs = 0;
            if (f.size() != 3 || !isInteger(f[1], s) || !isInteger(f[2], secs)) return refuse("orders: bad clock item");
            if (s != side) return refuse("orders: clock item of the other side");
            if (secs < 0 || secs > limits.maxSeconds) return refuse("orders: clock out of range");
            // A negative value means that no clock item has been read yet; the final check relies
            // on this too.
            if (result.secondsLeft >= 0) return refuse("orders: two clock items");
            result.secondsLeft = static_cast<int>(secs);
        } else if (f[0] == "extra") {
            if (sawExtra || f.size() < 2) return refuse("orders: bad extra item");
            sawExtra = true;
            for (std::size_t k = 1; k < f.size(); ++k) {
                std::vector<std::string> b = strings::split(f[k], ':');
                long t = 0, j = 0;
                if (b.size() != 3 || b[0] != "booster" || !isInteger(b[1], t) || !isInteger(b[2], j)) {
                    return refuse("orders: bad extra item");
                }
                if (t != side - 1) return refuse("orders: booster of the other side");
                if (j < 0 || j >= static_cast<long>(used.size()) || used[static_cast<std::size_t>(j)]) {
                    return refuse("orders: booster not held");
                }
                // Counts earlier boosters, those accepted from this text and the new one. With 2
                // paid and 1 already played, the first passes (1 + 0 + 1) and a second is refused
                // (1 + 1 + 1).
                if (alreadyPlayed + static_cast<int>(result.boostersPlayed.size()) + 1 > limits.boostersPaid) {
                    return refuse("orders: booster not consumed");
                }
                used[static_cast<std::size_t>(j)] = true;
                result.boostersPlayed.push_back(static_cast<int>(j));
            }
        } else {
            long id = 0, x = 0, y = 0;
            if (f.size() != 3 || !isInteger(f[0], id) || !isInteger(f[1], x) || !isInteger(f[2], y)) {
                return refuse("orders: bad piece item");
            }
            // Ids run on across the sides, side 2 starting at PIECES_PER_SIDE; this check also
            // keeps the maxOrder index below in range.
            if (id < first || id >= first + PIECES_PER_SIDE) return refuse("orders: piece of the other side");
            if (!pieces.insert(id).second) return refuse("orders: piece ordered twice");
            long max = limits.maxOrder[static_cast<std::size_t>(id - first)];
            // Compares squared lengths, so no root is needed: with a limit of 12502, (12502, 0)
            // passes and (12502, 1) does not.
            if (x * x + y * y > max * max) return refuse("orders: order longer than the piece can aim");
        }
    }
    if (result.secondsLeft < 0) return refuse("orders: no clock item");
    result.ok = true;
    return result;
}

}  // namespace srv
