#pragma once
// JSON objects of the server keep the order in which members were set: the game reads
// some objects (the squad) in the order they are written. Requests read from clients use
// the plain representation instead, whose cost of parsing grows with the size of the text
// and not with the square of an object's member count.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace srv {
using Json = nlohmann::ordered_json;
using Request = nlohmann::json;

// A text member of a request, or "" when it is missing or not a text.
inline std::string textOf(const Request& msg, const char* key) {
    auto it = msg.find(key);
    return it != msg.end() && it->is_string() ? it->get<std::string>() : "";
}

// A whole-number member of a request (a JSON integer, or a float with no fraction within
// range), or nothing.
inline std::optional<int64_t> integerOf(const Request& msg, const char* key) {
    auto it = msg.find(key);
    if (it == msg.end()) return std::nullopt;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number_float()) {
        double d = it->get<double>();
        if (d >= -1e15 && d <= 1e15 && static_cast<double>(static_cast<int64_t>(d)) == d)
            return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

// Letters, digits and `_-.:`, 1 to `maxLen` characters: the form of ids and codes.
inline bool plainId(const std::string& s, std::size_t maxLen) {
    if (s.empty() || s.size() > maxLen) return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                  c == '.' || c == ':';
        if (!ok) return false;
    }
    return true;
}

}  // namespace srv
