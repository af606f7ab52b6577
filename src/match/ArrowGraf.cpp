/*
 * Builds a piece's order arrow and its outline twin from the same two match images and puts both
 * on the players' layer. The constructor creates both sprites, so the other methods use them
 * without a check. showOutline copies the arrow's place, rotation and length at the moment of the
 * call, so a later move of the arrow needs another call.
 */
#include "match/ArrowGraf.h"

#include "display/bitmapClip.h"
#include "match/VRN_Main.h"
#include "runtime/display/Sprite.h"

namespace match {

namespace {

std::shared_ptr<torvik::bitmapClip> part(VRN_Main& game, const char* image, rt::Sprite& holder) {
    auto clip = rt::make<torvik::bitmapClip>(game.image(image), "stop");
    holder.addChild(clip);
    return clip;
}

}  // namespace

ArrowGraf::ArrowGraf(VRN_Main& game, const VRN_Brob& body) : vGame(game) {
    vArrow = rt::make<rt::Sprite>();
    vArrowLine = part(game, "arrow_line", *vArrow);
    vArrowEnd = part(game, "arrow_end", *vArrow);
    if (body.vTeam != game.vCurTeam) {
        vArrowLine->gotoAndStop(22);
        vArrowEnd->gotoAndStop(22);
    }
    vArrowOutline = rt::make<rt::Sprite>();
    vArrowOutline->setVisible(false);
    vArrowOutlineLine = part(game, "arrow_line", *vArrowOutline);
    vArrowOutlineEnd = part(game, "arrow_end", *vArrowOutline);
    vArrowOutlineLine->gotoAndStop("Outline");
    vArrowOutlineEnd->gotoAndStop("Outline");
    if (game.layerPlayers) {
        game.layerPlayers->addChild(vArrow);
        game.layerPlayers->addChild(vArrowOutline);
    }
}

ArrowGraf::~ArrowGraf() { remove(); }

void ArrowGraf::hide() {
    vArrow->setVisible(false);
    hideOutline();
}

void ArrowGraf::hideOutline() { vArrowOutline->setVisible(false); }

bool ArrowGraf::shown() const { return vArrow->visible(); }

double ArrowGraf::shaftWidth() const { return vArrowLine->width(); }

void ArrowGraf::showOutline() {
    // A hidden arrow or a shaft under 3 wide gets no outline. The limit also keeps the width set
    // below from going negative: a shaft of 40 gives 37, one of 3 gives 0.
    if (!vArrow->visible() || vArrowLine->width() < 3) {
        vArrowOutline->setVisible(false);
        return;
    }
    // The outline goes to the top of the layer while the arrow itself keeps its depth.
    if (auto* layer = vGame.layerPlayers.get()) layer->setChildIndex(vArrowOutline.get(), layer->numChildren() - 1);
    vArrowOutline->setX(vArrow->x());
    vArrowOutline->setY(vArrow->y());
    vArrowOutline->setRotation(vArrow->rotation());
    vArrowOutlineLine->setWidth(vArrowLine->width() - 3);
    vArrowOutlineEnd->setX(vArrowEnd->x());
    vArrowOutline->setVisible(true);
}

// An arrow that remove() has already taken off is left alone, since only a child of the layer can
// be given an index.
void ArrowGraf::toBottom() {
    if (auto* layer = vGame.layerPlayers.get(); layer && layer->contains(vArrow.get()))
        layer->setChildIndex(vArrow.get(), 0);
}

void ArrowGraf::remove() {
    // A clip without a parent is skipped, so the destructor can follow an explicit remove().
    for (auto* clip : {vArrow.get(), vArrowOutline.get()})
        if (clip && clip->parent()) clip->parent()->removeChild(clip);
}

}  // namespace match
