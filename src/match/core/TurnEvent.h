#pragma once
// An event recorded by a turn computation: its type, the step it happened in and its
// arguments, kept in the order they were given. An event holds at most three arguments (the
// impact's x, y and num), stored in place, so recording one takes no heap storage; the names
// of types and arguments are short enough to stay inside their strings.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace match {

using EventValue = std::variant<double, std::string>;

struct EventArg {
    std::string key;
    EventValue value;
};

class EventArgs {
public:
    static constexpr std::size_t MAX_ARGS = 3;

    EventArgs() = default;
    // Arguments beyond MAX_ARGS are dropped; no event of the core has more.
    EventArgs(std::initializer_list<EventArg> args) {
        for (const EventArg& a : args)
            if (vCount < MAX_ARGS) vArgs[vCount++] = a;
    }
    std::size_t size() const { return vCount; }
    bool empty() const { return vCount == 0; }
    const EventArg* begin() const { return vArgs.data(); }
    const EventArg* end() const { return vArgs.data() + vCount; }
    const EventArg& operator[](std::size_t i) const { return vArgs[i]; }

private:
    std::array<EventArg, MAX_ARGS> vArgs{};
    std::size_t vCount = 0;
};

struct TurnEvent {
    std::string type;
    int step = 0;
    EventArgs args;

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
