/*
 * Keeps the bodies of a match in one list and prepares them for rounds and turns. prepareBrobs
 * fills the list side by side and leaves the last place to the addSpecificBrob hook; from then on
 * a body's index is its vId, which restartRound and the order strings rely on. restartRound places
 * the bodies for a new round, resetRound readies them for a turn and hands its callback through an
 * overridable hook that may answer at once or later.
 */
#include "match/core/TerrainXXX.h"

#include "match/core/IntText.h"
#include "match/core/MatchContext.h"
#include "match/core/OrderString.h"
#include "match/core/VRN_Team.h"

namespace match {

TerrainXXX::TerrainXXX(MatchContext* game) : vGame(game) { initBrobs(); }

DPoint TerrainXXX::getPosInit(int, int) { return DPoint{0, 0}; }

int TerrainXXX::getWinner(const std::vector<BrobPtr>&) const { return 0; }

// A knocked-out piece still counts, since a knock-out leaves isKilled false.
int TerrainXXX::getNbLeftInTeam(const std::vector<BrobPtr>& list, int team) const {
    int n = 0;
    for (const BrobPtr& b : list)
        if (b->vTeam == team && !b->isKilled) ++n;
    return n;
}

// Bodies are appended, so initBrobs must empty the list before it is built again. After false, the
// first team's pieces may already be in it.
bool TerrainXXX::prepareBrobs() {
    const auto& teams = vGame->vTeams;
    if (static_cast<int>(teams.size()) != vNbTeam) {
        vGame->onError("TerrainXXX.prepareBrobs vGame.vTeams.length=" + intToText(static_cast<int64_t>(teams.size())));
        return false;
    }
    for (int i = 0; i < vNbTeam; ++i) {
        const auto& pieces = teams[static_cast<std::size_t>(i)]->vBrobs;
        if (static_cast<int>(pieces.size()) < vBrobsPerTeam) {
            vGame->onError("TerrainXXX.prepareBrobs vGame.vTeams[" + intToText(i) +
                           "].vBrobs.length=" + intToText(static_cast<int64_t>(pieces.size())));
            return false;
        }
        for (int j = 0; j < vBrobsPerTeam; ++j) {
            const BrobPtr& piece = pieces[static_cast<std::size_t>(j)];
            piece->setGame(vGame);
            addBrob(piece, DPoint{0, 0});
        }
    }
    addSpecificBrob();
    return true;
}

// With the defaults this is 2 * 3 + 1 = 7. The base addSpecificBrob adds nothing, so a derived
// field has to add exactly one body.
bool TerrainXXX::isComplete() const { return static_cast<int>(vBrobs.size()) == vNbTeam * vBrobsPerTeam + 1; }

void TerrainXXX::restartRound() {
    for (int i = 0; i < vNbTeam; ++i) {
        for (int j = 0; j < vBrobsPerTeam; ++j) {
            // Relies on the order in which prepareBrobs adds the pieces: side index 1, slot 2 is
            // body 1 * 3 + 2 = 5.
            size_t k = static_cast<size_t>(i * vBrobsPerTeam + j);
            if (k >= vBrobs.size()) return;
            DPoint p = getPosInit(i, j);
            vBrobs[k]->setPosInit(&p);
        }
    }
    // Hit points are filled only at round 0, so losses carry over into later rounds.
    if (vGame->hitPoints() && vGame->vNbRound == 0) {
        for (const BrobPtr& b : vBrobs)
            b->setHitPoints(vGame->vRules.getHitPointsMax(b->vAttributeVitality),
                            vGame->vRules.getHitPointsRegen(b->vAttributeVitality));
    }
    resetSpecificBrob();
}

void TerrainXXX::resetRound(std::function<void()> callback, bool flag) {
    for (const BrobPtr& b : vBrobs) b->reset();
    hideOutlines();
    // Stored before the hook runs, because the hook may finish at once, as the base one does; the
    // callback has then already run when checkWound is reached below.
    vResetRoundCallback = std::move(callback);
    resetRoundSpecific([this] { afterResetRoundSpecific(); }, flag);
    if (vGame->hitPoints())
        for (const BrobPtr& b : vBrobs) b->checkWound();
}

void TerrainXXX::afterResetRoundSpecific() {
    // The member is emptied before the call, so a callback that starts another resetRound can
    // store its own, and a second call here does nothing.
    std::function<void()> callback = std::move(vResetRoundCallback);
    vResetRoundCallback = nullptr;
    if (callback) callback();
}

void TerrainXXX::resetRoundSpecific(std::function<void()> callback, bool) {
    if (callback) callback();
}

void TerrainXXX::addBrob(const BrobPtr& b, const DPoint& p) {
    b->vPos = p;
    // Taken before the push, so vId equals the index the body is about to get.
    b->vId = static_cast<int>(vBrobs.size());
    vBrobs.push_back(b);
}

BrobPtr TerrainXXX::getBrobInRange(const DPoint& point) const {
    BrobPtr best;
    double bestDistance = 0;
    for (const BrobPtr& b : vBrobs) {
        if (!vGame->isInTeam(*b)) continue;
        double d = DPoint::distance(b->getGrafPos(), point);
        // bestDistance means nothing until best is set, so the first candidate is taken at any
        // distance and the limit is applied to the winner after the loop.
        if (!best || d < bestDistance) {
            best = b;
            bestDistance = d;
        }
    }
    if (best && bestDistance <= 40) return best;
    return nullptr;
}

int TerrainXXX::sortOnY(const VRN_Brob& a, const VRN_Brob& b, bool reverse) {
    double ya = a.vPos.y;
    double yb = b.vPos.y;
    if (ya == yb) return 0;
    bool before = reverse ? ya > yb : ya < yb;
    return before ? -1 : 1;
}

void TerrainXXX::readTimeouts(std::string_view orders) {
    OrderString::Parsed parsed = OrderString::read(orders);
    for (const OrderString::Timer& t : parsed.timers) {
        if (t.timedOut) {
            if (t.side == 1) vTimeout1 = true;
            if (t.side == 2) vTimeout2 = true;
        }
        // Marks are only set here, so one left by an earlier string counts too: side 1 out of time
        // then and side 2 now is enough.
        if (vTimeout1 && vTimeout2) vGame->vSuddenDeathBothTeam = true;
    }
}

}  // namespace match

namespace match {

std::vector<TerrainXXX::ShownOrder> TerrainXXX::parseOrders(std::string_view orders) {
    readTimeouts(orders);
    std::vector<ShownOrder> shown;
    for (const OrderString::Piece& p : OrderString::read(orders).pieces) {
        // Has to precede the indexing below, which does no bounds check.
        if (!OrderString::acceptsPiece(p, vBrobs)) continue;
        DPoint target;
        if (vBrobs[static_cast<std::size_t>(p.id)]->previewTarget(DPoint{p.x, p.y}, target))
            shown.push_back(ShownOrder{p.id, target});
    }
    return shown;
}

}  // namespace match
