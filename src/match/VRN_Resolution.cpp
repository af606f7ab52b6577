/*
 * Plays a turn as a chain of steps: the constructor prepares the computation and draws the orders,
 * a delayed call runs startRun, and a frame listener then drives onFrame until endResolution
 * reports vWinner. Within a frame the due events come before the positions, so a kill or a winner
 * already counts when the bodies move. startRun and onFrame do nothing once vRunning is false;
 * stopRunning clears it and cancels the delayed call and the listener without calling back itself.
 */
#include "match/VRN_Resolution.h"

#include <cmath>

#include "app/Global.h"
#include "app/SoundList.h"
#include "match/Foot2Graf.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/core/VRN_Compute.h"
#include "match/perso/VRN_Perso_Puppet.h"
#include "runtime/host/Host.h"
#include "runtime/tween/Tween.h"

namespace match {

namespace {

// A duration the playback can run with: the rules guard against a missing server value, and
// a non-positive one shows the whole record at once.
double usable(double seconds, double fallback) { return std::isfinite(seconds) ? seconds : fallback; }

}  // namespace

VRN_Resolution::VRN_Resolution(VRN_Main* game, const std::string& orders, std::function<void(int)> callback)
    : vGame(game), vCallback(std::move(callback)) {
    // Record frames and event ids address bodies by their slot in this list, which VRN_Compute
    // receives too, so its order must hold for the whole playback.
    vBrobs = vGame->brobs();
    vDurationPreview = usable(vGame->vRules.vResolutionShowOrders, 0.5);
    vDurationRun = usable(vGame->vRules.vResolutionShowMoves, 2.0);
    vCompute = std::make_unique<VRN_Compute>(vGame, vBrobs, orders);
    vGame->field().parseOrdersGraf(orders);
    // The owner is this object's Lifetime pointer, the same key that stopRunning passes to cancel
    // the call.
    rt::Tween::delayedCall(vDurationPreview, rt::Owner(static_cast<const rt::Lifetime*>(this)), [this] { startRun(); });
}

VRN_Resolution::~VRN_Resolution() { removeFrameListener(); }

void VRN_Resolution::startRun() {
    if (!vRunning) return;
    for (const BrobPtr& b : vBrobs) vGame->hideArrow(*b);
    // The clock starts after the preview, so the time the arrows were shown does not count as
    // movement.
    vTimeStart = rt::getTimer();
    vCompute->initResolution();
    vGame->field().beforeResolution();
    vFrameListener = addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event& e) { onFrame(&e); });
}

void VRN_Resolution::stopRunning() {
    vRunning = false;
    removeFrameListener();
    rt::Tween::killDelayedCallsTo(rt::Owner(static_cast<const rt::Lifetime*>(this)));
}

// A zero id means no listener, so this may run repeatedly: stopRunning, endResolution and the
// destructor all call it.
void VRN_Resolution::removeFrameListener() {
    if (vFrameListener) removeEventListener(vFrameListener);
    vFrameListener = 0;
}

void VRN_Resolution::onFrame(rt::Event*) {
    if (!vRunning) return;
    double elapsed = (static_cast<double>(rt::getTimer()) - vTimeStart) / 1000;
    // With 2 seconds of movement, 500 ms since startRun give p = 0.25; a late frame is capped at
    // 1, and a zero or negative duration gives 1 on the first frame.
    double p = vDurationRun > 0 ? elapsed / vDurationRun : 1;
    if (p > 1) p = 1;
    // The events are copied out: playing one may end the playback, which drops the record.
    auto events = vCompute->getEvents(p);
    std::vector<TurnEvent> due(events.begin(), events.end());
    for (const TurnEvent& e : due) {
        executeEvent(e);
        // A stop during an event leaves the frame at once, but after a winner event the remaining
        // due events still play.
        if (!vRunning && vWinner == 0) return;
    }
    // A winner ends the playback even before p reaches 1; endResolution puts the bodies on the
    // record's last frame, so this frame's positions are not needed.
    if (vWinner != 0) {
        vRunning = false;
        endResolution();
        return;
    }
    MatchState s = vCompute->getPosAtPercentTime(p);
    for (size_t i = 0; i < vBrobs.size() && i < s.pos.size(); ++i) {
        VRN_Brob& b = *vBrobs[i];
        b.vPos = s.pos[i];
        // An eliminated body still follows the record's position but keeps its orientation and
        // squash.
        if (!b.isKilled) {
            b.setOrientation(s.orientation(i), 0);
            b.compress(s.compress[i].x, s.compress[i].y);
        }
        b.refresh();
    }
    vGame->field().refreshZOrder();
    vGame->field().refreshSpecific();
    if (p >= 1) {
        vRunning = false;
        endResolution();
    }
}

void VRN_Resolution::executeEvent(const TurnEvent& event) {
    const std::string& type = event.type;
    auto body = [&]() -> VRN_Brob* {
        // The id is a slot in vBrobs; one out of range is traced and gives null, and the event is
        // then skipped.
        int id = static_cast<int>(event.number("id"));
        if (id < 0 || id >= static_cast<int>(vBrobs.size())) {
            Global::myTrace("VRN_Resolution event " + type + " for no body");
            return nullptr;
        }
        return vBrobs[static_cast<size_t>(id)].get();
    };
    SoundList* sound = Global::vSound.get();
    bool reverse = vGame->isReverse;
    if (type == "impact") {
        vGame->addImpact(event.number("x"), event.number("y"), static_cast<int>(event.number("num")));
    } else if (type == "setHP") {
        if (VRN_Brob* b = body()) {
            b->vHP = static_cast<int>(event.number("hp"));
            b->refreshHP();
        }
    } else if (type == "killed") {
        VRN_Brob* b = body();
        if (!b) return;
        // Particles are placed in display coordinates, negated on both axes when reversed: a body
        // at (100, -40) gets them at (-100, 40).
        rt::Point q(reverse ? -b->vPos.x : b->vPos.x, reverse ? -b->vPos.y : b->vPos.y);
        auto* layer = vGame->layerPlayers.get();
        if (b->vTeam == 3) {
            Global::startParticles(layer, q, vGame->image("particle_line_1"), 12, 0, 12, 30, 1, false, 1, 0.25, 0, 6,
                                   -6, 6, -6, 1.0, "add", true, false);
        } else if (b->vTeam != vGame->vCurTeam) {
            Global::startParticles(layer, q, vGame->image("particle_confetti"), 16, 0, 16, 60, 1, true, 1, 0, 0, 4, -4,
                                   4, -4, 0.98, "normal", true, true);
            if (sound) {
                sound->onPlayerFall();
                sound->firework();
            }
        } else {
            Global::startParticles(layer, q, vGame->image("particle_smoke"), 8, 0, 8, 60, 1, true, 1, 0, 0, 2, -2, 2,
                                   -2, 0.98, "normal", true, true);
            if (sound) sound->onPlayerFall();
        }
        if (!b->isKilled) b->kill();
    } else if (type == "winner") {
        int w = static_cast<int>(event.number("winner"));
        for (size_t i = 0; i < vBrobs.size(); ++i) {
            VRN_Brob& b = *vBrobs[i];
            if ((b.vTeam != 1 && b.vTeam != 2) || b.isKilled) continue;
            auto* puppet = dynamic_cast<VRN_Perso_Puppet*>(b.vPerso.get());
            if (!puppet) continue;
            // With w = 2, a team 1 piece compares true with false and loses, while a team 2 piece
            // compares false with false and wins.
            bool wins = (b.vTeam == 1) == (w == 1);
            puppet->anim(wins ? "win" : "lose", -1, 4 * static_cast<int>(i));
        }
        vWinner = w;
    } else if (type == "soundImpact") {
        if (sound) sound->onImpact();
    } else if (type == "soundImpactSoft") {
        if (sound) sound->onImpactSoft();
    } else if (type == "soundWall") {
        if (sound) sound->onImpactWall(event.number("coef"));
    } else if (type == "soundBall") {
        if (sound) sound->onHitBall();
        double x = event.number("x");
        double y = event.number("y");
        rt::Point at(reverse ? -x : x, reverse ? -y : y);
        Global::startParticles(vGame->layerPlayers.get(), at, vGame->image("particle_grass"), 6, 0, 6, 60, 1, true, 1,
                               0, 0, 2, -2, 2, -2, 0.98, "normal", true, true);
    } else if (type == "booster") {
        if (vGame->vInterface) {
            // Both values travel as text; strtol gives 0 for text without a leading number.
            int team = static_cast<int>(std::strtol(event.text("team").c_str(), nullptr, 10));
            int num = static_cast<int>(std::strtol(event.text("num").c_str(), nullptr, 10));
            vGame->vInterface->showBoosterUsed(team, num);
        }
    }
}

void VRN_Resolution::endResolution() {
    removeFrameListener();
    // The displayed bodies end exactly where the record ends (after a goal too), with the hit
    // points and eliminations of its events: the next turn is computed from there.
    vCompute->applyToBodies(vBrobs);
    for (const BrobPtr& b : vBrobs) b->unCompress();
    vGame->field().refreshZOrder();
    vGame->field().refreshSpecific();
    vGame->field().afterResolution();
    // A local copy keeps the function alive while it runs, even if the callback leads to this
    // playback being destroyed; no member is touched afterwards.
    auto cb = vCallback;
    if (cb) cb(vWinner);
}

}  // namespace match
