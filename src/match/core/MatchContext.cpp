/*
 * Keeps the state of one match between turns and links its field, bodies and computation.
 * nextRound opens a turn by counting it, settling sudden death and having the field prepare the
 * bodies; afterTurn books the result. During a computation the bodies report contacts to onImpact,
 * which records events in vCompute when one is set. Work that waits for a delay queues in vDelayed
 * until runDelayedCalls, unless a derived class runs it on its own clock.
 */
#include "match/core/MatchContext.h"

#include "match/core/CoreLinks.h"
#include "match/core/Foot2.h"
#include "match/core/InstantReplay.h"
#include "match/core/IntText.h"
#include "match/core/Numbers.h"
#include "match/core/OrderString.h"
#include "match/core/VRN_Compute.h"
#include "match/core/VRN_Team.h"

namespace match {

namespace {
// The errors a match keeps for its own inspection; older ones are dropped.
constexpr std::size_t ERRORS_KEPT = 64;
}  // namespace

MatchContext::MatchContext(const FieldFactory& makeField) : vComputeStorage(std::make_shared<ComputeStorage>()) {
    // The factory receives a context whose field is still null, so it may keep the reference but
    // must not call terrain() or brobs() on it. A factory that returns null gets the plain field.
    if (makeField) vField = makeField(*this);
    if (!vField) vField = std::make_unique<Foot2>(this);
    vTerrain = vField.get();
}

// Defined here because destroying vField needs the complete TerrainXXX, which the header only
// declares.
MatchContext::~MatchContext() = default;

const std::vector<BrobPtr>& MatchContext::brobs() const { return vField->vBrobs; }

bool MatchContext::devBuild() const { return CoreLinks::devBuild(); }

void MatchContext::onError(std::string_view text, bool fatal) {
    if (vErrors.size() >= ERRORS_KEPT) vErrors.erase(vErrors.begin());
    vErrors.push_back((fatal ? " [FATAL] " : "") + std::string(text));
    CoreLinks::reportError(text, fatal);
}

// The delay is ignored and an empty function is dropped; callbacks default to empty, and running
// one would throw.
void MatchContext::delayedCall(double, std::function<void()> fn) {
    if (fn) vDelayed.push_back(std::move(fn));
}

void MatchContext::runDelayedCalls() {
    while (!vDelayed.empty()) {
        // Taken out of the list before it runs, because fn may queue another call and so move the
        // list's storage.
        std::function<void()> fn = std::move(vDelayed.front());
        vDelayed.erase(vDelayed.begin());
        fn();
    }
}

void MatchContext::setCurTeam(int side) {
    vCurTeam = side;
    // Set before the refresh, so that a body drawn from this flag sees the new side.
    isReverse = side == 2;
    for (const BrobPtr& b : brobs()) b->refresh();
}

// The order of the calls matters: saveInstantReplay writes the first team added as side 1 and the
// second as side 2.
void MatchContext::addTeam(int side, const std::shared_ptr<VRN_Team>& team) {
    team->vSide = side;
    vTeams.push_back(team);
}

bool MatchContext::prepareTeams() { return vField->prepareBrobs(); }

// Returns null after reporting the error, so callers have to test the result.
std::shared_ptr<VRN_Brob> MatchContext::getBrob(int team, int position) {
    for (const BrobPtr& b : brobs())
        if (b->vTeam == team && b->vPosition == position) return b;
    onError("VRN_Main.getBrob not found pTeam=" + intToText(team) + " pPosition=" + intToText(position));
    return nullptr;
}

bool MatchContext::isInTeam(const VRN_Brob& b) const {
    if (b.vTeam == 3) return false;
    // In a solo demo without a challenge the local player orders the pieces of both sides.
    if (vDemoSolo && !vHasChallenge) return true;
    return b.vTeam == vCurTeam;
}

void MatchContext::onImpact(VRN_Brob* a, VRN_Brob* b, const DPoint& impulse) {
    if (a == nullptr || b == nullptr) return;
    // With hit points on and outside the aiming preview, a contact makes a sound: the hard one
    // when it cost a hit point (only a strong enough contact between the sides can), else the
    // soft one. With hit points off a contact makes no sound of its own.
    if (hitPoints() && !vOrderPhase) {
        const char* sound = "soundImpactSoft";
        bool opposite = (a->vTeam == 1 && b->vTeam == 2) || (a->vTeam == 2 && b->vTeam == 1);
        if (opposite && impulse.longerThan(vRules.vHitPoints_ForceMin)) {
            int lost = 0;
            // Both bodies are asked, whatever the first one answers, so lost can reach 2 for a
            // single contact.
            if (a->removeHP(*b)) ++lost;
            if (b->removeHP(*a)) ++lost;
            if (lost > 0) {
                addImpact((a->vPos.x + b->vPos.x) * 0.5, (a->vPos.y + b->vPos.y) * 0.5, lost);
                sound = "soundImpact";
            }
        }
        if (vCompute != nullptr) vCompute->saveEvent(sound);
    }
    VRN_Brob* ball = nullptr;
    VRN_Brob* other = nullptr;
    if (a->vTeam == 3) {
        ball = a;
        other = b;
    } else if (b->vTeam == 3) {
        ball = b;
        other = a;
    }
    // Repeated contacts by the same body give one ball sound, until another body touches the ball
    // or nextRound resets the id.
    if (ball != nullptr && other->vId != vLastBrobHittingBall) {
        vLastBrobHittingBall = other->vId;
        if (vCompute != nullptr) vCompute->saveEvent("soundBall", {{"x", ball->vPos.x}, {"y", ball->vPos.y}});
    }
}

void MatchContext::addImpact(double x, double y, int num) {
    if (vOrderPhase) return;
    if (vCompute != nullptr) {
        // Events keep field coordinates, whichever side is local. Only the direct display below is
        // mirrored: for side 2, (40, -100) shows at (-40, 100).
        vCompute->saveEvent("impact",
                            {{"x", rt::roundHalfUp(x)}, {"y", rt::roundHalfUp(y)}, {"num", static_cast<double>(num)}});
        return;
    }
    showImpact(isReverse ? -x : x, isReverse ? -y : y, num);
}

void MatchContext::restartRound(std::function<void()> callback) {
    vField->restartRound();
    resetRound(std::move(callback), true);
}

void MatchContext::resetRound(std::function<void()> callback, bool flag) {
    vField->resetRound(std::move(callback), flag);
}

int MatchContext::nextRound(std::function<void()> onPrepared) {
    vLastBrobHittingBall = -1;
    vNbRound += 1;
    // Once effective, sudden death stays so for the following turns.
    if (suddenDeathInForce() && !vSuddenDeathEffective) vSuddenDeathEffective = true;
    if (vSuddenDeathEffective) {
        // Goals are stored by side but compared as the local player sees them: for side 2 with
        // goals {1, 2}, score1 is 2 and score2 is 1, so the result is 1. A tie widens the goals
        // and play continues.
        int local = vCurTeam == 2 ? 1 : 0;
        int score1 = vGoals[local];
        int score2 = vGoals[1 - local];
        if (score1 > score2) return 1;
        if (score2 > score1) return 2;
        vField->updateSuddenDeath(false);
    }
    resetRound(std::move(onPrepared), false);
    return 0;
}

bool MatchContext::afterTurn(int result) {
    if (result == 1 || result == 2) vGoals[result - 1] += 1;
    return result != 0;
}

// The extras are cleared on opening rather than on closing, so buildOrders can still read them
// once the phase is closed.
void MatchContext::openOrderPhase() {
    vOrderPhase = true;
    vOrderExtra.clear();
}

void MatchContext::addOrderExtra(const std::string& item) {
    if (!vOrderExtra.empty()) vOrderExtra += ",";
    vOrderExtra += item;
}

std::string MatchContext::buildOrders(int secondsLeft) const {
    std::vector<std::string> items;
    for (const BrobPtr& b : brobs())
        if (isInTeam(*b)) items.push_back(intToText(b->vId) + "," + b->getOrder());
    return OrderString::buildSide(items, vCurTeam, secondsLeft, vOrderExtra);
}

// Reads the bodies where they stand now, so call it before the turn moves them. A team not yet
// added is written as an empty description.
void MatchContext::saveInstantReplay(const std::string& orders) {
    std::string d1 = vTeams.size() > 0 ? vTeams[0]->vDesc : "";
    std::string d2 = vTeams.size() > 1 ? vTeams[1]->vDesc : "";
    vInstantReplaySave = InstantReplay::write(orders, d1, d2, vNbRound, brobs());
}

// Only splits: the field count and contents are checked by InstantReplay::parse, not here.
void MatchContext::parseInstantReplay(std::string_view text) { vInstantReplayTab = InstantReplay::split(text); }

// A negative vBankLeft means no bank is running, so nothing is noted.
void MatchContext::onTimebankDeactivate(double nowMs) {
    if (vBankLeft >= 0) {
        vBankDeactivated = true;
        vBankTimer = nowMs;
    }
}

bool MatchContext::onTimebankReactivate(double nowMs, bool running) {
    if (vBankLeft < 0 || !vBankDeactivated || !running) return false;
    // Times are in milliseconds and the bank in seconds: 30 left, deactivated at 1000 and
    // reactivated at 13500, leaves 17.5. Exactly 0 does not yet count as run out.
    vBankLeft = vBankLeft - (nowMs - vBankTimer) / 1000;
    return vBankLeft < 0;
}

}  // namespace match
