/*
 * Shows the given bitmap data from construction until destroy() lets go of it and the converter.
 */
#include "display/particle.h"

#include "display/mcToBitmapMk2.h"

namespace torvik {

particle::particle(std::shared_ptr<rt::BitmapData> pData) : rt::Bitmap(nullptr, "auto", false) {
    setBitmapData(std::move(pData));
}

void particle::destroy() {
    setBitmapData(nullptr);
    vBitmapMk2 = nullptr;
}

}  // namespace torvik
