#pragma once
// The local matches in which one player orders the pieces of both sides: the solo demo (the
// player's own squad on both sides, the full HUD), the offline demo (a fixed team, no account
// needed) and the instant-replay viewer (one recorded turn set up again, then play goes on).
// None talks to the backend; each plays on until its quit button, both sides' orders coming
// from the device (LocalOrders).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/MenuXXX.h"
#include "screens/match/MatchTurns.h"

namespace match {
class VRN_Main;
}

class DemoSolo : public MenuXXX, public MatchTurns {
public:
    std::shared_ptr<match::VRN_Main> vGame;

    std::string className() const override { return "DemoSolo"; }
    void init() override;
    void onGameReady();
    void onTeamsReady();
    void quitDemo();
    void onGoal(int result) override;
    void launchParticles(bool won);
};

class DemoOffline : public MenuXXX, public MatchTurns {
public:
    static const char* const TEAM;
    std::shared_ptr<match::VRN_Main> vGame;

    std::string className() const override { return "DemoOffline"; }
    void rasterizeImages(torvik::mcToBitmapQueue& queue) override;
    void init() override;
    void onGameReady();
    void onTeamsReady();
    void showInfo();
    void quitDemo();
    void onGoal(int result) override;
};

class InstantReplay : public MenuXXX, public MatchTurns {
public:
    // The record to show (the developer menu puts it here).
    static inline std::string vReplay;

    std::shared_ptr<match::VRN_Main> vGame;
    std::string vOrdersToParse;
    // What the record got wrong, one line each; said on screen once the scene is set up. A
    // record that cannot be read at all gives the offline demo's teams at the kick-off instead.
    std::vector<std::string> vProblems;

    std::string className() const override { return "InstantReplay"; }
    void rasterizeImages(torvik::mcToBitmapQueue& queue) override;
    void init() override;
    void onGameReady();
    void onTeamsReady();
    void parseOrders(const std::string& orders);
    void parseOrdersDo();
    void onGoal(int result) override;
    void quitDemo();

private:
    bool vRecordRead = false;
    std::string vTeam1, vTeam2;
    int vRecordRound = 0;
    std::vector<std::pair<int, std::pair<double, double>>> vPositions;  // body index, x, y
    // Tells the developer what the record got wrong; the viewer goes on with what it could read.
    void showProblems();
};
