#pragma once
// An event recorded by a turn computation: its type, the step it happened in and its
// arguments, kept in the order they were given.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace match {

using EventValue = std::variant<double, std::string>;

struct EventArg {
    std::string key;
    EventValue value;
};

struct MatchEvent {
    std::string type;
    int step = 0;
    std::vector<EventArg> args;

    // The argument as a number (0 when absent or a text).
    double number(std::string_view key) const {
        for (const auto& a : args)
            if (a.key == key && std::holds_alternative<double>(a.value)) return std::get<double>(a.value);
        return 0;
    }
    // The argument as a text ("" when absent or a number).
    std::string text(std::string_view key) const {
        for (const auto& a : args)
            if (a.key == key && std::holds_alternative<std::string>(a.value)) return std::get<std::string>(a.value);
        return "";
    }
};

}  // namespace match
