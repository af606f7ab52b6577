#pragma once
// The stage drawn into a picture that keeps the previous drawing, again only where it may
// have changed since then, so that what a new picture costs follows what moved.
//
// Each drawing records the tree as drawn (DrawnTree: every shown object's device matrix,
// colour and the pixels its drawing may touch). The next one walks only the parts of the
// tree whose change stamps say they changed since (see DisplayObject) and compares: an object
// that moved, changed colour, appeared, went or changed its own content adds the pixels it
// covered and the pixels it covers now; an object drawn offscreen (filters, a mask, a blend
// mode) adds its whole layer whatever changed inside it; children that changed order add
// all of theirs. The stage is then drawn clipped to that area, its objects wholly outside it
// left out. The pixels of such a picture equal those of a whole drawing: an object draws
// within its bounds widened by its filters' reach and by two pixels (smoothing, device-width
// lines), and an offscreen layer is made as in a whole drawing whatever area is drawn.
#include <cairo.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/geom/Matrix.h"
#include "runtime/render/DrawnTree.h"

namespace rt {

class Stage;

class StageRedraw {
public:
    // Draws `stage` through `view` into `target` (width x height pixels), which holds the
    // picture that this object drew last, unless reset() was called since. Returns the
    // rectangles of `target` drawn anew: none when nothing that the stage's drawing depends on
    // changed, the whole target the first time or when its size or the view changed. The
    // rectangles are at most MAX_RECTANGLES. Without `cached`, no picture kept from earlier
    // passes is used (see RenderOptions).
    std::vector<PixelBox> draw(cairo_surface_t* target, int width, int height, const Stage& stage, const Matrix& view,
                               bool cached = true);
    // The target no longer holds the last picture (a new one, one that a drawing failed): the
    // next draw() draws it whole.
    void reset() { tree_.reset(); }

    // More rectangles than this are drawn as the one that holds them all.
    static constexpr int MAX_RECTANGLES = 8;
    // A changed area that covers more than this share of the target is drawn whole.
    static constexpr double WHOLE_SHARE = 0.6;

private:
    std::optional<DrawnNode> tree_;  // the tree as last drawn
    uint64_t mark_ = 0;              // the change clock's mark taken before that drawing
    int width_ = 0, height_ = 0;
    Matrix view_;
};

}  // namespace rt
