#pragma once
// Shows the score panel through a bitmap of it (a bitmap view of the piece graphics), drawn
// again only when the panel changes, its texts included: the scores, the names and the clock
// change a few times a minute, while the panel's vector drawing and text would cost more to
// draw every frame than the rest of the HUD.
#include <memory>

#include "display/CachedView.h"

namespace match {

class TextPanelView : public torvik::CachedView {
public:
    explicit TextPanelView(std::shared_ptr<rt::DisplayObject> pPanel) : CachedView(std::move(pPanel)) {}
    std::string className() const override { return "TextPanelView"; }

    void renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const override;
    bool hitTestContent(double, double) const override { return false; }
};

}  // namespace match
