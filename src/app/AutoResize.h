#pragma once
// Fits a display object to the screen with its aspect ratio kept: scaled to the largest size
// that shows all of it, centred, with the margins left over on two sides.
#include <functional>

#include "runtime/display/DisplayObject.h"

class AutoResize {
public:
    struct Result {
        double deltaX = 0, deltaY = 0;
        double scaleX = 1, scaleY = 1;
        int screenW = 0, screenH = 0;
    };
    // The screen size comes from the root (Main::getStageSize), else from the stage given.
    static Result doResize(const rt::Stage* stage, rt::DisplayObject& target, int fw = 640, int fh = 960,
                           bool landscape = false, std::function<void()> callback = nullptr);
};
