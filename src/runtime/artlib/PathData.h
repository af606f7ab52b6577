#pragma once
// Reads SVG path data ("M 0 0 L 10 0 Q ... Z") into absolute outline commands.
// Relative commands, the H/V/S/T short forms and elliptic arcs (as cubic curves) are
// resolved here, so that the renderer sees only moves, lines, curves and closes.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/artlib/ArtData.h"

namespace rt::art {

// Throws std::invalid_argument with a short reason when the data is malformed.
std::vector<PathCommand> parsePathData(std::string_view data);

}  // namespace rt::art
