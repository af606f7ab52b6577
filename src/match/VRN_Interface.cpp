/*
 * Builds and runs the match HUD: launch button, score and clock, turn bars, boosters, quick chat,
 * character labels and the tutorial hand. VRN_Main calls in with round, score and order-phase
 * changes, while presses come back through addButton and the stage listeners. Listeners and
 * delayed work are tied to owner(), and destroy tears them down once, with vDestroyed turning
 * later calls and late answers away. Sudden death passes through two places: the clock raises the
 * flag in refreshTimer and setRound makes it effective at a change of round.
 */
#include "match/VRN_Interface.h"

#include <cmath>
#include <numbers>

#include "app/ButtonGrafBitmap.h"
#include "app/Global.h"
#include "app/Lang.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/SoundList.h"
#include "art/ArtClasses.h"
#include "display/Toolz.h"
#include "display/bitmapClip.h"
#include "match/CharsInfo.h"
#include "match/MatchOnline.h"
#include "match/TextPanelView.h"
#include "match/VRN_Action.h"
#include "match/VRN_ButtonLaunch.h"
#include "match/VRN_Main.h"
#include "match/core/IntText.h"
#include "match/core/VRN_Team.h"
#include "match/perso/VRN_Perso.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/platform/Capabilities.h"
#include "runtime/text/TextField.h"
#include "runtime/tween/Tween.h"

namespace match {

namespace {

// Presses and lifts come from the mouse in a debugger run and from touch otherwise; listeners go
// through these two helpers so that both cases stay paired.
const std::string& downEvent() {
    return rt::Capabilities::isDebugger() ? rt::MouseEvent::MOUSE_DOWN : rt::TouchEvent::TOUCH_BEGIN;
}
const std::string& upEvent() {
    return rt::Capabilities::isDebugger() ? rt::MouseEvent::MOUSE_UP : rt::TouchEvent::TOUCH_END;
}

// Pads the seconds of the clock: 7 gives "07", 42 gives "42".
std::string twoDigits(int v) { return (v <= 9 ? "0" : "") + intToText(v); }

}  // namespace

VRN_Interface::VRN_Interface(VRN_Main* game) : vGame(game) {
    // The trap: a touch that begins on the interface layer is kept from the aiming controls
    // until a finger is lifted anywhere. Both listeners end with the HUD (destroy).
    if (auto* layer = vGame->layerInterface.get()) {
        vTrapListeners.emplace_back(layer, layer->addEventListener(
                                               downEvent(), owner(), [this](rt::Event&) { onTrapDown(); }, true));
    }
    // The lift is listened for on the stage, not on the layer, because the finger may have moved
    // off the interface by then. The game's own stage serves when the root has none.
    rt::EventDispatcher* up = nullptr;
    if (Global::vRoot && Global::vRoot->stage()) up = Global::vRoot->stage();
    else if (vGame->stage()) up = vGame->stage();
    if (up)
        vTrapListeners.emplace_back(up, up->addEventListener(upEvent(), owner(), [this](rt::Event&) { onTrapUp(); }));
}

VRN_Interface::~VRN_Interface() { destroy(); }

// The HUD's identity for listeners, tweens and delayed calls. Killing the delayed calls of this
// owner ends them together, so work that must outlive an order phase needs an owner of its own, as
// the hand hint has in vHintLife.
rt::Owner VRN_Interface::owner() const { return rt::Owner(static_cast<const rt::Lifetime*>(this)); }

// Switches aiming off for the length of the press; onTrapUp switches it on again. vAction may be
// null when there is nothing to aim.
void VRN_Interface::onTrapDown() {
    if (vGame->vAction) vGame->vAction->vActive = false;
}

void VRN_Interface::onTrapUp() {
    if (vGame->vAction) vGame->vAction->vActive = true;
}

// Wraps a graphic in a clip that calls back on the press itself, not on the lift. The scale goes
// on the graphic, so the clip stays at scale 1 and can be animated on its own. A null container
// leaves the clip unattached, held by the returned pointer.
std::shared_ptr<rt::MovieClip> VRN_Interface::addButton(rt::DisplayObjectContainer* container,
                                                        std::shared_ptr<rt::DisplayObject> graphic, rt::Point position,
                                                        std::function<void(rt::MovieClip&)> callback, double scale) {
    auto clip = rt::make<rt::MovieClip>();
    if (graphic) {
        clip->addChild(graphic);
        graphic->setScaleX(scale);
        graphic->setScaleY(scale);
    }
    clip->setX(position.x);
    clip->setY(position.y);
    if (container) container->addChild(clip);
    // The handler holds a raw pointer: a shared one, stored in the clip's own listener, would keep
    // the clip alive for good.
    rt::MovieClip* raw = clip.get();
    clip->addEventListener(downEvent(), owner(), [raw, callback](rt::Event&) {
        if (callback) callback(*raw);
    });
    return clip;
}

// A missing image is traced, but a clip is still returned, so callers can position and attach the
// result without a check.
std::shared_ptr<rt::DisplayObject> VRN_Interface::bitmapOf(const std::string& image) const {
    auto source = vGame->image(image);
    if (!source) Global::myTrace("VRN_Interface missing image " + image);
    auto clip = rt::make<torvik::bitmapClip>(source, "stop", true);
    return clip;
}

// --- launch button -----------------------------------------------------------------------

void VRN_Interface::startButtonLaunch(std::function<void()> callback) {
    if (vDestroyed) return;
    vLaunchCallback = std::move(callback);
    double length = Global::vDev ? 10000 : vGame->vRules.vTimerDuration;
    if (vGame->vNbRound == 1) length *= 2;
    // One body of the current team that can play is enough to show the button. With none there is
    // no order to give, and the phase launches by itself after 0.1 s. A challenge shows the button
    // in either case.
    bool canPlay = false;
    for (const BrobPtr& b : vGame->brobs())
        if (b->vTeam == vGame->vCurTeam && b->canPlay()) canPlay = true;
    if (vGame->isChallenge() || canPlay) {
        // A button still present is sent off first, which also cancels an automatic launch left
        // pending.
        if (vButtonLaunch) removeButtonLaunch();
        vButtonLaunch = std::make_shared<VRN_ButtonLaunch>(vGame, length, [this] {
            if (auto cb = vLaunchCallback) cb();
        });
        vButtonLaunch->launchButton();
        // launchButton's gauge was added to this layer after the chat box, so an open box is
        // raised to the top again.
        if (vChatBox && vGame->layerInterface && vGame->layerInterface->contains(vChatBox.get()))
            vGame->layerInterface->setChildIndex(vChatBox.get(), vGame->layerInterface->numChildren() - 1);
        if (vGame->isChallenge()) vButtonLaunch->setUnlimited();
        // The glow goes to the side of the local player, which is team 2 when the view is
        // reversed, and not to vCurTeam.
        int local = vGame->isReverse ? 2 : 1;
        for (const BrobPtr& b : vGame->brobs())
            if (b->vTeam == local)
                if (auto* g = vGame->persoOf(*b)) g->setGlow(true);
        return;
    }
    // Delayed so that the caller finishes before the callback runs; removeButtonLaunch cancels it
    // if the phase ends first.
    rt::Tween::delayedCall(0.1, owner(), [this] { autoLaunch(); });
}

void VRN_Interface::autoLaunch() {
    if (auto cb = vLaunchCallback) cb();
}

void VRN_Interface::bumpButtonLaunch() {
    if (vButtonLaunch && vButtonLaunch->vGraf) vButtonLaunch->doBump();
}

// Ends the order phase on the HUD: cancels the automatic launch, sends the button off and clears
// the glow of both teams. It can be called with no button present.
void VRN_Interface::removeButtonLaunch() {
    // A pending automatic launch belongs to the order phase that ends here.
    rt::Tween::killDelayedCallsTo(owner());
    // Buttons that have finished sliding out have given up their graphic and can be released now.
    std::erase_if(vLeavingButtons, [](const auto& b) { return !b->vGraf; });
    if (vButtonLaunch) {
        vButtonLaunch->remove();
        // Held here because the slide-out ends in a delayed call owned by the button; dropping the
        // last reference now would cut it short.
        vLeavingButtons.push_back(vButtonLaunch);
        vButtonLaunch.reset();
    }
    for (const BrobPtr& b : vGame->brobs())
        if (auto* g = vGame->persoOf(*b)) g->setGlow(false);
}

void VRN_Interface::removeAll() {
    removeButtonLaunch();
    if (vInfosView && vInfosView->parent()) vInfosView->parent()->removeChild(vInfosView.get());
    vInfosView.reset();
    vInfos.reset();
    destroy();
}

// --- score panel, clock ------------------------------------------------------------------

void VRN_Interface::initInfos() {
    // A repeated call replaces the old view, so panels do not pile up on the layer.
    if (vInfosView && vInfosView->parent()) vInfosView->parent()->removeChild(vInfosView.get());
    vInfosView.reset();
    vInfos = symbols::Foot2_Interface::create();
    if (vInfos) {
        vInfos->setAlpha(0.5);
        // The panel is shown through a bitmap view of it (held off the display list).
        vInfosView = rt::make<TextPanelView>(vInfos);
        if (vGame->layerInfos) vGame->layerInfos->addChild(vInfosView);
        if (vInfos->txtPseudo1) vInfos->txtPseudo1->setText("");
        if (vInfos->txtPseudo2) vInfos->txtPseudo2->setText("");
    } else {
        Global::myTrace("VRN_Interface.initInfos no score panel");
    }
    vScore1 = 0;
    vScore2 = 0;
    refreshScore();
    // Shown until refreshTimer first writes the real time.
    if (vInfos)
        if (auto minutes = vInfos->mcTimer_txtTimerMinut()) minutes->setText("4");
    // Round 0 fills the turn bars and comes after the score reset; see refreshTurnCount for the
    // count.
    setRound(0);
    if (vCharInfoButton && vCharInfoButton->parent()) vCharInfoButton->parent()->removeChild(vCharInfoButton.get());
    // Coordinates start at the centre of the screen, so this is 30 in from the left and top edges.
    // adjustPos then shifts it vertically on a v169e screen and horizontally on others.
    vCharInfoButton =
        addButton(this, bitmapOf("button_info"), rt::Point(-Global::vSize.x / 2 + 30, -Global::vSize.y / 2 + 30),
                  [this](rt::MovieClip&) { showCharsInfos(); });
    vCharInfoButton->setName("mcCharInfoButton");
    if (Global::v169e) Global::adjustPos(*vCharInfoButton, 0, -1);
    else Global::adjustPos(*vCharInfoButton, -1, 0);
    initEvents();
}

// A reversed view swaps the two names, in step with the side swap that addScore makes.
void VRN_Interface::setPseudos(const std::string& name1, const std::string& name2, bool reverse) {
    if (!vInfos) return;
    if (vInfos->txtPseudo1) vInfos->txtPseudo1->setText(reverse ? name2 : name1);
    if (vInfos->txtPseudo2) vInfos->txtPseudo2->setText(reverse ? name1 : name2);
}

void VRN_Interface::setRound(int round) {
    vRound = round;
    refreshTurnCount();
    // The clock may run out in the middle of a turn, so sudden death takes effect here, at the
    // change of round, and just when both teams are flagged for it. vSuddenDeathEffective then
    // keeps the sound from playing again in later rounds.
    if (vGame->vSuddenDeath && vGame->vSuddenDeathBothTeam && !vGame->vSuddenDeathEffective) {
        vGame->vSuddenDeathEffective = true;
        if (Global::vSound) Global::vSound->onSuddenDeathStarted();
    }
}

void VRN_Interface::refreshScore() {
    if (!vInfos) return;
    if (vInfos->txtScore1) vInfos->txtScore1->setText(intToText(vScore1));
    if (vInfos->txtScore2) vInfos->txtScore2->setText(intToText(vScore2));
}

void VRN_Interface::addScore(int team, bool reverse) {
    // 3 - team swaps 1 and 2, so with reverse set a goal of team 2 goes to the left score with the
    // winning sound. Another team number changes no score.
    int side = reverse ? 3 - team : team;
    if (side == 1) {
        if (Global::vSound) Global::vSound->onGoalWon();
        vScore1 += 1;
    } else if (side == 2) {
        if (Global::vSound) Global::vSound->onGoalLost();
        vScore2 += 1;
    }
    refreshScore();
}

void VRN_Interface::initTurnCount(int count) {
    vTurnCountMax = count;
    if (vTurnCount && vTurnCount->parent()) vTurnCount->parent()->removeChild(vTurnCount.get());
    vTurnCount = rt::make<rt::Sprite>();
    vTurnCount->setX(-292);
    if (vGame->layerInterface) vGame->layerInterface->addChild(vTurnCount);
    // The background has to be child 0: refreshTurnCount removes what lies above it and keeps this
    // one.
    vTurnCount->addChild(bitmapOf("turncount_graf"));
    refreshTurnCount();
}

void VRN_Interface::refreshTurnCount() {
    if (!vTurnCount) return;
    while (vTurnCount->numChildren() > 1) vTurnCount->removeChildAt(1);
    int max = vTurnCountMax;
    // The current round still counts as left: with a maximum of 10, round 3 leaves 8 bars and
    // round 11 none. Round 0 gives 11, which the loop caps at 10.
    int left = max - vRound + 1;
    // Without this check a count of zero would divide by zero below.
    if (max <= 0) return;
    // Shares a height of 205 among the bars with gaps of 3: for 10 bars, (205 - 27) / 10 = 17.8.
    double h = (205.0 - 3.0 * (max - 1)) / max;
    for (int i = 0; i < max && i < left; ++i) {
        auto bar = bitmapOf("turncount_bar");
        bar->setHeight(h);
        // Stacks upwards from the bottom: with 10 bars the first sits at y 93.6, the next 20.8
        // higher, and the last at -93.6.
        bar->setY(-h / 2 - (h + 3) * i + 102.5);
        vTurnCount->addChild(bar);
    }
}

// Does nothing off the stage. A second call restarts the clock from now but reuses the listeners,
// since their ids are still set.
void VRN_Interface::startTimer() {
    if (!stage()) return;
    vTime0 = rt::getTimer();
    if (!vTimerListener)
        vTimerListener = addEventListener(rt::Event::ENTER_FRAME, owner(), [this](rt::Event&) { onFrameTimer(); });
    if (!vRemovedListener)
        vRemovedListener =
            addEventListener(rt::Event::REMOVED_FROM_STAGE, owner(), [this](rt::Event&) { stopTimer(); });
}

// Also takes the launch button away, since no order phase goes on once the HUD has left the stage.
// The zeroed id lets startTimer hook the frame event again.
void VRN_Interface::stopTimer() {
    if (vTimerListener) removeEventListener(vTimerListener);
    vTimerListener = 0;
    removeButtonLaunch();
}

// Hiding the clock also halts it: refreshTimer returns while mcTimer is invisible, so the time
// limit no longer raises sudden death.
void VRN_Interface::hideTimer() {
    if (!vInfos) return;
    if (vInfos->mcTimer) vInfos->mcTimer->setVisible(false);
    if (vInfos->txtSuddenDeath) vInfos->txtSuddenDeath->setVisible(false);
}

// Rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives 2.
int VRN_Interface::getSecondsPlayed() const {
    return static_cast<int>(std::floor((rt::getTimer() - vTime0) / 1000.0 + 0.5));
}

void VRN_Interface::onFrameTimer() {
    if (parent()) refreshTimer();
}

void VRN_Interface::setHtml(const std::shared_ptr<rt::TextField>& field, const std::string& html) {
    if (field) field->setHtmlText(html);
}

// The reduction comes last, so that it works on the final text after the font check.
void VRN_Interface::fitText(rt::TextField& field, const std::string& html) {
    field.setHtmlText(html);
    if (Global::vLang) Global::vLang->checkSans(field, true);
    torvik::Toolz::textReduce(field);
}

void VRN_Interface::setTimerZero() {
    if (!vInfos) return;
    setHtml(vInfos->mcTimer_txtTimerMinut(), "0'");
    setHtml(vInfos->mcTimer_txtTimerSecond(), "00");
    setHtml(vInfos->txtSuddenDeath, "");
}

void VRN_Interface::refreshTimer() {
    if (vGame->isChallenge() || !vInfos || !vInfos->mcTimer || !vInfos->mcTimer->visible()) return;
    // With a vTimeTotal of 240 and 115 seconds played, 125 are left, shown as 2' and 05.
    int left = static_cast<int>(vTimeTotal - getSecondsPlayed());
    if (left >= 1) {
        int minutes = left / 60;
        int seconds = left - 60 * minutes;
        setHtml(vInfos->mcTimer_txtTimerMinut(), intToText(minutes) + "'");
        setHtml(vInfos->mcTimer_txtTimerSecond(), twoDigits(seconds));
        setHtml(vInfos->txtSuddenDeath, "");
    } else if (vGame->vSuddenDeathEffective) {
        // Sudden death is in force: the digits make way for the red label.
        setHtml(vInfos->mcTimer_txtTimerMinut(), "");
        setHtml(vInfos->mcTimer_txtTimerSecond(), "");
        if (vInfos->txtSuddenDeath)
            fitText(*vInfos->txtSuddenDeath, "<font color='#FF0000'>" + Global::getText("txtSuddenDeath") + "</font>");
    } else if (!vGame->vSuddenDeath) {
        // Time has just run out. The flag is raised once and the clock stands at 0'00; later
        // frames match no branch and leave it so until setRound makes sudden death effective.
        vGame->vSuddenDeath = true;
        setTimerZero();
    }
    // Bumps the clock once a second near the end. If vTimerBumpStart is 11, the first frame with
    // 10 left bumps and lowers it to 10; further frames in that second fail the test, and 9 left
    // passes again.
    if (left >= 1 && left < vTimerBumpStart) {
        vTimerBumpStart -= 1;
        torvik::Toolz::doBumpOnce(vInfos->mcTimer.get());
    }
}

// --- input -------------------------------------------------------------------------------

void VRN_Interface::initEvents() {
    // Removes the earlier listeners first, because initInfos may run again and would otherwise
    // double them.
    for (auto& [d, id] : vInputListeners) d->removeEventListener(id);
    vInputListeners.clear();
    rt::EventDispatcher* root = nullptr;
    if (Global::vRoot && Global::vRoot->stage()) root = Global::vRoot->stage();
    else if (vGame->stage()) root = vGame->stage();
    if (!root) return;
    vInputListeners.emplace_back(root, root->addEventListener(upEvent(), owner(), [this](rt::Event&) { onMUp(); }));
}

void VRN_Interface::onMUp() { hideCharsInfos(); }

void VRN_Interface::destroy() {
    if (vDestroyed) return;
    // Set before the teardown, so a nested call returns at once and callbacks that arrive later
    // find the HUD closed.
    vDestroyed = true;
    for (auto& [d, id] : vTrapListeners) d->removeEventListener(id);
    vTrapListeners.clear();
    for (auto& [d, id] : vInputListeners) d->removeEventListener(id);
    vInputListeners.clear();
    // This moves a live launch button to vLeavingButtons, so it has to come before the loop that
    // destroys those.
    stopTimer();
    removeButtonLaunch();
    // The buttons are ended at once instead of finishing their slide, as their clean-up calls back
    // into objects that may be going away.
    for (auto& b : vLeavingButtons) b->destroy();
    vLeavingButtons.clear();
    rt::Tween::killDelayedCallsTo(owner());
    // The hand hint has its own owner, so the call above does not reach its pending slide.
    if (vHintLife) rt::Tween::killDelayedCallsTo(rt::Owner(vHintLife.get()));
    vHintLife.reset();
    onBoosterCancel();
    if (vChatBox) rt::Tween::killTweensOf(vChatBox);
    // The pop-in tween of a bubble has no owner and has to be stopped through the bubble itself.
    for (auto& b : vBubbles) rt::Tween::killTweensOf(b);
    vBubbles.clear();
    hideCharsInfos();
    if (vRemovedListener) removeEventListener(vRemovedListener);
    vRemovedListener = 0;
}

// --- extras: quit, character labels, challenge -------------------------------------------

void VRN_Interface::addQuit(std::function<void()> callback) {
    double W = Global::vSize.x, H = Global::vSize.y;
    // Sits on the game's interface layer, 30 in from the top right corner, so a press on it also
    // goes through the aiming trap.
    vQuitButton = addButton(vGame->layerInterface.get(), bitmapOf("button_quit"), rt::Point(W / 2 - 30, -H / 2 + 30),
                            [callback](rt::MovieClip&) {
                                if (callback) callback();
                            });
    vQuitButton->setName("mcQuitButton");
    if (Global::v169e) Global::adjustPos(*vQuitButton, 0, -1);
    else Global::adjustPos(*vQuitButton, 1, 0);
}

void VRN_Interface::removeQuit() {
    if (vQuitButton && vQuitButton->parent()) vQuitButton->parent()->removeChild(vQuitButton.get());
    vQuitButton.reset();
}

// Hides the score panel and the turn bars but keeps them, so later updates still find their
// fields. This flag is the HUD's own; the clock and the launch button ask vGame->isChallenge().
void VRN_Interface::setChallengeMode() {
    isChallenge = true;
    if (vInfos) vInfos->setVisible(false);
    if (vTurnCount) vTurnCount->setVisible(false);
}

void VRN_Interface::hideCharInfoButton() {
    if (vCharInfoButton) vCharInfoButton->setVisible(false);
}

// Toggles the labels: a press while they are shown closes them. They do not open while the game is
// running. onMUp also closes them, so normally they stay just as long as the finger is down.
void VRN_Interface::showCharsInfos() {
    if (vCharsInfos) {
        hideCharsInfos();
        return;
    }
    if (vGame->isRunning()) return;
    vCharsInfos = rt::make<CharsInfo>(vGame);
    // The labels only inform (a finger lifted anywhere closes them): a press on one is for
    // the button below it.
    vCharsInfos->setMouseEnabled(false);
    vCharsInfos->setMouseChildren(false);
    // Matches the labels to the zoom of the field, and on a v169e screen to its sideways shift
    // too.
    vCharsInfos->setScaleX(vGame->vRules.vZoomCoef);
    vCharsInfos->setScaleY(vGame->vRules.vZoomCoef);
    if (Global::v169e) vCharsInfos->setX(vCharsInfos->x() + vGame->vRules.vDelta169);
    if (vGame->layerInterface) vGame->layerInterface->addChild(vCharsInfos);
}

void VRN_Interface::hideCharsInfos() {
    if (vCharsInfos && vCharsInfos->parent()) vCharsInfos->parent()->removeChild(vCharsInfos.get());
    vCharsInfos.reset();
}

// --- boosters ----------------------------------------------------------------------------

void VRN_Interface::showBoosters() {
    for (int t = 0; t < 2 && t < static_cast<int>(vGame->vTeams.size()); ++t) {
        const auto& boosters = vGame->vTeams[static_cast<size_t>(t)]->vBoosters;
        for (size_t j = 0; j < boosters.size(); ++j) {
            // The same name picks the image and labels the clip: the second booster of the first
            // team is booster_0_1.
            std::string name = "booster_" + intToText(t) + "_" + intToText(static_cast<int64_t>(j));
            auto graphic = rt::make<ButtonGrafBitmap>(bitmapOf(name));
            Button button;
            button.vTeam = t;
            button.vType = boosters[j].type;
            button.vUsed = boosters[j].used;
            button.vNum = static_cast<int>(j);
            // The handler keeps the position in the list, not a reference, because push_back may
            // move the entries as the list grows.
            size_t index = vBoosterButtons.size();
            button.clip = addButton(vGame->layerInterface.get(), graphic, getBoosterPos(static_cast<int>(j), t),
                                    [this, index](rt::MovieClip&) {
                                        if (index < vBoosterButtons.size()) onBoosterAction(vBoosterButtons[index]);
                                    });
            button.clip->setName(name);
            vBoosterButtons.push_back(button);
        }
    }
}

// Gives the centre-based place of a booster for a team counted from 0. The side is swapped in a
// reversed view, so the local player's boosters keep the same edge.
rt::Point VRN_Interface::getBoosterPos(int index, int team) const {
    double W = Global::vSize.x, H = Global::vSize.y;
    int side = vGame->isReverse ? 1 - team : team;
    rt::Point p;
    auto probe = rt::make<rt::Sprite>();
    if (Global::v169e) {
        p = rt::Point(-W / 2 + 37 + 70 * index, H / 2 - 45);
        // Mirrors the place to the opposite corner: index 1 has x = -W/2 + 107 on side 0 and W/2 -
        // 167 on side 1.
        if (side == 1) p = rt::Point(-60 - p.x, -8 - p.y);
        Global::adjustPos(*probe, 0, side == 0 ? 1 : -1);
    } else {
        // Stacks the boosters in steps of 80: y is 350, 270, 190 on side 0 and the negatives of
        // these on side 1.
        double y = 350 - 80 * index;
        p = rt::Point(-W / 2 + 30, side == 1 ? -y : y);
        Global::adjustPos(*probe, -0.5, 0);
    }
    // adjustPos moves a display object, so a throwaway sprite at the origin picks up the shift,
    // which is added here.
    return rt::Point(p.x + probe->x(), p.y + probe->y());
}

void VRN_Interface::onBoosterAction(const Button& button) {
    // Button teams count from 0 and vCurTeam from 1. Presses on the other team's boosters, or
    // outside the aiming phase, are ignored.
    if (button.vTeam + 1 != vGame->vCurTeam || !vGame->vAction) return;
    const auto& teams = vGame->vTeams;
    if (button.vTeam >= static_cast<int>(teams.size())) return;
    const auto& boosters = teams[static_cast<size_t>(button.vTeam)]->vBoosters;
    if (button.vNum < 0 || button.vNum >= static_cast<int>(boosters.size())) return;
    // Reads the live entry, because the vUsed copy in the button dates from when it was built.
    if (boosters[static_cast<size_t>(button.vNum)].used != 0) return;
    askBoosterConfirm(button.vNum);
}

void VRN_Interface::askBoosterConfirm(int index) {
    // Remembered until the answer comes, since the dialog hands back just yes or no.
    vBoosterCur = index;
    MatchOnline* online = MatchOnline::current();
    int cards = online ? online->getCards("BA") : 0;
    std::string text = Global::fillText(Global::getText("txtUseBoosterAiming"), {{"#", intToText(cards)}});
    // The answer may come after the HUD is gone, so the callback holds a weak reference and checks
    // vDestroyed as well.
    std::weak_ptr<VRN_Interface> self = std::static_pointer_cast<VRN_Interface>(shared());
    MsgBox::create(
        this, text,
        [self](bool yes, const MsgBox::ArgsPtr&) {
            if (auto hud = self.lock(); hud && !hud->vDestroyed) hud->onBoosterConfirmAnswer(yes);
        },
        MsgBox::TYPE_YESNO);
}

void VRN_Interface::onBoosterConfirmAnswer(bool yes) {
    if (yes) onBoosterConfirm();
    else onBoosterCancel();
}

void VRN_Interface::onBoosterConfirm() {
    // The phase may have ended while the question was open, so the conditions are checked afresh
    // here.
    if (!vGame->vAction) return;
    int t = vGame->vCurTeam - 1;
    int j = vBoosterCur;
    if (t < 0 || t >= static_cast<int>(vGame->vTeams.size())) return;
    const auto& boosters = vGame->vTeams[static_cast<size_t>(t)]->vBoosters;
    if (j < 0 || j >= static_cast<int>(boosters.size())) {
        Global::myTrace("VRN_Interface.onBoosterConfirm no booster " + intToText(j));
        return;
    }
    // Marks the booster as used before the request goes out, so a second press is refused while
    // the backend is still answering.
    showBoosterUsed(t, j);
    std::string type = boosters[static_cast<size_t>(j)].type;
    // A local match (bot, tutorial, demos) uses the booster on the device: no good is
    // requested of the backend, whatever match id the session still holds.
    if (MatchOnline* online = vGame->vOnline ? MatchOnline::current() : nullptr) {
        std::weak_ptr<VRN_Interface> self = std::static_pointer_cast<VRN_Interface>(shared());
        online->consumeBooster(
            [self](bool ok) {
                if (auto hud = self.lock(); hud && !hud->vDestroyed) hud->afterConsume(ok);
            },
            type);
    }
    if (type == "BA") Global::vAiming = true;
    else if (type.empty()) Global::myTrace("VRN_Interface.onBoosterConfirm unknown booster code");
    // Writes the use into the orders, with both numbers from 0: the second booster of the first
    // team gives "booster:0:1".
    vGame->addOrderExtra("booster:" + intToText(t) + ":" + intToText(j));
    onBoosterCancel();
}

void VRN_Interface::showBoosterUsed(int team, int index) {
    if (team < 0 || team >= static_cast<int>(vGame->vTeams.size())) {
        Global::myTrace("VRN_Interface.showBoosterUsed no team " + intToText(team));
        return;
    }
    auto& boosters = vGame->vTeams[static_cast<size_t>(team)]->vBoosters;
    if (index < 0 || index >= static_cast<int>(boosters.size())) {
        Global::myTrace("VRN_Interface.showBoosterUsed no booster " + intToText(team) + ":" + intToText(index));
        return;
    }
    auto& entry = boosters[static_cast<size_t>(index)];
    // A booster already marked gets no second cover on top of the first.
    if (entry.used == 1) return;
    entry.used = 1;
    auto closed = rt::make<torvik::bitmapClip>(vGame->image("booster_closed"), "stop", true);
    // Frame 1 is for the team now giving orders, frame 2 for the other.
    closed->gotoAndStop(team == vGame->vCurTeam - 1 ? 1 : 2);
    rt::Point p = getBoosterPos(index, team);
    closed->setX(p.x);
    closed->setY(p.y);
    if (vGame->layerInterface) vGame->layerInterface->addChild(closed);
}

// A refusal leads to a reconnection; the booster stays marked as used and the order extra stays in
// place.
void VRN_Interface::afterConsume(bool ok) {
    if (ok) return;
    if (Global::vRoot) Global::vRoot->reconnectServer();
}

void VRN_Interface::askBoosterConfirmOld(int index) {
    // Clears an earlier confirmation first, so there is at most one on the layer.
    onBoosterCancel();
    vBoosterCur = index;
    auto* layer = vGame->layerInterface.get();
    if (!layer || vDestroyed) return;
    auto holder = rt::make<rt::Sprite>();
    holder->setName("mcBoosterConfirm");
    if (auto bg = rt::ArtLibrary::create("BoosterButtonBG")) {
        // An invisible backdrop, enlarged 20 times and lying under the tick, turns a press beside
        // the tick into a cancel.
        bg->setScaleX(20);
        bg->setScaleY(20);
        bg->setAlpha(0);
        bg->addEventListener(downEvent(), owner(), [this](rt::Event&) { onBoosterCancel(); });
        holder->addChild(bg);
    } else {
        Global::myTrace("VRN_Interface.askBoosterConfirmOld no backdrop");
    }
    auto tick = addButton(holder.get(), bitmapOf("booster_confirm"), getBoosterPos(index, vGame->vCurTeam - 1),
                          [this](rt::MovieClip&) { onBoosterConfirm(); });
    tick->setName("mcConfirm");
    // Pulses without end between normal size and 1.15; the tween is tied to the HUD.
    rt::Tween::to(tick.get(), 0.4,
                  rt::TweenVars().set("scaleX", 1.15).set("scaleY", 1.15).withRepeat(-1, true).ownedBy(owner()));
    layer->addChild(holder);
    vBoosterBG = holder;
}

void VRN_Interface::onBoosterCancel() {
    if (vBoosterBG && vBoosterBG->parent()) vBoosterBG->parent()->removeChild(vBoosterBG.get());
    vBoosterBG.reset();
}

// --- quick chat --------------------------------------------------------------------------

void VRN_Interface::showChatMessages() {
    if (vChatBox) return;
    double W = Global::vSize.x, H = Global::vSize.y;
    vChatButton = addButton(vGame->layerInterface.get(), bitmapOf("button_chat"), rt::Point(W / 2 - 30, H / 2 - 30),
                            [this](rt::MovieClip&) { openChatMessage(); });
    vChatButton->setName("mcChatButton");
    if (Global::v169e) Global::adjustPos(*vChatButton, 0, 1);
    else Global::adjustPos(*vChatButton, 1, 0);
    vChatButtonPos = rt::Point(vChatButton->x(), vChatButton->y());
}

void VRN_Interface::openChatMessage() {
    // A press during the opening or closing slide is ignored, so the box cannot be replaced in
    // mid-movement.
    if (vChatBoxTransition || vDestroyed) return;
    auto box = symbols::ChatMessageWindow::create();
    if (!box) {
        Global::myTrace("VRN_Interface.openChatMessage no chat window");
        return;
    }
    vChatBoxTransition = true;
    vChatBox = box;
    double W = Global::vSize.x, H = Global::vSize.y;
    box->setX(W / 2);
    box->setY(H / 2 - 60);
    Global::adjustPos(*box, 1, 1);
    if (vGame->layerInterface) vGame->layerInterface->addChild(box);
    const std::shared_ptr<rt::TextField> texts[10] = {box->txt1, box->txt2, box->txt3, box->txt4, box->txt5,
                                                      box->txt6, box->txt7, box->txt8, box->txt9, box->txt10};
    const std::shared_ptr<symbols::ChatMessageWindowButton> buttons[10] = {
        box->b1, box->b2, box->b3, box->b4, box->b5, box->b6, box->b7, box->b8, box->b9, box->b10};
    // Messages are numbered from 1 to 10, the arrays from 0. A missing text or button is traced
    // and the others still work.
    for (int n = 1; n <= 10; ++n) {
        if (const auto& txt = texts[n - 1]) fitText(*txt, "<b>" + Global::getText("txtChat_" + intToText(n)) + "</b>");
        else Global::myTrace("VRN_Interface.openChatMessage missing txt" + intToText(n));
        if (const auto& b = buttons[n - 1])
            b->addEventListener(downEvent(), owner(), [this, n](rt::Event&) { onChatSelect(n); });
        else Global::myTrace("VRN_Interface.openChatMessage missing b" + intToText(n));
    }
    if (box->bBG) box->bBG->addEventListener(downEvent(), owner(), [this](rt::Event&) { closeChatBox(); });
    // Slides the box up from 530 below its place. Choices and closing stay blocked until
    // onChatBoxReady clears the transition flag.
    rt::Tween::from(box, 0.2, rt::TweenVars().set("y", box->y() + 530).ownedBy(owner()).withOnComplete([this] {
        onChatBoxReady();
    }));
}

void VRN_Interface::onChatBoxReady() { vChatBoxTransition = false; }

void VRN_Interface::onChatSelect(int n) {
    if (vChatBoxTransition || !vChatBox) return;
    const std::shared_ptr<rt::TextField> texts[10] = {vChatBox->txt1, vChatBox->txt2, vChatBox->txt3, vChatBox->txt4,
                                                      vChatBox->txt5, vChatBox->txt6, vChatBox->txt7, vChatBox->txt8,
                                                      vChatBox->txt9, vChatBox->txt10};
    // The chosen line turns red and stays visible while the box slides away.
    if (n >= 1 && n <= 10 && texts[n - 1]) texts[n - 1]->setTextColor(0xFF0000);
    MatchOnline* online = MatchOnline::current();
    std::string me = online ? online->userId() : "";
    // The player's own bubble appears at once, without waiting for the message to travel.
    onChatMessage(me, n);
    // Only an online match has an opponent to read the line.
    if (online && vGame->vOnline) online->sendChatMessage(intToText(n));
    closeChatBox();
}

void VRN_Interface::onChatMessage(const std::string& userId, int num) {
    Global::myTrace("onChatMessage pUserId=" + userId + " pNum=" + intToText(num));
    if (vDestroyed) return;
    MatchOnline* online = MatchOnline::current();
    std::string me = online ? online->userId() : "";
    // The sender is the current team if the id is our own, else the other team. Without an online
    // session onChatSelect passes the same fallback id as is used here, so the line still counts
    // as our own.
    int side = userId == me ? vGame->vCurTeam : 3 - vGame->vCurTeam;
    const auto& list = vGame->brobs();
    // A fallback place for a list too short to hold entry 6, or for a side with no living body.
    DPoint anchor = side == 1 ? DPoint{0, 440} : DPoint{0, -440};
    if (list.size() > 6) {
        const DPoint ball = list[6]->vPos;
        // Searches for the side's living body farthest from entry 6, the ball. Starting at -1 lets
        // the first candidate win even at distance 0.
        double best = -1;
        for (const BrobPtr& b : list) {
            if (b->vTeam != side || b->isKilled) continue;
            double d =
                std::sqrt((b->vPos.x - ball.x) * (b->vPos.x - ball.x) + (b->vPos.y - ball.y) * (b->vPos.y - ball.y));
            if (d > best) {
                best = d;
                anchor = b->vPos;
            }
        }
    }
    // A reversed view turns the field by half a turn, so both coordinates change sign.
    if (vGame->isReverse) anchor = DPoint{-anchor.x, -anchor.y};
    auto bubble = symbols::ChatMessageBubble::create();
    if (!bubble) {
        Global::myTrace("VRN_Interface.onChatMessage no bubble");
        return;
    }
    if (bubble->txt) fitText(*bubble->txt, "<b>" + Global::getText("txtChat_" + intToText(num)) + "</b>");
    double zoom = vGame->vRules.vZoomCoef;
    // Field coordinates are scaled to the layer, and the bubble sits 30 above the body.
    bubble->setX(anchor.x * zoom);
    bubble->setY(anchor.y * zoom - 30);
    bubble->setMouseEnabled(false);
    bubble->setMouseChildren(false);
    if (vGame->layerInterface) vGame->layerInterface->addChild(bubble);
    bubble->setScaleX(zoom);
    bubble->setScaleY(zoom);
    if (Global::v169e) bubble->setX(bubble->x() + vGame->vRules.vDelta169);
    vBubbles.push_back(bubble);
    rt::Tween::from(bubble, 0.2, rt::TweenVars().set("scaleX", 0).set("scaleY", 0).withEase(&rt::Ease::bounceOut));
    std::weak_ptr<rt::DisplayObject> weak = bubble;
    // The fade starts after 1.7 s and takes 0.3 s, so the bubble is gone after 2 s. The weak
    // pointer keeps the tween's callback from holding the bubble alive.
    rt::Tween::to(bubble, 0.3,
                  rt::TweenVars().set("alpha", 0).withDelay(1.7).ownedBy(owner()).withOnComplete([this, weak] {
                      if (auto b = weak.lock()) removeBubble(b);
                  }));
}

void VRN_Interface::removeBubble(const std::shared_ptr<rt::DisplayObject>& bubble) {
    if (bubble->parent()) bubble->parent()->removeChild(bubble.get());
    std::erase(vBubbles, bubble);
}

void VRN_Interface::closeChatBox() {
    if (vChatBoxTransition || !vChatBox) return;
    // Blocks a second close or another choice while the box slides out; onChatBoxClosed releases
    // it.
    vChatBoxTransition = true;
    if (vChatBox->bBG) vChatBox->bBG->setVisible(false);
    rt::Tween::to(vChatBox, 0.2, rt::TweenVars().set("y", vChatBox->y() + 530).ownedBy(owner()).withOnComplete([this] {
        onChatBoxClosed();
    }));
}

void VRN_Interface::onChatBoxClosed() {
    if (vChatBox && vChatBox->parent()) vChatBox->parent()->removeChild(vChatBox.get());
    vChatBox.reset();
    vChatBoxTransition = false;
}

// --- tutorial hand hint ------------------------------------------------------------------

void VRN_Interface::handSlide(rt::Point from, rt::Point to, double speed) {
    // Shows the hand at the start point, fades it in, then slides it to the end point after a
    // pause. A library without the hand clip is traced and the hint is skipped.
    auto hand = std::dynamic_pointer_cast<rt::MovieClip>(rt::ArtLibrary::create("HandHelpGraf"));
    if (!hand) {
        Global::myTrace("VRN_Interface.handSlide no hand");
        return;
    }
    hand->setX(from.x);
    hand->setY(from.y);
    hand->setMouseEnabled(false);
    hand->setMouseChildren(false);
    if (vGame->layerInterface) vGame->layerInterface->addChild(hand);
    rt::Tween::from(hand, 0.3, rt::TweenVars().set("alpha", 0));
    // handSlideDo: a pause before the slide. It belongs to the hint (which ends with the HUD),
    // not to the order phase: a launch right after the hint appeared must not freeze it.
    if (!vHintLife) return;
    // The pause equals the fade-in, so the hand is fully visible when it starts to move.
    rt::Tween::delayedCall(0.3, rt::Owner(vHintLife.get()),
                           [this, hand, from, to, speed] { handSlideDoAfterTempo(hand, from, to, speed); });
}

void VRN_Interface::handSlideDoAfterTempo(const std::shared_ptr<rt::MovieClip>& hand, rt::Point from, rt::Point to,
                                          double speed) {
    hand->gotoAndStop("press");
    double dx = to.x - from.x, dy = to.y - from.y;
    double d = std::sqrt(dx * dx + dy * dy);
    // The duration grows with the distance and with speed, which acts as a factor on the time:
    // from (0, 0) to (30, 40), d is 50 and s is 50 * speed / vHandSlideSpeed.
    double s = d * speed / vHandSlideSpeed;
    rt::Tween::to(hand, s,
                  rt::TweenVars()
                      .set("x", to.x)
                      .set("y", to.y)
                      .withEase(&rt::Ease::linear)
                      .ownedBy(owner())
                      .withOnComplete([this, hand] { handRelease(hand); }));
    // The trail needs 0.2 s to grow, so a shorter slide goes without one.
    if (s < 0.2) return;
    auto swipe = rt::ArtLibrary::create("HandHelpSwipe");
    if (!swipe || !vGame->layerInterface) return;
    swipe->setX(hand->x());
    swipe->setY(hand->y());
    // Turns the trail along the movement, in degrees: straight down (dx 0, dy 50) gives 90.
    swipe->setRotation(std::atan2(dy, dx) * 180 / std::numbers::pi);
    swipe->setScaleX(0);
    // Index 0 puts the trail beneath the hand and the rest of the layer.
    vGame->layerInterface->addChildAt(swipe, 0);
    rt::Tween::to(swipe, s,
                  rt::TweenVars()
                      .set("x", to.x)
                      .set("y", to.y)
                      .withEase(&rt::Ease::linear)
                      .ownedBy(owner())
                      .withOnComplete([this, swipe] { handRemoveClip(swipe); }));
    rt::Tween::to(swipe, 0.2, rt::TweenVars().set("scaleX", 1).withEase(&rt::Ease::linear));
    // Shrinks the trail over the last 0.1 s: with s = 1 it is full from 0.2, shrinks from 0.9 and
    // is removed at 1.0, when the move ends.
    rt::Tween::to(swipe, 0.1, rt::TweenVars().set("scaleX", 0).withDelay(s - 0.1).withEase(&rt::Ease::linear));
}

void VRN_Interface::handRelease(const std::shared_ptr<rt::MovieClip>& hand) {
    hand->gotoAndStop("release");
    // The released hand stays for 0.4 s, fades for 0.2 s and is then taken off the layer.
    rt::Tween::to(hand, 0.2,
                  rt::TweenVars().set("alpha", 0).withDelay(0.4).ownedBy(owner()).withOnComplete([this, hand] {
                      handRemoveClip(hand);
                  }));
}

void VRN_Interface::handRemoveClip(const std::shared_ptr<rt::DisplayObject>& clip) {
    // The clip may have left the layer by the time the tween ends, so membership is checked first.
    if (vGame->layerInterface && vGame->layerInterface->contains(clip.get()))
        vGame->layerInterface->removeChild(clip.get());
}

}  // namespace match
