#pragma once
// The order arrow of one piece and its outline copy: a shaft and a head (bitmap clips of the
// match images "arrow_line" and "arrow_end") in a clip on the players' layer. The opponent's
// arrows show frame 22 (its colour); the outline shows the frame labelled "Outline".
#include <memory>

#include "match/core/DPoint.h"

namespace torvik {
class bitmapClip;
}

namespace rt {
class Sprite;
}

namespace match {

class VRN_Main;
class VRN_Brob;

class ArrowGraf {
public:
    std::shared_ptr<rt::Sprite> vArrow, vArrowOutline;
    std::shared_ptr<torvik::bitmapClip> vArrowLine, vArrowEnd, vArrowOutlineLine, vArrowOutlineEnd;

    ArrowGraf(VRN_Main& game, const VRN_Brob& body);
    ~ArrowGraf();

    void hide();
    void hideOutline();
    void showOutline();
    // The arrow goes under the pieces (end of a drag).
    void toBottom();
    void remove();
    bool shown() const;
    double shaftWidth() const;

private:
    VRN_Main& vGame;
};

}  // namespace match
