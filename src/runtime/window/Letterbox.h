#pragma once
// Fits the design area into a window: scaled by the largest factor that shows all of
// it, centred, with bars on the two sides that are left over.
namespace rt {

struct Letterbox {
    double scale = 1;
    double offsetX = 0, offsetY = 0;  // top-left corner of the design area in the window

    static Letterbox fit(double windowW, double windowH, double designW, double designH);
    // Window point -> design point (may lie outside the design area, in the bars).
    double toDesignX(double windowX) const { return (windowX - offsetX) / scale; }
    double toDesignY(double windowY) const { return (windowY - offsetY) / scale; }
};

}  // namespace rt
