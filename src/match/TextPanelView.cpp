#include "match/TextPanelView.h"

namespace match {

void TextPanelView::renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const {
    if (!vSource || !vSource->visible() || renderSource(cr, ct, opt)) return;
    // The panel stays put on the screen: drawn in the screen's pixels, copied as it is, drawn
    // again when anything in it changes (a score, a name, the clock).
    renderAligned(cr, ct, false);
}

}  // namespace match
