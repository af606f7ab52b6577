#pragma once
// The root of the display list. Defaults: a 640 x 960 design area, 60 frames per second,
// white, quality "high", align "" (centred) and scale mode "showAll". The frame rate is the
// current host's when there is one (setting it sets the host's).
#include <memory>

#include "runtime/display/DisplayObjectContainer.h"

namespace rt {

class InputRouter;

class Stage : public DisplayObjectContainer {
public:
    static constexpr double DEFAULT_WIDTH = 640;
    static constexpr double DEFAULT_HEIGHT = 960;

    Stage(double width = DEFAULT_WIDTH, double height = DEFAULT_HEIGHT);
    ~Stage() override;
    std::string className() const override { return "Stage"; }

    double stageWidth() const { return width_; }
    double stageHeight() const { return height_; }
    // Changes the stage size and dispatches RESIZE.
    void setStageSize(double width, double height);
    double fullScreenWidth() const { return fullWidth_; }
    double fullScreenHeight() const { return fullHeight_; }
    void setFullScreenSize(double w, double h) {
        fullWidth_ = w;
        fullHeight_ = h;
    }

    double frameRate() const;
    void setFrameRate(double fps);
    uint32_t color() const { return color_; }
    void setColor(uint32_t c);
    const std::string& quality() const { return quality_; }
    void setQuality(std::string q);
    const std::string& align() const { return align_; }
    void setAlign(std::string a) { align_ = std::move(a); }
    const std::string& scaleMode() const { return scaleMode_; }
    void setScaleMode(std::string m) { scaleMode_ = std::move(m); }

    InputRouter& input() { return *input_; }

    // The object that has the keyboard focus: typed text goes to it when it is an input
    // text field on this stage. Null when nothing has the focus, or once the object has
    // left the stage. The object that gets or loses the focus draws anew (a field's caret).
    std::shared_ptr<DisplayObject> focus() const;
    void setFocus(const std::shared_ptr<DisplayObject>& object);

private:
    double width_, height_;
    double fullWidth_, fullHeight_;
    double frameRate_ = 60;
    uint32_t color_ = 0xFFFFFF;
    std::string quality_ = "high";
    std::string align_;
    std::string scaleMode_ = "showAll";
    std::unique_ptr<InputRouter> input_;
    std::weak_ptr<DisplayObject> focus_;
};

}  // namespace rt
