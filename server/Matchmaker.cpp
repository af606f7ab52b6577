/*
 * Pairs waiting searches of the same short code and group by closeness of skill. A new search is
 * tried against its queue at once and waits there only if nobody fits; tick later retries those
 * waiting, whose windows have widened meanwhile, and drops the expired. The queues and the user
 * index must change together, because remove finds a player's queue only through that index.
 */
#include "server/Matchmaker.h"

#include <algorithm>
#include <cmath>

namespace srv {
namespace {
// The line break keeps different pairs apart: without it "ab" with "c" and "a" with "bc" would
// share a queue.
std::string keyOf(const Search& s) { return s.shortCode + '\n' + s.group; }
}  // namespace

double Matchmaker::window(const Search& s, int64_t nowMs) const {
    double waited = static_cast<double>(std::max<int64_t>(0, nowMs - s.since)) / 1000.0;
    return vWindow + vWindowPerSecond * waited;
}

bool Matchmaker::fits(const Search& a, const Search& b, int64_t nowMs) const {
    // The wider window decides for both: with a base of 100 and 10 per second, a search that
    // waited 5 seconds accepts a newcomer 150 away.
    return std::fabs(a.skill - b.skill) <= std::max(window(a, nowMs), window(b, nowMs));
}

std::optional<std::pair<Search, Search>> Matchmaker::add(const Search& search) {
    // Must come before the reference below is taken, since removing a queue's last search erases
    // that queue.
    remove(search.userId);
    std::vector<Search>& queue = vQueues[keyOf(search)];
    // The nearest skill among the searches that fit; the older one wins a tie.
    auto best = queue.end();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!fits(search, *it, search.since)) continue;
        if (best == queue.end() || std::fabs(it->skill - search.skill) < std::fabs(best->skill - search.skill))
            best = it;
    }
    if (best != queue.end()) {
        Search other = *best;
        queue.erase(best);
        vWhere.erase(other.userId);
        if (queue.empty()) vQueues.erase(keyOf(search));
        return std::make_pair(other, search);
    }
    queue.push_back(search);
    vWhere[search.userId] = keyOf(search);
    return std::nullopt;
}

bool Matchmaker::remove(const std::string& userId) {
    auto where = vWhere.find(userId);
    if (where == vWhere.end()) return false;
    auto q = vQueues.find(where->second);
    if (q != vQueues.end()) {
        auto& v = q->second;
        v.erase(std::remove_if(v.begin(), v.end(), [&](const Search& s) { return s.userId == userId; }), v.end());
        if (v.empty()) vQueues.erase(q);
    }
    vWhere.erase(where);
    return true;
}

Matchmaker::TickResult Matchmaker::tick(int64_t nowMs) {
    TickResult result;
    for (auto q = vQueues.begin(); q != vQueues.end();) {
        std::vector<Search>& v = q->second;
        std::vector<bool> taken(v.size(), false);
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (taken[i]) continue;
            std::size_t best = v.size();
            // Looking only forward is enough: an earlier search still free was already compared
            // with this one and did not fit.
            for (std::size_t j = i + 1; j < v.size(); ++j) {
                if (taken[j] || !fits(v[i], v[j], nowMs)) continue;
                if (best == v.size() || std::fabs(v[j].skill - v[i].skill) < std::fabs(v[best].skill - v[i].skill))
                    best = j;
            }
            // Pairing is tried before the time-out, so an expired search still gets an opponent
            // that fits.
            if (best != v.size()) {
                taken[i] = taken[best] = true;
                result.pairs.emplace_back(v[i], v[best]);
            } else if (nowMs - v[i].since >= vTimeoutMs) {
                taken[i] = true;
                result.timedOut.push_back(v[i]);
            }
        }
        std::vector<Search> rest;
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (taken[i]) {
                vWhere.erase(v[i].userId);
            } else {
                rest.push_back(v[i]);
            }
        }
        if (rest.empty()) {
            q = vQueues.erase(q);
        } else {
            q->second = std::move(rest);
            ++q;
        }
    }
    return result;
}

}  // namespace srv
