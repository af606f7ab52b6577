#pragma once
// One rasterised frame: the pixels, the offset of their top-left corner from the source
// clip's registration point (in the clip's parent units) and the scale at which they must be
// shown to match the clip's size (1 / drawing scale). Bitmap clips and particles borrow it
// from the converter that made it.
#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/value/Numbers.h"

namespace torvik {

class bitmapObject {
public:
    std::shared_ptr<rt::BitmapData> vBD;
    double vX = rt::NaN;
    double vY = rt::NaN;
    double vScaleX = rt::NaN;
    double vScaleY = rt::NaN;
};

}  // namespace torvik
