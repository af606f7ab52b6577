#include "art/SymbolSprite.h"

#include <map>

namespace symbols {

SymbolSprite::SymbolSprite(std::shared_ptr<const rt::SymbolDef> def) : def_(std::move(def)) {}

void SymbolSprite::build() {
    if (!def_) return;
    // The art library builds a plain sprite symbol the same way; a class of its own needs
    // the children inside itself, so the first frame is placed here.
    std::map<std::string, rt::DisplayObjectPtr> byLayer;
    for (const rt::TimelineLayer& layer : def_->layers) {
        for (const rt::TimelinePlacement& p : layer.spans) {
            if (p.from != 1 || !p.create) continue;
            rt::DisplayObjectPtr child = p.create();
            if (!child) continue;
            if (!p.name.empty()) child->setName(p.name);
            if (!p.keys.empty()) {
                child->setMatrix(p.keys.front().matrix);
                child->setColorTransform(p.keys.front().colorTransform);
                child->setVisible(p.keys.front().visible);
            }
            addChild(child);
            byLayer[layer.name] = child;
            if (!p.name.empty()) bindChild(p.name, child);
        }
    }
    for (const rt::TimelineLayer& layer : def_->layers) {
        if (layer.maskedBy.empty()) continue;
        auto masked = byLayer.find(layer.name), mask = byLayer.find(layer.maskedBy);
        if (masked != byLayer.end() && mask != byLayer.end()) masked->second->setMask(mask->second);
    }
}

}  // namespace symbols
