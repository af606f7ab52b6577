#pragma once
// The untyped arguments of the particle emitters, as types: where particles spawn (a
// display object whose bounds are re-read for every particle, a rectangle, a point, or
// nothing: the emitter's origin) and what they show (one converter or a list of them).
#include <memory>
#include <variant>
#include <vector>

#include "runtime/display/DisplayObject.h"
#include "runtime/geom/Point.h"
#include "runtime/geom/Rectangle.h"

namespace torvik {

class mcToBitmapMk2;

using ParticlePosition = std::variant<std::monostate, rt::DisplayObjectPtr, rt::Rectangle, rt::Point>;

struct ParticleArt {
    ParticleArt() = default;
    ParticleArt(std::shared_ptr<mcToBitmapMk2> converter) : given(converter != nullptr), single(true) {
        if (converter) list.push_back(std::move(converter));
    }
    ParticleArt(std::vector<std::shared_ptr<mcToBitmapMk2>> converters) : list(std::move(converters)), given(true) {}

    std::vector<std::shared_ptr<mcToBitmapMk2>> list;
    bool given = false;   // some art was passed
    bool single = false;  // it was one converter, not a list
};

}  // namespace torvik
