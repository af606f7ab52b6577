#pragma once
// The presented match on a headless host: the game's art and sounds, the art classes bound,
// a stage with the game's root, the shared particle images, a sound table that records what
// it plays, and a controller set up as the match screens drive it (init, teams, kick-off).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Global.h"
#include "app/Main.h"
#include "app/OnlineLink.h"
#include "app/SoundList.h"
#include "match/MatchOnline.h"
#include "match/VRN_Main.h"
#include "runtime/display/Stage.h"
#include "runtime/geom/Point.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/input/InputRouter.h"

// The test program's online session: the shell only holds it (Global::vServer); the match
// reaches boosters and chat through MatchOnline.
class Online : public SessionLink {
public:
    int disconnects = 0;
    void init(std::function<void(bool)>, std::function<void()>) override {}
    bool isLogged() const override { return true; }
    void forceDisconnect() override { ++disconnects; }
    void setCurrentLang(const std::string&) override {}
    int getXPForLevel(int) const override { return 0; }
    AccountLink* account() override { return nullptr; }
};

namespace presenttest {

// What the match asked of the online session.
struct FakeMatchOnline : match::MatchOnline {
    std::string user = "user-1";
    int cards = 3;
    std::vector<std::string> consumed, chats;
    std::function<void(bool)> answer;
    void consumeBooster(std::function<void(bool)> callback, const std::string& code) override {
        consumed.push_back(code);
        answer = std::move(callback);
    }
    void sendChatMessage(const std::string& code) override { chats.push_back(code); }
    std::string userId() const override { return user; }
    int getCards(const std::string&) const override { return cards; }
};

// The sound table of the tests: every call is recorded by its name, nothing plays.
struct RecordingSound : SoundList {
    std::vector<std::string> played;
    int count(const std::string& name) const;
    void onButton() override { played.push_back("onButton"); }
    void onGameStart() override { played.push_back("onGameStart"); }
    void onGameEnd() override { played.push_back("onGameEnd"); }
    void onDragTick() override { played.push_back("onDragTick"); }
    void onGoalWon() override { played.push_back("onGoalWon"); }
    void onGoalLost() override { played.push_back("onGoalLost"); }
    void onPlayerFall() override { played.push_back("onPlayerFall"); }
    void onTimerTick() override { played.push_back("onTimerTick"); }
    void onSuddenDeathStarted() override { played.push_back("onSuddenDeathStarted"); }
    void onImpact() override { played.push_back("onImpact"); }
    void onImpactSoft() override { played.push_back("onImpactSoft"); }
    void onHitBall() override { played.push_back("onHitBall"); }
    void onImpactWall(double) override { played.push_back("onImpactWall"); }
    void koSFX() override { played.push_back("koSFX"); }
    void firework() override { played.push_back("firework"); }
};

std::string teamDesc(const std::string& names = "P", int force = 0, int speed = 0, int vitality = 0,
                     const std::string& boosters = "[\"BA\",\"BB\"]");

struct MatchTest : ::testing::Test {
    std::unique_ptr<rt::HeadlessHost> host;
    std::shared_ptr<rt::Stage> stage;
    std::shared_ptr<Main> root;
    std::shared_ptr<RecordingSound> sound;
    std::shared_ptr<match::VRN_Main> game;
    std::vector<std::string> errors;
    // Binds an online session and its match link (boosters and chat go there).
    FakeMatchOnline& bindOnline();
    std::shared_ptr<FakeMatchOnline> online;

    void SetUp() override;
    void TearDown() override;

    // A controller on the stage, art rasterised, both teams prepared and shown, kicked off.
    // Side 1 is the local side unless `side` says otherwise; demo solo off (one side orders).
    void startMatch(int side = 1, const std::string& desc1 = teamDesc("A"), const std::string& desc2 = teamDesc("B"));
    // Runs frames until the predicate holds (at most `limit` frames); false when it never did.
    template <class F>
    bool stepUntil(F done, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            host->step(1);
        }
        return done();
    }
    // Opens the turn (nextRound) and the order phase; the string the launch delivers lands in
    // `orders`.
    void openOrders();
    std::string orders;
    bool ordersDelivered = false;
    // Plays the joined orders back until the turn's callback; returns its result.
    int playTurn(const std::string& joined, int frameLimit = 2000);

    // Stage point of a point of the field as displayed (the players' layer).
    rt::Point stageOf(double x, double y) const;
    rt::Point stageOfInterface(double x, double y) const;
    void press(rt::Point p) { stage->input().mouseDown(p.x, p.y); }
    void move(rt::Point p) { stage->input().mouseMove(p.x, p.y); }
    void release(rt::Point p) { stage->input().mouseUp(p.x, p.y); }
    // A drag on the field from one displayed point to another, held 250 ms first.
    void drag(rt::Point from, rt::Point to);
    // Writes the stage to the build folder (screenshots/match/NAME.png); false when it failed.
    bool shoot(const std::string& name);
};

}  // namespace presenttest
