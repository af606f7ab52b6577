#pragma once
// Shows a BitmapData, which may be swapped at any time (several Bitmaps may share one).
// A disposed or missing bitmap shows nothing and has empty bounds.
#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

class Bitmap : public DisplayObject {
public:
    explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, std::string pixelSnapping = "auto",
                    bool smoothing = false)
        : data_(std::move(data)), pixelSnapping_(std::move(pixelSnapping)), smoothing_(smoothing) {}

    std::string className() const override { return "Bitmap"; }
    const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
    void setBitmapData(std::shared_ptr<BitmapData> d) { data_ = std::move(d); }
    bool smoothing() const { return smoothing_; }
    void setSmoothing(bool v) { smoothing_ = v; }
    // "never", "always" or "auto": snapped bitmaps are drawn on whole device pixels
    // ("auto" only when untransformed apart from translation).
    const std::string& pixelSnapping() const { return pixelSnapping_; }
    void setPixelSnapping(std::string v) { pixelSnapping_ = std::move(v); }

    Rectangle contentBounds() const override;
    void renderContent(cairo_t* cr, const ColorTransform& ct, const RenderOptions& opt) const override;
    bool hitTestContent(double x, double y) const override;

private:
    std::shared_ptr<BitmapData> data_;
    std::string pixelSnapping_;
    bool smoothing_;
};

}  // namespace rt
