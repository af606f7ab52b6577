#include "match/core/VRN_Compute.h"

#include <algorithm>
#include <cmath>

#include "match/core/MatchContext.h"
#include "match/core/Numbers.h"
#include "match/core/OrderString.h"
#include "match/core/TerrainXXX.h"

namespace match {

namespace {
// Room for the events of a typical turn; a busier one grows the list a few times.
constexpr std::size_t EVENTS_RESERVED = 256;
}  // namespace

VRN_Compute::VRN_Compute(MatchContext* game, const std::vector<BrobPtr>& bodies, std::string_view orders) {
    vReadEventStepDone = -1;
    vGame = game;
    if (game != nullptr) {
        vStorage = game->computeStorage();
        vMovie = std::move(vStorage->vMovie);
        vEvents = std::move(vStorage->vEvents);
        vMovie.clear();
        vEvents.clear();
    }
    vMovie.reserve(vStepTotal + 2);
    vEvents.reserve(EVENTS_RESERVED);
    vBrobs.reserve(bodies.size());
    for (const BrobPtr& b : bodies) {
        BrobPtr c = b->clone();
        c->setGame(game);
        vBrobs.push_back(c);
    }
    bool incomplete = bodies.size() > MAX_BODIES;
    if (game != nullptr && game->vTerrain != nullptr && !game->vTerrain->isComplete()) incomplete = true;
    if (incomplete) {
        // A match whose teams did not give the full list of bodies is not played: the record
        // holds the state as it is and no result, on every device alike.
        if (game != nullptr) game->onError("VRN_Compute incomplete list of bodies");
        saveStep();
        return;
    }
    parseOrders(orders);
    computeRun();
}

VRN_Compute::~VRN_Compute() {
    if (!vStorage) return;
    // The larger storage stays with the match (two computations may have lived at once).
    if (vMovie.capacity() > vStorage->vMovie.capacity()) {
        vMovie.clear();
        vStorage->vMovie = std::move(vMovie);
    }
    if (vEvents.capacity() > vStorage->vEvents.capacity()) {
        vEvents.clear();
        vStorage->vEvents = std::move(vEvents);
    }
}

void VRN_Compute::parseOrders(std::string_view orders) {
    OrderString::Parsed parsed = OrderString::read(orders);
    vRefused = parsed.refused;
    for (const OrderString::Booster& b : parsed.boosters) saveEvent("booster", {{"team", b.team}, {"num", b.num}});
    for (const OrderString::Piece& p : parsed.pieces) {
        std::string why;
        if (!OrderString::acceptsPiece(p, vBrobs, &why)) {
            vRefused.push_back(why);
            continue;
        }
        VRN_Brob& b = *vBrobs[static_cast<std::size_t>(p.id)];
        b.addForce(DPoint{p.x, p.y}, 1);
    }
}

void VRN_Compute::computeRun() {
    if (vGame != nullptr) {
        vGame->vCompute = this;
        // Every computation, preview or real turn, starts without a last ball toucher, so
        // that both devices record the same ball sounds whatever they previewed.
        vGame->vLastBrobHittingBall = -1;
    }
    for (const BrobPtr& b : vBrobs) b->vCanCollidePassive = b->vForce.length() > 0;
    vMovie.clear();
    vStep = 0;
    saveStep();
    while (vStep < vStepTotal) {
        nextStep();
        saveStep();
        int w = 0;
        if (vGame != nullptr && vGame->vTerrain != nullptr) w = vGame->vTerrain->getWinner(vBrobs);
        if (w >= 1) {
            saveEventWinner(w);
            vStep = vStepTotal;
        }
    }
    // The copies end with their facing computed, as a body that shows it would have it.
    for (const BrobPtr& b : vBrobs) b->getCurOrientation();
    if (vGame != nullptr) vGame->vCompute = nullptr;
}

void VRN_Compute::nextStep() {
    vStep = vStep + 1;
    checkCollisions();
    // Every body in list order: an eliminated one is damped hard and integrated without its
    // hooks; one in play gets the late damping, beforeUpdate, the integration and afterUpdate.
    // A body's integration and hooks touch only its own state, so the bodies are integrated
    // together (VRN_Brob::updateAll) between the hooks: each ends exactly as it would alone.
    VRN_Brob* group[MAX_BODIES];
    std::size_t n = 0;
    for (const BrobPtr& p : vBrobs) {
        VRN_Brob& b = *p;
        if (b.isKilled) {
            b.doDamp(vStepDt, 250);
        } else {
            if (vStep > vStepDamp) b.doDamp(vStepDt, 30);
            b.beforeUpdate();
        }
        group[n++] = &b;
    }
    VRN_Brob::updateAll(group, n, vStepDt);
    for (std::size_t i = 0; i < n; ++i)
        if (!group[i]->isKilled) group[i]->afterUpdate();
}

void VRN_Compute::checkCollisions() {
    std::size_t n = vBrobs.size();
    TerrainXXX* field = vGame != nullptr ? vGame->vTerrain : nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        VRN_Brob& a = *vBrobs[i];
        if (!a.vCanCollide || a.isKilled) continue;
        for (std::size_t j = i + 1; j < n; ++j) {
            VRN_Brob& b = *vBrobs[j];
            if (!b.vCanCollide) continue;
            if (!a.vCanCollidePassive && !b.vCanCollidePassive) continue;
            if (a.onSmoothCollision(b)) {
                a.vCanCollidePassive = true;
                b.vCanCollidePassive = true;
            }
        }
        if (a.vCanCollidePassive && field != nullptr) field->checkWalls(a);
    }
}

void VRN_Compute::linkEvents() {
    vEventsLinked = vEvents.data();
    for (MatchFrame& f : vMovie)
        f.events = std::span<const TurnEvent>(vEventsLinked + f.vEventsFrom, f.vEventsTo - f.vEventsFrom);
}

void VRN_Compute::saveStep() {
    MatchFrame& f = vMovie.emplace_back();
    std::size_t n = std::min(vBrobs.size(), MAX_BODIES);
    f.pos.setSize(n);
    f.facing.setSize(n);
    f.compress.setSize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const VRN_Brob& b = *vBrobs[i];
        f.pos.set(i, b.vPos);
        f.facing.set(i, b.getFacing());
        f.compress.set(i, DPoint{b.vCompressAngle, b.vCompressRatio});
    }
    f.vEventsFrom = vEventsLastFrom;
    f.vEventsTo = vEvents.size();
    vEventsLastFrom = vEvents.size();
    // When the list grew into new storage, the earlier frames' views move with it.
    if (vEventsLinked != vEvents.data()) linkEvents();
    else f.events = std::span<const TurnEvent>(vEvents.data() + f.vEventsFrom, f.vEventsTo - f.vEventsFrom);
}

std::span<const TurnEvent> VRN_Compute::eventsLastStep() const {
    return std::span<const TurnEvent>(vEvents.data() + vEventsLastFrom, vEvents.size() - vEventsLastFrom);
}

void VRN_Compute::saveEvent(std::string_view type, std::initializer_list<EventArg> args) {
    TurnEvent& e = vEvents.emplace_back();
    e.type = type;
    e.step = vStep;
    e.args = EventArgs(args);
}

void VRN_Compute::saveEventWinner(int w) {
    vStep = vStep + 1;
    saveEvent("winner", {{"winner", static_cast<double>(w)}});
    saveStep();
}

namespace {
// The frame index of a fraction p of the turn: int(floor(150 p)), within the record.
int frameAt(double p, int L) {
    double t = std::floor(VRN_Compute::vStepTotal * p);
    if (!(t >= 0)) t = 0;  // p below 0 or NaN: the first frame
    if (t > L - 1) t = L - 1;
    return static_cast<int>(t);
}
}  // namespace

MatchState VRN_Compute::getPosAtPercentTime(double p) const {
    MatchState s;
    int L = static_cast<int>(vMovie.size());
    if (L == 0) return s;
    int t = frameAt(p, L);
    int u = std::min(vStepTotal, t + 1);
    if (u > L - 1) u = L - 1;
    double f = vStepTotal * p - t;
    const MatchFrame& a = vMovie[static_cast<std::size_t>(t)];
    const MatchFrame& b = vMovie[static_cast<std::size_t>(u)];
    std::size_t n = a.pos.size();
    s.pos.setSize(n);
    s.facing.setSize(n);
    s.compress.setSize(n);
    for (std::size_t i = 0; i < n; ++i) {
        s.pos.set(i, DPoint{a.pos[i].x + f * (b.pos[i].x - a.pos[i].x), a.pos[i].y + f * (b.pos[i].y - a.pos[i].y)});
        s.facing.set(i, a.facing[i]);
        double r = a.compress[i].y;
        s.compress.set(i, DPoint{a.compress[i].x, r + f * (b.compress[i].y - r)});
    }
    return s;
}

std::span<const TurnEvent> VRN_Compute::getEvents(double p) {
    int L = static_cast<int>(vMovie.size());
    if (L == 0) return {};
    int t = frameAt(p, L);
    if (p == 1) t = L - 1;
    int first = vReadEventStepDone + 1;
    if (t > vReadEventStepDone) vReadEventStepDone = t;
    if (first > t) return {};
    std::size_t from = vMovie[static_cast<std::size_t>(first)].vEventsFrom;
    std::size_t to = vMovie[static_cast<std::size_t>(t)].vEventsTo;
    return std::span<const TurnEvent>(vEvents.data() + from, to - from);
}

int VRN_Compute::getResult() const {
    if (vMovie.empty()) return 0;
    for (const TurnEvent& e : vMovie.back().events)
        if (e.type == "winner") return static_cast<int>(e.number("winner"));
    return 0;
}

void VRN_Compute::applyToBodies(const std::vector<BrobPtr>& bodies) const {
    if (vMovie.empty()) return;
    for (const TurnEvent& e : vEvents) {
        int id = static_cast<int>(e.number("id"));
        if (id < 0 || id >= static_cast<int>(bodies.size())) continue;
        VRN_Brob& b = *bodies[static_cast<std::size_t>(id)];
        if (e.type == "setHP") b.vHP = static_cast<int>(e.number("hp"));
        else if (e.type == "killed" && !b.isKilled) b.kill();
    }
    const MatchFrame& last = vMovie.back();
    for (std::size_t i = 0; i < bodies.size() && i < last.pos.size(); ++i) {
        VRN_Brob& b = *bodies[i];
        b.vPos = last.pos[i];
        if (!b.isKilled) b.setOrientation(last.orientation(i), 0);
        b.refreshHP();
        b.refresh();
    }
}

}  // namespace match
