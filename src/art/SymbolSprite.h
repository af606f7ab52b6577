#pragma once
// The base of the art symbol classes without a timeline (`earth2d`, `triangles`,
// `GameBallMask`): a sprite holding what the symbol's first frame shows, with its named
// children as typed fields and its masks applied. It has no frames to go to.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display/Sprite.h"
#include "runtime/display/SymbolDef.h"

namespace symbols {

class SymbolSprite : public rt::Sprite {
public:
    explicit SymbolSprite(std::shared_ptr<const rt::SymbolDef> def);
    std::string className() const override { return def_ && !def_->className.empty() ? def_->className : "Sprite"; }

    // The typed fields, by instance name (empty ones included).
    virtual std::vector<std::pair<std::string, rt::DisplayObjectPtr>> fields() const { return {}; }

protected:
    virtual void bindChild(const std::string& /*name*/, const rt::DisplayObjectPtr& /*child*/) {}
    // Builds the first frame's children; the derived class calls it once it exists, so
    // that its fields are bound.
    void build();

private:
    std::shared_ptr<const rt::SymbolDef> def_;
};

}  // namespace symbols
