/*
 * Takes the screen size from the root, else the stage, else the design size itself, and fits a box
 * of fw by fh into it. Position and scale are written to the target first, then read back, so the
 * result reports what the target holds.
 */
#include "app/AutoResize.h"

#include <utility>

#include "app/Global.h"
#include "app/Main.h"
#include "runtime/display/Stage.h"
#include "runtime/value/Numbers.h"

AutoResize::Result AutoResize::doResize(const rt::Stage* stage, rt::DisplayObject& target, int fw, int fh,
                                        bool landscape, std::function<void()>) {
    rt::Point size(fw, fh);
    if (Global::vRoot) size = Global::vRoot->getStageSize();
    else if (stage != nullptr) size = rt::Point(stage->fullScreenWidth(), stage->fullScreenHeight());
    Result r;
    r.screenW = rt::toInt(size.x);
    r.screenH = rt::toInt(size.y);
    if (landscape && r.screenW < r.screenH) std::swap(r.screenW, r.screenH);
    // Width is tried first: 640 by 960 on 1080 by 1920 gives a height of 1620, so 150 stays free
    // above and below. On 768 by 1024 the height would be 1152, so the height rules instead and
    // the width becomes about 683.
    double newW = r.screenW, newH = static_cast<double>(r.screenW) * fh / fw;
    if (r.screenH < newH) {
        newW = static_cast<double>(r.screenH) * fw / fh;
        newH = r.screenH;
    }
    target.setX((r.screenW - newW) / 2);
    target.setY((r.screenH - newH) / 2);
    target.setScaleX(newW / fw);
    target.setScaleY(newH / fh);
    r.deltaX = target.x();
    r.deltaY = target.y();
    r.scaleX = target.scaleX();
    r.scaleY = target.scaleY();
    return r;
}
