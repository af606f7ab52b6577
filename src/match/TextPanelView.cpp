#include "match/TextPanelView.h"

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/text/TextField.h"

namespace match {

namespace {

void hashTexts(const rt::DisplayObject& o, uint64_t& h) {
    if (!o.visible()) return;
    if (auto* field = dynamic_cast<const rt::TextField*>(&o)) {
        for (unsigned char c : field->htmlText()) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;
    }
    if (auto* c = dynamic_cast<const rt::DisplayObjectContainer*>(&o))
        for (const auto& child : c->children()) hashTexts(*child, h);
}

}  // namespace

uint64_t TextPanelView::textSignature(const rt::DisplayObject& pObject) {
    uint64_t h = 1469598103934665603ull;
    hashTexts(pObject, h);
    return h;
}

void TextPanelView::renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions&) const {
    if (!vSource || !vSource->visible()) return;
    uint64_t texts = textSignature(*vSource);
    bool changed = texts != vText;
    vText = texts;
    if (changed) vWhole.made = false;
    // The panel stays put on the screen: drawn in the screen's pixels, copied as it is.
    renderAligned(cr, ct, changed);
}

}  // namespace match
