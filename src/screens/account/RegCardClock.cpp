/*
 * Counts whole seconds down through a chain of delayed calls: each tick lowers the count, redraws
 * and schedules the next while time is left. At zero, refresh hides the clock and adds the finish
 * button; a duration of zero or less gets there at once, without a tick.
 */
#include "screens/account/RegCardClock.h"

#include <cmath>
#include <cstdio>

#include "app/ButtonGrafBitmap.h"
#include "app/Global.h"
#include "app/Input.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/text/TextField.h"
#include "runtime/tween/Tween.h"
#include "runtime/value/Numbers.h"

// Part seconds are rounded up, so 4.2 becomes 5 and the button does not come early.
RegCardClock::RegCardClock(double seconds, std::function<void()> onFinish)
    : vSeconds(seconds > 0 ? rt::toInt(std::ceil(seconds)) : 0), vOnFinish(std::move(onFinish)) {
    vGraf = rt::ArtLibrary::createAs<rt::MovieClip>("CountdownGraf");
    if (vGraf) addChild(vGraf);
    refresh();
    if (vSeconds > 0) rt::Tween::delayedCall(1, this, [this] { tick(); });
}

std::string RegCardClock::format(int seconds) {
    char text[32];
    // 3725 seconds give "1:02:05" and 125 give "02:05".
    int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0) std::snprintf(text, sizeof text, "%d:%02d:%02d", h, m, s);
    else std::snprintf(text, sizeof text, "%02d:%02d", m, s);
    return text;
}

void RegCardClock::tick() {
    if (vSeconds <= 0) return;
    --vSeconds;
    refresh();
    if (vSeconds > 0) rt::Tween::delayedCall(1, this, [this] { tick(); });
}

void RegCardClock::refresh() {
    if (vGraf) {
        vGraf->setVisible(vSeconds > 0);
        if (auto time = vGraf->getChild<rt::TextField>("txtTime")) time->setText(format(vSeconds));
    }
    // The button is made once; another refresh at zero must not add a second one.
    if (vSeconds > 0 || vFinishButton) return;
    vFinishButton = rt::make<ButtonTextBitmap>("Menu_TextButtonFinish", "<B>" + Global::getText("txtFinish") + "</B>");
    vFinishButton->setName("btFinish");
    addChild(vFinishButton);
    vFinishButton->addEventListener(input::pressType(), this, [this](rt::Event&) {
        if (vOnFinish) vOnFinish();
    });
}
