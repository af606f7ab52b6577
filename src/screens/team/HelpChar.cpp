#include "screens/team/HelpChar.h"

#include "app/Global.h"
#include "app/Input.h"
#include "runtime/tween/Tween.h"
#include "screens/team/Card.h"
#include "screens/team/TeamUi.h"

using teamui::child;
using teamui::text;

HelpChar::HelpChar() {
    vGraf = teamui::art("HelpCharGraf");
    teamui::setHtml(child<rt::TextField>(vGraf, "txtTitle"), teamui::bold(text("txtHelpCharTitle")));
    const char* names[3] = {"Force", "Speed", "Vitality"};
    for (int k = 1; k <= 3; ++k) {
        auto line = child<rt::MovieClip>(vGraf, "mcLine" + std::to_string(k));
        std::string name = names[k - 1];
        teamui::setHtml(child<rt::TextField>(line, "txtTitle"), "<b>" + text("txtAttribute" + name) + "</b>", true);
        auto content = child<rt::TextField>(line, "txtContent");
        teamui::setHtml(content, "<b>" + text("txtHelpChar" + name) + "</b>", true);
        teamui::centreOnLine(content);
    }
    for (const char* field : {"txtHitPoints", "txtTraining"}) {
        auto f = child<rt::TextField>(vGraf, field);
        teamui::setHtml(
            f,
            "<b>" + text(field == std::string("txtHitPoints") ? "txtHelpChatHitPoints" : "txtHelpCharTraining") +
                "</b>",
            true);
        teamui::centreOnLine(f);
    }
    addChild(vGraf);
    rt::Point place = teamui::posOf(child<rt::MovieClip>(vGraf, "mcCardTraining"));
    const char* codes[3] = {"AS", "AF", "AV"};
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
    setMouseEnabled(false);
    setMouseChildren(false);
}

void HelpChar::onClick(rt::Event&) {
    removeEventListener(rt::MouseEvent::MOUSE_DOWN, this, &HelpChar::onClick);
    removeEventListener(rt::TouchEvent::TOUCH_BEGIN, this, &HelpChar::onClick);
    rt::Tween::to(rt::TweenTarget(this), 0.3,
                  rt::TweenVars().set("alpha", 0).ownedBy(this).withOnComplete([this] { doRemove(); }));
    teamui::soundSlide();
}

void HelpChar::doRemove() {
    if (parent()) parent()->removeChild(this);
}
