#pragma once
// One particle: a bitmap showing one frame of a converter for its whole life, with its own
// position (its centre), speed, scale and spin. The emitter moves it.
#include <memory>

#include "runtime/display/Bitmap.h"
#include "runtime/value/Numbers.h"

namespace torvik {

class mcToBitmapMk2;

class particle : public rt::Bitmap {
public:
    explicit particle(std::shared_ptr<rt::BitmapData> pData);
    std::string className() const override { return "particle"; }

    double vNBFramesDuration = rt::NaN;  // remaining life in frames
    double vSpeedX = rt::NaN, vSpeedY = rt::NaN;
    double vScaleSaved = rt::NaN;  // full scale
    bool vActive = true;
    std::shared_ptr<mcToBitmapMk2> vBitmapMk2;
    int vFrame = 0;
    int vTotalFrames = 0;                 // initial life
    double vX = rt::NaN, vY = rt::NaN;    // centre
    double vTX = rt::NaN, vTY = rt::NaN;  // bitmap corner from the centre
    double vRadius = rt::NaN, vRadiusSaved = rt::NaN;
    double vAngleStart = rt::NaN;  // radians
    double vAngle = rt::NaN;       // spin per frame, radians
    double vRX = rt::NaN, vRY = rt::NaN;

    // Drops the bitmap data and the converter.
    void destroy();
};

}  // namespace torvik
