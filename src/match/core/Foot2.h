#pragma once
// The football pitch: 432 by 740 field units, a goal at each end, kick-off positions, walls
// with spring contacts, elimination in the goal mouths and the widening of sudden death.
#include "match/core/TerrainXXX.h"

namespace match {

class Foot2 : public TerrainXXX {
public:
    DPoint vPosBall{0, 0};
    int vRadiusWidthInit = 216;
    int vRadiusHeightInit = 370;
    int vGoalWidthInit = 180;
    int vGoalDeltaInsideInit = 20;
    int vRadiusWidth = 216;
    int vRadiusHeight = 370;
    int vGoalWidth = 180;
    int vGoalDeltaInside = 20;
    int vGoalNbStep = 0;
    // The frame the goal graphics show (1 before any widening).
    int vGoalFrame = 1;

    explicit Foot2(MatchContext* game);

    void initDimensions() override;
    void updateSuddenDeath(bool flag = false) override;
    DPoint getPosInit(int side, int slot) override;
    void addSpecificBrob() override;
    void resetSpecificBrob() override;
    void checkWalls(VRN_Brob& b) override;
    int getWinner(const std::vector<BrobPtr>& list) const override;
    // Every piece turns to face the ball, over 0.3 s when flag is false (a turn within play) and
    // at once after a kick-off; then callback runs after that delay, through the match's
    // delayed call (MatchContext::delayedCall).
    void resetRoundSpecific(std::function<void()> callback, bool flag = true) override;
};

}  // namespace match
