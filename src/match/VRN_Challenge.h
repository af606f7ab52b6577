#pragma once
// A scripted single-turn exercise on the match field (the tutorial's): pieces placed at chosen
// points, optionally with a preset order, the player's own orders, the turn played without an
// opponent, and its result handed back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "match/core/VRN_Brob.h"

namespace rt {
class DisplayObject;
}

namespace match {

class VRN_Main;

class VRN_Challenge {
public:
    VRN_Main* vGame;
    std::function<void(int)> vCallback;
    std::vector<std::shared_ptr<rt::DisplayObject>> vArrowHelp;

    explicit VRN_Challenge(VRN_Main* game) : vGame(game) {}

    // The n-th body (from 1) of the team in list order, or null.
    BrobPtr getBrob(int team, int n) const;
    void setChallengeBrob(int team, int position, double x, double y, double fx = 0, double fy = 0);
    void startChallenge(std::function<void(int)> callback);
    static void noFun() {}
    void onOrdersPlayed(const std::string& orders);
    void afterResolution(int result);
};

}  // namespace match
