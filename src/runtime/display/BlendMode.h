#pragma once
// How an object's pixels combine with what lies below it.
#include <string>
#include <string_view>

namespace rt {

enum class BlendMode {
    Normal,
    Layer,
    Add,
    Subtract,
    Multiply,
    Screen,
    Lighten,
    Darken,
    Difference,
    Overlay,
    HardLight,
    Invert,
    Alpha,
    Erase
};

// The platform's names ("normal", "add", "multiply", ...); an unknown name reads as Normal.
BlendMode blendModeFromName(std::string_view name);
std::string blendModeName(BlendMode mode);

}  // namespace rt
