#pragma once
// Shows a BitmapData, which may be swapped at any time (several Bitmaps may share one).
// A disposed or missing bitmap shows nothing and has empty bounds.
#include <cairo.h>

#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, std::string pixelSnapping = "auto",
                    bool smoothing = false);
    ~Bitmap() override;

    std::string className() const override { return "Bitmap"; }
    const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
    void setBitmapData(std::shared_ptr<BitmapData> d);
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool v);
    // "never", "always" or "auto": snapped bitmaps are drawn on whole device pixels
    // ("auto" only when untransformed apart from translation).
    const std::string& pixelSnapping() const { return pixelSnapping_; }
    void setPixelSnapping(std::string v);

    Rectangle contentBounds() const override;
    void renderContent(cairo_t* cr, const ColorTransform& ct, const RenderOptions& opt) const override;
    bool hitTestContent(double x, double y) const override;

private:
    // A bitmap that stays turned or scaled the same way from one frame to the next (an arrow
    // while the turn plays) is filtered once into device pixels and then copied each frame.
    // The pixels are known by their version alone: no two bitmaps ever share one.
    struct Shown {
        uint64_t version = 0;
        Matrix at;  // the device matrix less its whole pixels
        bool smoothing = false;
        int frames = 0;  // consecutive frames shown this way
        std::shared_ptr<cairo_surface_t> pixels;
        int x = 0, y = 0;  // where pixels start, relative to the whole pixels of the matrix
    };
    // Paints through the cache when the way it is shown has not changed; false when it
    // should be painted directly.
    bool paintShown(cairo_t* cr, const Matrix& m, const ColorTransform& ct) const;

    std::shared_ptr<BitmapData> data_;
    std::string pixelSnapping_;
    bool smoothing_;
    mutable Shown shown_;
};

}  // namespace rt
