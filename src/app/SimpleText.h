#pragma once
// A centred one-line text label (art GrafSimpleText). Type 2 uses the alternate look and is
// also centred vertically on its position.
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

class SimpleText : public rt::Sprite {
public:
    // A new label at (x, y), added to parent.
    static std::shared_ptr<SimpleText> create(rt::DisplayObjectContainer& parent, const std::string& text, double x,
                                              double y, int type = 1);
    SimpleText(const std::string& text, double x, double y, int type = 1);

    int vType = 0;
    std::shared_ptr<rt::MovieClip> vGraf;

    virtual void setText(const std::string& text);
    virtual void setColor(uint32_t color);

private:
    // Where the label art sits before the vertical centring of type 2, so that each new text is
    // centred from there instead of moving the label a little further every time.
    double vBaseY = 0;
};
