// The reward popup's contents for a victory, a defeat and injuries, its closing, and the
// confetti that stops with it.
#include <map>

#include "PersoFixture.h"
#include "app/Global.h"
#include "match/perso/RewardPopup.h"
#include "match/perso/VRN_Perso_Puppet.h"
#include "runtime/display/Stage.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/TextField.h"

using match::RewardPopup;
using persotest::PersoTest;

namespace {

// Plays the popup's host and records what the popup asks of it. Trophies start at 100, so the
// trophy texts below are differences from 100, and the counters are read after the popup has run.
struct FakeAccount : match::RewardHost {
    int vTrophy = 100;
    std::map<std::string, int> cards;
    // Code to line-up place. 0 is a piece owned but on the bench, and a code absent from the map
    // is unknown.
    std::map<std::string, int> positions{{"PA_001", 1}, {"PB_002", 2}, {"PC_003", 3}, {"PA_009", 0}};
    std::vector<std::string> injured;
    std::vector<double> countdowns;
    int gold = 0, fireworks = 0, figures = 0;

    std::string getText(const std::string& key) override { return key == "txtEndGameVictory" ? "Victory" : "Defeat"; }
    std::string userId() override { return "me"; }
    int trophies() override { return vTrophy; }
    void setTrophies(int t) override { vTrophy = t; }
    void addCards(const std::string& code, int n) override { cards[code] += n; }
    // The return value tells three cases apart: 1 to 3 for a place in the line-up, 0 for the
    // bench, -1 for an unknown code. An unknown code returns before the push, so it never reaches
    // injured.
    int addInjury(const std::string& code, double, double) override {
        auto it = positions.find(code);
        if (it == positions.end()) return -1;
        injured.push_back(code);
        return it->second;
    }
    // The clock counts as zero here, which keeps the result fixed: started 100 with a duration of
    // 600 leaves 500.
    double getTimeLeft(double started, double duration) override { return duration - started; }
    std::shared_ptr<rt::DisplayObject> getPersoGraf(int pos) override {
        ++figures;
        return match::VRN_Perso_Puppet::getPersoGraf("PA_00" + std::to_string(pos), "SA_001", 1, true);
    }
    // Level and points stay readable in one number: level 2 with 40 points gives 240.
    int getDeltaXP(int level, int points) override { return level * 100 + points; }
    void onGoldAdded(int g) override { gold += g; }
    void firework() override { ++fireworks; }
    std::shared_ptr<rt::DisplayObject> makeCard(const std::string&) override { return rt::make<rt::Sprite>(); }
    // Keeps the seconds it was given and names the sprite, so that a test can check the time and
    // then find the countdown among the popup's children.
    std::shared_ptr<rt::DisplayObject> makeCountdown(double seconds) override {
        countdowns.push_back(seconds);
        auto s = rt::make<rt::Sprite>();
        s->setName("countdown");
        return s;
    }
};

struct RewardPopupTest : PersoTest {
    // These globals outlive a test. Without the reset, the defeat test could find the trophy gain
    // left by the victory test where it expects null.
    void SetUp() override {
        PersoTest::SetUp();
        Global::vNewTrophy = rt::Value::null();
        Global::vNewXP = rt::Value::null();
    }
    // The close callback counts into the fixture, so closed shows both that the popup closed and
    // how often. Malformed JSON throws here, before any popup exists.
    std::shared_ptr<RewardPopup> open(const char* json) {
        return RewardPopup::open(
            stage.get(), nlohmann::json::parse(json), [this] { ++closed; }, account);
    }
    std::string text(const RewardPopup& p, const char* name) {
        return p.content()->getChild<rt::TextField>(name)->text();
    }
    int frameOf(const RewardPopup& p, const std::string& name) {
        return p.content()->getChild<rt::MovieClip>(name)->currentFrame();
    }
    std::shared_ptr<rt::Stage> stage = rt::make<rt::Stage>(640, 960);
    std::shared_ptr<FakeAccount> account = std::make_shared<FakeAccount>();
    int closed = 0;
};

TEST_F(RewardPopupTest, AVictoryWithACard) {
    auto p = open(R"({"winnerId": "me", "NewTrophies": 103, "NewXP": {"level": 2, "points": 40},
                      "GivenCard": "F2"})");
    EXPECT_EQ(p->content()->currentFrame(), 2);
    EXPECT_EQ(frameOf(*p, "mcRibbon"), 1);
    EXPECT_EQ(text(*p, "txtTitle"), "Victory");
    EXPECT_EQ(text(*p, "txtTrophy"), "+3");
    EXPECT_EQ(Global::vNewTrophy.get("add").toNumber(), 3);
    EXPECT_EQ(account->vTrophy, 100) << "a gain is left to the top bar";
    EXPECT_EQ(text(*p, "txtXP"), "240");
    EXPECT_EQ(Global::vNewXP.get("level").toNumber(), 2);
    EXPECT_EQ(account->cards["F2"], 1);
    EXPECT_EQ(account->figures, 3);
    EXPECT_EQ(account->fireworks, 1);
    // A lower bound is enough, because the gap between bursts varies.
    host.step(150);
    EXPECT_GE(account->fireworks, 4) << "confetti keeps bursting, every 0.3 to 0.6 seconds";
}

TEST_F(RewardPopupTest, ADefeatAndMissingParts) {
    // NewXP and GivenCard are left out on purpose: the XP text must fall back to 0 and the card's
    // place must be hidden. 98 against the account's 100 gives -2.
    auto p = open(R"({"winnerId": "other", "NewTrophies": 98})");
    EXPECT_EQ(p->content()->currentFrame(), 1);
    EXPECT_EQ(frameOf(*p, "mcRibbon"), 2);
    EXPECT_EQ(text(*p, "txtTitle"), "Defeat");
    EXPECT_EQ(text(*p, "txtTrophy"), "-2");
    EXPECT_EQ(account->vTrophy, 98) << "a loss is applied at once";
    EXPECT_TRUE(Global::vNewTrophy.isNull());
    EXPECT_EQ(text(*p, "txtXP"), "0");
    EXPECT_EQ(account->fireworks, 0);
    EXPECT_FALSE(p->content()->getChildByName("mcCard")->visible()) << "the card's place shows no marker";
    // The account holds 98 by now. Without NewTrophies the text is 0 and not a difference from 98,
    // and without a winnerId the result counts as a defeat.
    auto empty = open(R"({})");
    EXPECT_EQ(text(*empty, "txtTrophy"), "0");
    EXPECT_EQ(text(*empty, "txtTitle"), "Defeat");
}

TEST_F(RewardPopupTest, InjuriesOfTheLineUpOnly) {
    // One injury for each answer of addInjury: PB_002 stands at place 2, PA_009 is on the bench
    // and PX_404 is unknown.
    auto p = open(R"({"Injuries": [{"Code": "PB_002", "Started": 100, "DurationSec": 600},
                                   {"Code": "PA_009", "Started": 0, "DurationSec": 60},
                                   {"Code": "PX_404", "Started": 0, "DurationSec": 60}]})");
    EXPECT_EQ(p->content()->getChild<rt::MovieClip>("mcInjury1")->currentLabel(), "checked");
    EXPECT_EQ(p->content()->getChild<rt::MovieClip>("mcInjury2")->currentLabel(), "injury");
    EXPECT_EQ(p->content()->getChild<rt::MovieClip>("mcInjury3")->currentLabel(), "checked");
    // The bench piece's injury is recorded but has no marker; the unknown piece is skipped.
    EXPECT_EQ(account->injured, (std::vector<std::string>{"PB_002", "PA_009"}));
    // One countdown for three injuries, as one of them has a place on the field: 600 - 100 = 500
    // seconds.
    ASSERT_EQ(account->countdowns, (std::vector<double>{500}));
    auto marker = p->content()->getChildByName("mcInjury2");
    auto countdown = p->content()->getChildByName("countdown");
    EXPECT_EQ(countdown->x(), marker->x());
    EXPECT_EQ(countdown->y(), marker->y() + 50);
}

TEST_F(RewardPopupTest, ClosesOnceAfterPoppingInAndStopsTheConfetti) {
    // The digits after the G are the amount of gold, so G10 adds 10 as well as being counted as a
    // card.
    auto p = open(R"({"winnerId": "me", "GivenCard": "G10"})");
    // The event goes straight to the popup, so the outcome doesn't depend on where the content
    // lies on the stage.
    auto press = [&] {
        rt::MouseEvent e(rt::MouseEvent::MOUSE_DOWN, 0, 0, 0, 0, true);
        p->dispatchEvent(e);
    };
    // vDone starts out true and turns false once the popup is in, so this press must not lead to a
    // close.
    press();
    EXPECT_TRUE(p->vDone) << "presses before the pop-in are ignored";
    host.step(120);
    ASSERT_TRUE(p->vGraf) << "the content was rasterised and shown";
    EXPECT_FALSE(p->vDone);
    // A look at the open popup, in the build folder.
    rt::Renderer::saveStagePNG(*stage, BROBS_BINARY_DIR "/perso-reward.png");
    // The second press arrives while the popup is already closing; closed must still end at 1.
    press();
    press();
    host.step(60);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(account->gold, 10);
    EXPECT_EQ(account->cards["G10"], 1);
    EXPECT_FALSE(p->parent());
    EXPECT_FALSE(p->vImages);
    // Counted after the removal. The 120 further steps give a burst still pending the time to fire
    // and raise the number.
    int bursts = account->fireworks;
    host.step(120);
    EXPECT_EQ(account->fireworks, bursts) << "the pending burst was cancelled on removal";
}

}  // namespace
