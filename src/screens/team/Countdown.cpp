/*
 * Counts a job's seconds down on the local clock and leads it to its end, either by waiting or
 * through a speed-up. Once init has built the art, each wake runs onFrame, which takes off the
 * time gone, redraws through refreshTime and books the next wake with countLater. The arrow turns
 * on a separate chain of calls in nextTick. A speed-up passes from askSpeedUp through
 * onSpeedUpConfirm to afterSpeedUp and joins the normal end in doFinish, whose server answer goes
 * to afterFinish. The time left and the piece's status decide the branch at nearly every step, so
 * their order of change matters.
 */
#include "screens/team/Countdown.h"

#include <algorithm>
#include <cmath>

#include "app/ButtonGrafBitmap.h"
#include "app/Global.h"
#include "app/Lang.h"
#include "app/MsgBox.h"
#include "app/TopBar.h"
#include "online/Online.h"
#include "online/Online_Char.h"
#include "online/Online_User.h"
#include "runtime/host/Host.h"
#include "runtime/text/TextField.h"
#include "runtime/tween/Tween.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/team/PersoForm.h"
#include "screens/team/TeamUi.h"

using screenkit::text;

Countdown::Countdown(Callback callback, double time, bool autoStart, std::shared_ptr<Online_Char> piece,
                     PersoForm* form, Callback waitingCallback)
    : vCallback(std::move(callback)),
      vTime0(rt::NaN),
      vTime(time),
      vSpeedUpChar(std::move(piece)),
      vPersoForm(form),
      vWaitingCallback(std::move(waitingCallback)),
      vAutoStart(autoStart) {
    // The form is kept as a raw pointer, so its lifetime token is stored beside it. form() checks
    // that token, because a server answer may arrive after the form has gone.
    if (form) vPersoFormAlive = form->lifetimeToken();
    rt::Tween::delayedCall(0.1, this, [this] { init(); });
}

Countdown::~Countdown() = default;

void Countdown::init() {
    if (vInitDone) return;
    vInitDone = true;
    if (vAutoStart) {
        // The starting mark is taken here and not in the constructor, so the delay before init is
        // not taken off the time.
        vTime0 = rt::getTimer();
        addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &Countdown::onRemoved);
        vListening = true;
    }
    vGraf = teamui::art("CountdownGraf");
    vGraf->setName("mcCountdownGraf");
    addChild(vGraf);
    // setRefreshIcon may have been called before the art existed; the wish it left is carried out
    // now.
    if (vWantsRefreshIcon) setRefreshIcon();
    if (vSpeedUpChar) {
        vSpeedUp = teamui::art("SpeedUpGraf");
        vSpeedUp->setName("btSpeedUp");
        vGraf->addChild(vSpeedUp);
        teamui::onTap(*vSpeedUp, this, [this](rt::Event& e) { onClickSpeedUp(e); });
    }
    if (vAutoStart) nextTick();
    refreshTime();
    // With no time left, refreshTime has already shown the finish button and no wake is booked.
    if (vAutoStart && vTime > 0) countLater();
}

std::string Countdown::formatTime(double seconds) {
    // Rounding comes before the split into units, so 59.6 becomes 60 and shows one minute instead
    // of 60 seconds.
    long long total = static_cast<long long>(rt::roundHalfUp(seconds));
    if (total <= 0) return "";
    long long s = total % 60;
    long long m = (total / 60) % 60;
    long long h = (total / 3600) % 24;
    long long d = total / 86400;
    // Each amount with its unit as the language writes it ("#h", "#mn" …), one blank apart.
    std::string out;
    auto add = [&out](const char* key, long long n) {
        if (!out.empty()) out += " ";
        // Plain text: the field shows it as it is, without the language's font markup.
        out += Global::fillText(Global::getText(key, false), {{"#", std::to_string(n)}}, false);
    };
    // The larger the time, the coarser the text: 90061 seconds show 1 day, 1 hour and 1 minute and
    // drop the last second, while 3725 show 1 hour and 2 minutes. Hours stay beside days even at
    // 0, but zero minutes or seconds are left out.
    if (d >= 1) {
        add("txtTimeDays", d);
        add("txtTimeHours", h);
        if (m >= 1) add("txtTimeMinutes", m);
    } else if (h >= 1) {
        add("txtTimeHours", h);
        if (m >= 1) add("txtTimeMinutes", m);
    } else {
        if (m >= 1) add("txtTimeMinutes", m);
        if (s >= 1) add("txtTimeSeconds", s);
    }
    return out;
}

void Countdown::fitTime(rt::TextField& field) {
    // Some languages write longer units: the text gets smaller until it fits the plate, in
    // place (it is redrawn every second).
    rt::TextFormat format = field.getTextFormat();
    double size = format.size.value_or(field.defaultTextFormat().size.value_or(0));
    // A horizontal scroll range above zero means that the text is wider than its field. Each pass
    // takes one off the size and measures again; the minimum ends the loop for a text that cannot
    // fit.
    while (field.maxScrollH() > 0 && size > TIME_MIN_SIZE) {
        format.size = --size;
        field.setTextFormat(format);
    }
}

std::optional<int> Countdown::speedUpCost(int seconds) {
    // Without a server there is no price: refreshTime then shows "?" and askSpeedUp gives an error
    // message.
    Online* s = screenkit::server();
    if (!s) return std::nullopt;
    return s->getSpeedUpCost(seconds);
}

void Countdown::refreshTime() {
    if (vTime <= 0) {
        // An injury that has run out turns active before the button is made. showFinishButton
        // reads that status and goes straight on to doFinish, so no tap is needed.
        if (vSpeedUpChar && vSpeedUpChar->vStatus == "injury") vSpeedUpChar->vStatus = "active";
        showFinishButton();
        return;
    }
    int total = static_cast<int>(rt::roundHalfUp(vTime));
    if (auto field = teamui::child<rt::TextField>(vGraf, "txtTime")) {
        field->setText(formatTime(vTime));
        fitTime(*field);
    }
    if (!vSpeedUp || !vSpeedUpChar) return;
    const std::string& status = vSpeedUpChar->vStatus;
    // An active piece has nothing to speed up, and an injury is paid with a card, so it gets
    // another frame and no gold price. Any other status shows the price for the rounded seconds,
    // which therefore falls along with the text.
    if (status == "active") {
        vSpeedUp->setVisible(false);
    } else if (status == "injury") {
        vSpeedUp->gotoAndStop(2);
    } else {
        auto cost = speedUpCost(total);
        auto field = teamui::child<rt::TextField>(vSpeedUp, "txtCost");
        if (field) {
            field->setHtmlText(screenkit::bold(cost ? std::to_string(*cost) : "?"));
            if (Global::vLang) Global::vLang->checkSans(*field, false);
        }
    }
}

void Countdown::onFrame() {
    // The end of an injury can make the form rebuild itself and drop this clock in the middle of
    // the call. The local reference keeps the object alive until the method returns.
    auto keep = weak_from_this().lock();
    // Zero marks this wake as used. The test at the end then books another only if nothing called
    // in between has done so.
    vCountCall = 0;
    double now = rt::getTimer();
    double elapsed = now - vTime0;
    vTime0 = now;
    // The measured time is taken off, not a fixed step, so a late wake does not slow the count:
    // 2300 ms since the last mark take off 2.3 s.
    vTime -= elapsed / 1000;
    if (vTime < 0) vTime = 0;
    refreshTime();
    // The display has already changed to its finished state when the callback runs, and the return
    // leaves no wake booked.
    if (vTime == 0) {
        stopTimer();
        if (vCallback) vCallback();
        return;
    }
    if (vCountCall == 0) countLater();
}

void Countdown::countLater() {
    // Any earlier wake is cancelled first, so at most one is pending however often this is called.
    rt::cancelCall(vCountCall);
    // The text shows the seconds left rounded half up: it changes when they fall below the
    // next half second; under half a second it is empty and waits for zero.
    const double shown = rt::roundHalfUp(vTime);
    // With 7.8 s left the text shows 8 and changes at 7.5, so the wait is 0.3 s. With 0.3 s left,
    // the wait is the whole remainder.
    const double wait = shown >= 1 ? vTime - (shown - 0.5) : vTime;
    // A millisecond more: the clock counts whole milliseconds, and the wake must find the
    // change made.
    vCountCall = rt::callLater(std::max(0.0, wait) * 1000 + 1, rt::Owner(this), [this] { onFrame(); });
}

void Countdown::nextTick() {
    auto arrow = teamui::child<rt::MovieClip>(vGraf, "mcClock.mcArrow");
    if (!vGraf || !arrow) return;
    // The angle runs 90, 180, 270, 0. For the step to 0 the arrow is placed at -90, the same
    // direction as 270, so it still turns forward.
    vTickRotation += 90;
    if (vTickRotation > 270) vTickRotation = 0;
    // Every tick is one quarter turn forward: the arrow starts from the previous angle (as the
    // runtime keeps it, within -180 to 180) and turns 90 degrees on from there.
    arrow->setRotation(vTickRotation - 90);
    double from = arrow->rotation();
    rt::Tween::to(rt::TweenTarget(arrow.get()), 0.3,
                  rt::TweenVars().set("rotation", from + 90).withEase(rt::Ease::bounceOut));
    rt::Tween::delayedCall(1, this, [this] { nextTick(); });
}

void Countdown::stopTimer() {
    rt::cancelCall(vCountCall);
    // onFrame and afterSpeedUp read this value as the sign of a pending wake, so it must be
    // cleared along with the cancel.
    vCountCall = 0;
}

void Countdown::onRemoved(rt::Event& event) {
    // Only the removal of the widget itself ends the count; an event whose target is another
    // object is ignored.
    if (event.target() == this) destroy(&event);
}

void Countdown::destroy(rt::Event*) {
    stopTimer();
    // The second tick ends with the count: nothing of the widget runs once it left the stage.
    rt::Tween::killDelayedCallsTo(this);
}

void Countdown::showFinishButton() {
    stopTimer();
    if (vGraf) vGraf->setVisible(false);
    if (vSpeedUp) vSpeedUp->setVisible(false);
    // refreshTime comes here on every pass at zero, but only the first one makes the button.
    if (vFinishButton) return;
    vFinishButton = rt::make<ButtonTextBitmap>("Menu_TextButtonFinish", screenkit::bold(text("txtFinish")));
    vFinishButton->setName("btFinish");
    vFinishButton->setY(vFinishButtonDeltaY);
    // While this flag is set, PersoForm::onAction ignores taps on the form; doFinish clears it.
    if (PersoForm* f = form()) f->vFinishing = true;
    addChild(vFinishButton);
    vFinishButton->setVisible(!vSpeedUpRunning);
    teamui::onTap(*vFinishButton, this, [this](rt::Event& e) { onFinishTap(e); });
    if (vSpeedUpChar && vSpeedUpChar->vStatus == "active") doFinish(nullptr);
}

void Countdown::doFinish(rt::Event* event) {
    auto keep = weak_from_this().lock();
    if (vFinishButton) {
        if (vFinishButton->parent()) vFinishButton->parent()->removeChild(vFinishButton.get());
        vFinishButton = nullptr;
    }
    if (PersoForm* f = form()) f->vFinishing = false;
    if (event) {
        // The tap ends at the button, so no parent takes it as a tap of its own.
        event->stopImmediatePropagation();
        event->stopPropagation();
    }
    // An active piece has no job to close: its form is redrawn and the server is not asked.
    if (vSpeedUpChar && vSpeedUpChar->vStatus == "active") {
        if (PersoForm* f = form()) f->refresh();
        return;
    }
    // A forced callback takes the place of both the waiting callback and the server request.
    if (vFinishCallbackForced) {
        vFinishCallbackForced();
        return;
    }
    if (!vSpeedUpChar) return;
    if (vWaitingCallback) vWaitingCallback();
    if (Online* s = screenkit::server()) {
        s->doFinishJob(OnlineCallback<void(const std::shared_ptr<nlohmann::json>&)>(
                           rt::Owner(this), [this](const std::shared_ptr<nlohmann::json>& d) { afterFinish(d); }),
                       *vSpeedUpChar);
    }
}

void Countdown::afterFinish(const std::shared_ptr<nlohmann::json>& data) {
    auto keep = weak_from_this().lock();
    vSpeedUpRunning = false;
    // The shape of the answer is checked before it is read; without an "NewXP" object the top bar
    // keeps its values.
    if (data && data->is_object() && data->contains("NewXP") && (*data)["NewXP"].is_object()) {
        const auto& xp = (*data)["NewXP"];
        int level = screenkit::intAt(xp, "level");
        int points = screenkit::intAt(xp, "points");
        std::optional<std::string> card;
        if (auto it = data->find("GivenCard"); it != data->end() && it->is_string()) card = it->get<std::string>();
        if (Global::vTopBar) Global::vTopBar->setNewXP(level, points, std::nullopt, card);
    }
    // The piece closes its job before the form is refreshed, because PersoForm::refresh draws from
    // the piece's current status.
    if (vSpeedUpChar) vSpeedUpChar->finishCurJob();
    if (PersoForm* f = form()) {
        f->vFinishing = false;
        f->refresh();
    }
}

void Countdown::onClickSpeedUp(rt::Event&) { askSpeedUp(); }

void Countdown::askSpeedUp() {
    if (!vSpeedUpChar) return;
    // The message box may still be open when the clock is gone. Its answer then finds an expired
    // weak pointer and does nothing.
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    auto confirm = [weak](bool yes, const MsgBox::ArgsPtr&) {
        if (auto self = std::dynamic_pointer_cast<Countdown>(weak.lock())) self->onSpeedUpConfirm(yes);
    };
    // Without an account the player counts as having no cards and no gold.
    Online_User* account = screenkit::user();
    if (vSpeedUpChar->vStatus == "injury") {
        int n = account ? account->getCards("BV") : 0;
        if (n < 1) {
            screenkit::message(screenkit::currentScreen(), text("txtNotEnoughCardBV"));
            return;
        }
        screenkit::message(screenkit::currentScreen(),
                           Global::fillText(text("txtSpeedUpUseCardBV"), {{"#", std::to_string(n)}}), confirm,
                           MsgBox::TYPE_YESNO);
        return;
    }
    auto cost = speedUpCost(static_cast<int>(rt::roundHalfUp(vTime)));
    if (!cost) {
        screenkit::message(screenkit::currentScreen(), text("txtErrorOccured"));
        return;
    }
    int gold = account ? account->vHardCurrency : 0;
    // With 30 gold and a cost of 50, the message names the missing 20, and a yes opens the shop
    // without starting a speed-up.
    if (gold < *cost) {
        std::string html = Global::fillText(text("txtNotEnoughGold"), {{"#", std::to_string(*cost - gold)}}) +
                           "<br><br>" + text("txtAskGoShop");
        screenkit::message(
            screenkit::currentScreen(), html,
            [weak](bool yes, const MsgBox::ArgsPtr&) {
                if (auto self = std::dynamic_pointer_cast<Countdown>(weak.lock())) self->goBuyGold(yes);
            },
            MsgBox::TYPE_YESNO);
        return;
    }
    screenkit::message(screenkit::currentScreen(),
                       Global::fillText(text("txtSpeedUpConfirm"), {{"#", std::to_string(*cost)}}), confirm,
                       MsgBox::TYPE_YESNO);
}

void Countdown::goBuyGold(bool yes) {
    if (yes) screenkit::launch("Shop");
}

void Countdown::onSpeedUpConfirm(bool yes) {
    if (!yes || !vSpeedUpChar) return;
    // The flag goes up before the request, so a count that reaches zero during the wait makes its
    // finish button hidden.
    vSpeedUpRunning = true;
    if (vWaitingCallback) vWaitingCallback();
    if (Online* s = screenkit::server()) {
        s->doSpeedUp(
            OnlineCallback<void(bool, const std::shared_ptr<nlohmann::json>&)>(
                rt::Owner(this), [this](bool ok, const std::shared_ptr<nlohmann::json>& d) { afterSpeedUp(ok, d); }),
            *vSpeedUpChar);
    }
}

void Countdown::afterSpeedUp(bool success, const std::shared_ptr<nlohmann::json>& data) {
    auto keep = weak_from_this().lock();
    if (!success) {
        vSpeedUpRunning = false;
        screenkit::message(screenkit::currentScreen(), text("txtErrorOccured"));
        return;
    }
    Online_User* account = screenkit::user();
    if (data && data->is_object() && data->contains("NewBalance") && account) {
        double balance = screenkit::numberAt(*data, "NewBalance");
        // A balance that is not a number leaves the gold as it was.
        if (!std::isnan(balance)) account->vHardCurrency = rt::toInt(balance);
        if (Global::vTopBar) Global::vTopBar->refresh();
    }
    // The card is taken off while the status still says injury; once the job is closed this test
    // could no longer tell how it was paid.
    if (vSpeedUpChar && vSpeedUpChar->vStatus == "injury" && account) account->addCards("BV", -1);
    screenkit::sound(&SoundList::onGift);
    // The job's own duration goes to zero along with the clock, so that both agree the time is up.
    // vSpeedUpRunning stays set, which keeps a button made by the wake below hidden.
    if (vSpeedUpChar && vSpeedUpChar->vJob.is_object()) vSpeedUpChar->vJob["Duration"] = 0;
    vTime = 0;
    doFinish(nullptr);
    // A count still running finds the job over at once (its next wake comes now).
    if (vCountCall != 0) countLater();
}

void Countdown::setRefreshIcon() {
    vWantsRefreshIcon = true;
    if (auto clock = teamui::child<rt::MovieClip>(vGraf, "mcClock")) clock->gotoAndStop("Refresh");
}
