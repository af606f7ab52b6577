/*
 * Keeps a subclass's fields matched to the named children on the timeline, by turning each placing
 * or unplacing into a bindChild call, and resolves dotted paths by walking down one container per
 * name.
 */
#include "art/SymbolClip.h"

#include "runtime/display/DisplayObjectContainer.h"

namespace symbols {

void SymbolClip::bindPlacedChildren() {
    for (int i = 0; i < numChildren(); ++i) {
        rt::DisplayObjectPtr c = getChildAt(i);
        if (c && !c->name().empty()) bindChild(c->name(), c);
    }
}

void SymbolClip::onChildPlaced(const std::string& name, const rt::DisplayObjectPtr& child) {
    if (!name.empty()) bindChild(name, child);
}

void SymbolClip::onChildUnplaced(const std::string& name, const rt::DisplayObjectPtr& child) {
    // A child of the same name placed by the next span may already hold the field.
    if (name.empty()) return;
    if (getChildByName(name) && getChildByName(name) != child) return;
    bindChild(name, nullptr);
}

rt::DisplayObjectPtr SymbolClip::findPath(const std::string& path) const {
    const rt::DisplayObjectContainer* at = this;
    rt::DisplayObjectPtr found;
    size_t pos = 0;
    // For "mcTimer.txtTimerMinut", the first pass finds mcTimer and steps into it, and the second
    // finds the text and returns it. A middle step that is not a container ends the loop with
    // null.
    while (at) {
        size_t dot = path.find('.', pos);
        found = at->getChildByName(path.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos));
        if (!found || dot == std::string::npos) return found;
        at = dynamic_cast<const rt::DisplayObjectContainer*>(found.get());
        pos = dot + 1;
    }
    return nullptr;
}

}  // namespace symbols
