#pragma once
// Allowances that refill with time (token buckets): each key (a player, a connection, an
// address) holds up to `burst` tokens, which come back at `perSecond`; what an action costs
// is taken from them. Every limit on how fast a client may do something (requests, large
// messages, quick chat, new accounts) is one of these, and what exceeds it is refused with a
// clear answer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace srv {

class RateLimit {
public:
    RateLimit(double perSecond, double burst) : vPerSecond(perSecond), vBurst(std::max(1.0, burst)) {}

    // Takes `cost` tokens of `key` when it holds at least one; false (nothing taken) when it
    // holds less. A cost above one may leave the allowance below zero: the key then waits
    // until it has refilled past one.
    bool take(const std::string& key, int64_t nowMs, double cost = 1) {
        Bucket& b = refill(key, nowMs);
        if (b.tokens < 1) return false;
        b.tokens -= cost;
        return true;
    }
    // Whether `key` holds at least one token (what `take` asks).
    bool holdsOne(const std::string& key, int64_t nowMs) const {
        auto it = vBuckets.find(key);
        return it == vBuckets.end() || level(it->second, nowMs) >= 1;
    }
    // Takes tokens whatever the allowance holds (for a cost known only afterwards).
    void charge(const std::string& key, int64_t nowMs, double cost) { refill(key, nowMs).tokens -= cost; }
    // Forgets the keys whose allowance is full again: they limit nobody.
    void forgetFull(int64_t nowMs) {
        for (auto it = vBuckets.begin(); it != vBuckets.end();) {
            it = level(it->second, nowMs) >= vBurst ? vBuckets.erase(it) : std::next(it);
        }
    }
    void forget(const std::string& key) { vBuckets.erase(key); }
    // Milliseconds until `key` holds one token again; 0 when it does.
    int64_t msUntilOne(const std::string& key, int64_t nowMs) const {
        auto it = vBuckets.find(key);
        if (it == vBuckets.end()) return 0;
        double missing = 1 - level(it->second, nowMs);
        return missing <= 0 ? 0 : static_cast<int64_t>(std::ceil(missing / vPerSecond * 1000));
    }
    std::size_t size() const { return vBuckets.size(); }

private:
    struct Bucket {
        double tokens;
        int64_t at;  // when `tokens` was counted (ms)
    };

    double level(const Bucket& b, int64_t nowMs) const {
        double elapsed = static_cast<double>(std::max<int64_t>(0, nowMs - b.at)) / 1000.0;
        return std::min(vBurst, b.tokens + elapsed * vPerSecond);
    }
    Bucket& refill(const std::string& key, int64_t nowMs) {
        auto [it, made] = vBuckets.try_emplace(key, Bucket{vBurst, nowMs});
        if (!made) it->second = Bucket{level(it->second, nowMs), std::max(nowMs, it->second.at)};
        return it->second;
    }

    double vPerSecond;
    double vBurst;
    std::unordered_map<std::string, Bucket> vBuckets;
};

}  // namespace srv
