#pragma once
// The character figure's bitmap view: a turning figure costs little more than a standing one.
#include <cstdint>
#include <map>
#include <memory>

#include "display/CachedView.h"

namespace match {

class PersoGrafMain;

// The character figure's view: as CachedView, with the body and the head apart:
// - the body: every part turns by the same angle about the figure's centre, so it is drawn
//   once upright and shown turned; it is drawn again when a part changes frame, moves or
//   scales, or a drawing inside it changes;
// - the 3D head: one bitmap per 5-degree step of its turn, made when first needed;
// - what stands over the body (the hit-point pips, the knock-out stars): drawn again when it
//   changes.
// A figure whose parts do not all turn about its centre (the flat head of a menu figure sits
// off the centre) is drawn whole.
class PersoCache : public torvik::CachedView {
public:
    explicit PersoCache(std::shared_ptr<PersoGrafMain> pFigure);
    std::string className() const override { return "PersoCache"; }

    const std::shared_ptr<PersoGrafMain>& figure() const { return vFigure; }
    static constexpr double HEAD_STEP = 5;

    void renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const override;

private:
    bool rigid() const;
    void renderParts(cairo_t* cr, const rt::ColorTransform& ct, double scale) const;

    std::shared_ptr<PersoGrafMain> vFigure;
    mutable Image vBody, vOver;
    mutable std::map<int, Image> vHeads;
    mutable uint64_t vHeadOf = 0;  // the id of the head the head pictures show
};

}  // namespace match
