#pragma once
// Matchmaking queues, one per (match short code, match group). A search is paired with the
// nearest skill inside a window that widens the longer either player waits; a search that
// waits past the time-out is dropped and reported.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace srv {

struct Search {
    std::string userId;
    std::string shortCode;
    std::string group;
    double skill = 0;
    int64_t since = 0;
};

class Matchmaker {
public:
    Matchmaker(double window, double windowPerSecond, int64_t timeoutMs)
        : vWindow(window), vWindowPerSecond(windowPerSecond), vTimeoutMs(timeoutMs) {}

    // Queues a search (replacing an earlier one of the same player) and returns the
    // opponent's search when one fits at once.
    std::optional<std::pair<Search, Search>> add(const Search& search);
    bool remove(const std::string& userId);
    bool contains(const std::string& userId) const { return vWhere.count(userId) > 0; }

    struct TickResult {
        std::vector<std::pair<Search, Search>> pairs;
        std::vector<Search> timedOut;
    };
    TickResult tick(int64_t nowMs);
    std::size_t size() const { return vWhere.size(); }

private:
    double window(const Search& s, int64_t nowMs) const;
    bool fits(const Search& a, const Search& b, int64_t nowMs) const;

    double vWindow;
    double vWindowPerSecond;
    int64_t vTimeoutMs;
    std::map<std::string, std::vector<Search>> vQueues;  // by short code and group, oldest first
    std::map<std::string, std::string> vWhere;           // user id -> queue key
};

}  // namespace srv
