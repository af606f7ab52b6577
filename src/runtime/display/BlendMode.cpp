/*
 * Translates blend modes to names and back by searching one table, so both directions agree.
 */
#include "runtime/display/BlendMode.h"

#include <array>
#include <utility>

namespace rt {

namespace {
constexpr std::array<std::pair<BlendMode, std::string_view>, 14> kNames{{
    {BlendMode::Normal, "normal"},
    {BlendMode::Layer, "layer"},
    {BlendMode::Add, "add"},
    {BlendMode::Subtract, "subtract"},
    {BlendMode::Multiply, "multiply"},
    {BlendMode::Screen, "screen"},
    {BlendMode::Lighten, "lighten"},
    {BlendMode::Darken, "darken"},
    {BlendMode::Difference, "difference"},
    {BlendMode::Overlay, "overlay"},
    {BlendMode::HardLight, "hardlight"},
    {BlendMode::Invert, "invert"},
    {BlendMode::Alpha, "alpha"},
    {BlendMode::Erase, "erase"},
}};
}

// The match is exact and case-sensitive: "Multiply" finds nothing and gives Normal, which callers
// can't tell from a real "normal".
BlendMode blendModeFromName(std::string_view name) {
    for (auto& [mode, n] : kNames)
        if (n == name) return mode;
    return BlendMode::Normal;
}

// A mode without a table entry falls back to "normal".
std::string blendModeName(BlendMode mode) {
    for (auto& [m, n] : kNames)
        if (m == mode) return std::string(n);
    return "normal";
}

}  // namespace rt
