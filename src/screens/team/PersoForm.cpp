/*
 * Draws a piece with its name and figure, and with either its three attributes or, while it is
 * busy, its status and a clock. refresh rebuilds the whole form from the piece's present state, so
 * a change to the piece shows only after another call; Countdown makes that call when a job ends.
 * Taps reach the owner's callback through onAction, unless a finish button is waiting.
 */
#include "screens/team/PersoForm.h"

#include "app/ButtonGrafBitmap.h"
#include "app/Global.h"
#include "display/Toolz.h"
#include "match/perso/PersoClasses.h"
#include "match/perso/PersoGrafMain.h"
#include "online/Online.h"
#include "online/Online_Char.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/team/Countdown.h"
#include "screens/team/TeamUi.h"

std::shared_ptr<rt::DisplayObject> PersoForm::makeFigure(const std::string& charId, const std::string& shirt) {
    match::registerPersoClasses();
    auto figure = rt::ArtLibrary::createAs<match::PersoGrafMain>("PersoGrafMain");
    // The null is passed on, and refresh then draws the form without a figure.
    if (!figure) return nullptr;
    figure->init();
    if (shirt.empty()) {
        figure->setHead(charId);
    } else {
        figure->setGraf(charId, shirt, false);
    }
    return figure;
}

PersoForm::PersoForm(std::shared_ptr<Online_Char> piece, Callback callback, bool bitmapHead, int team)
    : vBitmapHead(bitmapHead), vTeam(team), vChar(std::move(piece)) {
    if (callback) vCallback = std::move(callback);
    refresh();
}

void PersoForm::refresh() {
    removeChildren();
    // The listener belongs to the old form, so it must be taken off before vForm is replaced.
    if (vForm && vTapListener) vForm->removeEventListener(vTapListener);
    vTapListener = 0;
    vCountdown = nullptr;
    vForm = teamui::art("PersoFormGraf");
    vForm->setName("mcForm");
    // Without a piece the new form is never added, and the widget stays empty.
    if (!vChar) return;
    if (auto bg = teamui::child<rt::MovieClip>(vForm, "mcBG")) {
        if (!vChar->vCategory.empty()) bg->gotoAndStop(vChar->vCategory);
        // Teams count from 0 and frames from 1.
        if (auto teamClip = teamui::child<rt::MovieClip>(bg, "mcTeam")) teamClip->gotoAndStop(vTeam + 1);
    }
    addChild(vForm);
    if (auto name = teamui::child<rt::TextField>(vForm, "txtName")) {
        // The name goes into an HTML field, so it is escaped first; a "<" in it would otherwise be
        // read as markup.
        name->setHtmlText(screenkit::bold(Global::escapeHtml(vChar->vName)));
        torvik::Toolz::textReduce(*name);
    }
    const std::string& status = vChar->vStatus;
    // An empty status counts as idle and still shows the attributes, but it hides mcMore as a busy
    // one does.
    bool idle = status.empty() || status == "active";
    if (status.empty()) {
        setMore(false);
    } else if (!idle) {
        vForm->gotoAndStop(2);
        setMore(false);
        if (auto statusClip = teamui::child<rt::MovieClip>(vForm, "mcStatus")) {
            // A training piece shows the attribute being trained, taken from its job, in place of
            // the status name.
            statusClip->gotoAndStop(status == "training" ? screenkit::textAt(vChar->vJob, "Attribute") : status);
            statusClip->setVisible(true);
        }
        double left = teamui::jobTimeLeft(*vChar);
        // The clock's callback holds a bare pointer to this form, so it tests the token before
        // using it.
        std::weak_ptr<void> alive = lifetimeToken();
        vCountdown = rt::make<Countdown>(
            [this, alive] {
                if (!alive.expired()) onCountDownDone();
            },
            left, true, vChar, this, nullptr);
        vCountdown->setName("mcCountdown");
        if (auto timer = teamui::child<rt::MovieClip>(vForm, "mcTimer")) {
            // The clock is added beside vForm, not inside it, so the form's own position is added
            // to that of its timer.
            vCountdown->setX(vForm->x() + timer->x());
            vCountdown->setY(vForm->y() + timer->y());
            vCountdown->setScaleX(timer->scaleX());
            vCountdown->setScaleY(timer->scaleX());
        }
        addChild(vCountdown);
    }
    if (!vChar->canUpgrade()) setMore(false);
    if (auto figure = makeFigure(vChar->vCharId)) {
        auto place = teamui::child<rt::MovieClip>(vForm, "mcPerso");
        figure->setScaleX(1.8);
        figure->setScaleY(1.8);
        std::shared_ptr<rt::DisplayObject> shown = figure;
        if (vBitmapHead) shown = teamui::bitmapOf(figure);
        shown->setName("mcFigure");
        shown->setX(screenkit::posOf(place).x);
        shown->setY(screenkit::posOf(place).y);
        // The figure sits above the background but below the texts and bars of the form.
        int index = vForm->getChildIndex(place.get());
        if (place && index >= 0) {
            vForm->addChildAt(shown, index + 1);
        } else {
            vForm->addChild(shown);
        }
    }
    if (idle) {
        int values[3] = {vChar->getForce(), vChar->getSpeed(), vChar->getVitality()};
        for (int i = 0; i < 3; ++i) {
            std::string n = std::to_string(i + 1);
            if (auto bar = teamui::child<rt::MovieClip>(vForm, "mc" + n)) bar->gotoAndStop(attributeToFrame(values[i]));
            if (auto add = teamui::child<rt::TextField>(vForm, "txtAdd" + n))
                add->setHtmlText("<B>+" + std::to_string(values[i]) + "</B>");
        }
    }
    // The form was made anew above, so the listener is attached again, and only when there is a
    // callback to serve.
    if (vCallback) vTapListener = teamui::onTap(*vForm, this, [this](rt::Event& e) { onAction(e); });
}

void PersoForm::setMore(bool show) {
    if (!vForm) return;
    if (auto more = vForm->getChildByName("mcMore")) more->setVisible(show);
}

void PersoForm::onAction(rt::Event&) {
    if (vFinishing || !vCallback) return;
    // The callback may remove this form; the reference keeps it alive until the call returns.
    auto keep = weak_from_this().lock();
    vCallback(*this);
}

void PersoForm::onCountDownDone() {
    // Only a recruitment is settled here, by changing the status locally; other jobs end through
    // Countdown::doFinish.
    if (!vChar || vChar->vStatus != "recruit") return;
    vChar->vStatus = "active";
    // The clock is hidden and not released, since this call comes from inside its own onFrame.
    if (vCountdown) vCountdown->setVisible(false);
    if (vForm)
        if (auto statusClip = vForm->getChildByName("mcStatus")) statusClip->setVisible(false);
}
