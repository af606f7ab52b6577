/*
 * Formats a point as labelled text, leaving number formatting to numberToText.
 */
#include "runtime/geom/Point.h"

#include "runtime/value/Numbers.h"

namespace rt {

std::string Point::toString() const { return "(x=" + numberToText(x) + ", y=" + numberToText(y) + ")"; }

}  // namespace rt
