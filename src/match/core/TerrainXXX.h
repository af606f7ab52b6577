#pragma once
// The field's rules: the list of bodies in its fixed order, kick-off, turn preparation, walls
// and goals, the goal test and the time-out marks of the order strings. The field's drawing
// lives with the match's display layer.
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
    // Orientation of the bodies at the end of the turn preparation; no delay in the rules.
    virtual void resetRoundSpecific(bool = true) {}

    void initBrobs() { vBrobs.clear(); }
    // Builds the list from the controller's two teams; false (with an error reported) when
    // the teams do not give a complete list, on which no turn may be computed.
    bool prepareBrobs();
    bool isComplete() const;
    void restartRound();
    void resetRound(bool flag = true);
    void addBrob(const BrobPtr& b, const DPoint& p);
    // Takes the time-out marks of the timer items of a turn's joined string.
    void readTimeouts(std::string_view orders);
};

}  // namespace match
