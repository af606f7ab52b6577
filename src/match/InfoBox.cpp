/*
 * Shows a text panel at the top edge of the screen and slides it in and out by tweens on y. vGraf
 * is null when the art is missing or the panel has left, and remove and destroy both test it, so
 * either may follow the other.
 */
#include "match/InfoBox.h"

#include "app/Global.h"
#include "app/Lang.h"
#include "art/ArtClasses.h"
#include "display/Toolz.h"
#include "match/VRN_Main.h"
#include "runtime/text/TextField.h"
#include "runtime/tween/Tween.h"

namespace match {

InfoBox::InfoBox(VRN_Main* game, const std::string& text) : vGame(game) {
    auto graf = symbols::GameInfobox::create();
    if (!graf) {
        Global::myTrace("InfoBox no GameInfobox");
        return;
    }
    vGraf = graf;
    if (vGame->layerInterface) vGame->layerInterface->addChild(graf);
    graf->setY(-0.5 * Global::vSize.y);
    Global::adjustPos(*graf, 0, -1);
    if (graf->txtTitle) {
        graf->txtTitle->setHtmlText("<b>" + text + "</b>");
        if (Global::vLang) Global::vLang->checkSans(*graf->txtTitle, true);
        torvik::Toolz::textReduce(*graf->txtTitle);
    }
    // The tween runs from the given y to the present one, so the panel must be in its final place
    // first: one at -300 starts from -400.
    rt::Tween::from(graf, 0.3, rt::TweenVars().set("y", graf->y() - 100).withDelay(0.5));
}

InfoBox::~InfoBox() { destroy(); }

void InfoBox::remove() {
    if (!vGraf) return;
    rt::Tween::to(vGraf, 0.3, rt::TweenVars().set("y", vGraf->y() - 100));
    // The panel leaves on its own time: the delayed call keeps it until it is gone.
    auto graf = vGraf;
    vGraf.reset();
    // The match owns the call, not this box, so the panel's removal does not depend on the box
    // living on.
    rt::Tween::delayedCall(0.3, rt::Owner(static_cast<const rt::Lifetime*>(vGame)), [graf] {
        if (graf->parent()) graf->parent()->removeChild(graf.get());
    });
}

void InfoBox::destroy() {
    if (vGraf && vGraf->parent()) vGraf->parent()->removeChild(vGraf.get());
    vGraf.reset();
}

}  // namespace match
