#pragma once
// The field's rules: the list of bodies in its fixed order, kick-off, turn preparation, walls
// and goals, the goal test and the time-out marks of the order strings. The field's drawing
// lives with the match's display layer, in a field class derived from Foot2 that fills the
// drawing hooks (showOutlines, hideOutlines, ...) and that the controller has its
// MatchContext make (MatchContext::FieldFactory): the field that draws is the field the
// computation reads.
#include <functional>
#include <string_view>
#include <vector>

#include "match/core/VRN_Brob.h"

namespace match {

class MatchContext;

class TerrainXXX {
public:
    bool vScoreOnTeamDead = true;
    int vNbTeam = 2;
    int vBrobsPerTeam = 3;
    bool vTimeout1 = false;
    bool vTimeout2 = false;
    MatchContext* vGame = nullptr;
    std::vector<BrobPtr> vBrobs;
    // The callback of the running resetRound.
    std::function<void()> vResetRoundCallback;

    explicit TerrainXXX(MatchContext* game);
    virtual ~TerrainXXX() = default;

    virtual void initDimensions() {}
    virtual void updateSuddenDeath(bool = false) {}
    virtual DPoint getPosInit(int side, int slot);
    virtual void addSpecificBrob() {}
    virtual void resetSpecificBrob() {}
    virtual void checkWalls(VRN_Brob&) {}
    virtual int getWinner(const std::vector<BrobPtr>& list) const;
    int getNbLeftInTeam(const std::vector<BrobPtr>& list, int team) const;
    // The field-specific end of the turn preparation, which calls callback when it is done
    // (at once here).
    virtual void resetRoundSpecific(std::function<void()> callback, bool flag = true);
    // The order-phase markers (ball marker, arrow outlines); drawn by the display layer.
    virtual void showOutlines() {}
    virtual void hideOutlines() {}

    void initBrobs() { vBrobs.clear(); }
    // Builds the list from the controller's two teams; false (with an error reported) when
    // the teams do not give a complete list, on which no turn may be computed.
    bool prepareBrobs();
    bool isComplete() const;
    void restartRound();
    // Turn preparation: every body's reset, the outlines hidden, then the field-specific end
    // (resetRoundSpecific), which calls callback (through afterResetRoundSpecific) when it is
    // done; knock-outs and recoveries (checkWound, with hit points on) happen at once, before
    // the callback of a field that delays it.
    void resetRound(std::function<void()> callback, bool flag = true);
    // Calls the callback of the running resetRound, once.
    void afterResetRoundSpecific();
    void addBrob(const BrobPtr& b, const DPoint& p);
    // The body the local player touches at point (screen-oriented field coordinates): the
    // nearest of those it gives orders to, measured from where they are shown, if it is at
    // most 40 away; the earlier body in the list on a tie.
    BrobPtr getBrobInRange(const DPoint& point) const;
    // Depth order of the pieces: lower on the screen is drawn later (y ascending, descending
    // for the side-2 player); -1, 0 or 1.
    static int sortOnY(const VRN_Brob& a, const VRN_Brob& b, bool reverse);
    // Takes the time-out marks of the timer items of a turn's joined string.
    void readTimeouts(std::string_view orders);
    struct ShownOrder {
        int id;
        DPoint target;  // where the arrow points, in the graphic's coordinates
    };
    // Reading a turn's orders for display: the time-out marks, then, in string order, the
    // arrow of every accepted piece item whose body is still in play.
    std::vector<ShownOrder> parseOrders(std::string_view orders);
};

}  // namespace match
