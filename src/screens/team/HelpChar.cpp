/*
 * Builds a complete help page in its constructor: translated texts first, then a fan of three
 * cards, then the placing at the middle of the screen.
 */
#include "screens/team/HelpChar.h"

#include "app/Global.h"
#include "app/Input.h"
#include "runtime/tween/Tween.h"
#include "screens/ScreenKit.h"
#include "screens/team/Card.h"
#include "screens/team/TeamUi.h"

using screenkit::text;
using teamui::child;

HelpChar::HelpChar() {
    vGraf = teamui::art("HelpCharGraf");
    screenkit::setHtml(child<rt::TextField>(vGraf, "txtTitle"), screenkit::bold(text("txtHelpCharTitle")));
    // Each name completes two text keys: "Force" reads txtAttributeForce and txtHelpCharForce. The
    // art counts its lines from 1, hence the k - 1 for the array.
    const char* names[3] = {"Force", "Speed", "Vitality"};
    for (int k = 1; k <= 3; ++k) {
        auto line = child<rt::MovieClip>(vGraf, "mcLine" + std::to_string(k));
        std::string name = names[k - 1];
        screenkit::setHtmlToFit(child<rt::TextField>(line, "txtTitle"), "<b>" + text("txtAttribute" + name) + "</b>");
        auto content = child<rt::TextField>(line, "txtContent");
        screenkit::setHtmlToFit(content, "<b>" + text("txtHelpChar" + name) + "</b>");
        teamui::centreOnLine(content);
    }
    for (const char* field : {"txtHitPoints", "txtTraining"}) {
        auto f = child<rt::TextField>(vGraf, field);
        screenkit::setHtmlToFit(
            f, "<b>" + text(field == std::string("txtHitPoints") ? "txtHelpChatHitPoints" : "txtHelpCharTraining") +
                   "</b>");
        teamui::centreOnLine(f);
    }
    addChild(vGraf);
    rt::Point place = screenkit::posOf(child<rt::MovieClip>(vGraf, "mcCardTraining"));
    const char* codes[3] = {"AS", "AF", "AV"};
    // Counting from -1 to 1 gives both offset and tilt: AS sits 30 to the left at -10 degrees, AF
    // upright on the anchor, AV 30 to the right at 10 degrees.
    for (int j = -1; j <= 1; ++j) {
        auto card = rt::make<Card>("Card", codes[j + 1], 0, true);
        card->setScaleX(0.7);
        card->setScaleY(0.7);
        card->setX(place.x + 30 * j);
        card->setY(place.y);
        card->setRotation(10 * j);
        vGraf->addChild(card);
    }
    setX(Global::vSize.x * 0.5);
    setY(Global::vSize.y * 0.5);
    // Both switches are needed, the first for the page itself and the second for what it contains,
    // cards included.
    setMouseEnabled(false);
    setMouseChildren(false);
}

void HelpChar::onClick(rt::Event&) {
    // The listeners go first, so a second press during the fade cannot start another one.
    removeEventListener(rt::MouseEvent::MOUSE_DOWN, this, &HelpChar::onClick);
    removeEventListener(rt::TouchEvent::TOUCH_BEGIN, this, &HelpChar::onClick);
    rt::Tween::to(rt::TweenTarget(this), 0.3,
                  rt::TweenVars().set("alpha", 0).ownedBy(this).withOnComplete([this] { doRemove(); }));
    screenkit::sound(&SoundList::onSlide);
}

void HelpChar::doRemove() {
    if (parent()) parent()->removeChild(this);
}
