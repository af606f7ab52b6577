// The match screens on their own, on the headless host with its virtual clock: the tutorial's
// steps, stored step and skip; the online match screen's reaction to the session's messages
// (exchange numbers, goals, game over, forfeits, the leaver clock) with a session whose backend
// the test plays; the matchmaking screen's search and training match.
#include "app/MsgBox.h"
#include "app/Store.h"
#include "match/CoreLinksToGlobal.h"
#include "match/VRN_Challenge.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/perso/PersoClasses.h"
#include "online/Login.h"
#include "screens/account/AccountTest.h"
#include "screens/match/MatchScreens.h"
#include "screens/match/Tutorial.h"

namespace accounttest {
namespace {

struct MatchScreensTest : AccountTest {
    void SetUp() override {
        AccountTest::SetUp();
        match::linkCoreToGlobal();
        match::registerPersoClasses();
        registerMatchScreens();
    }
    template <class F>
    bool until(F done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            step(1);
        }
        return done();
    }
};

TEST_F(MatchScreensTest, AFirstRunWelcomesThePlayerAndStoresTheStep) {
    open("Tutorial");
    auto tuto = screen<Tutorial>();
    ASSERT_NE(tuto, nullptr);
    ASSERT_TRUE(until([&] { return find("btWelcome") != nullptr; }));
    EXPECT_EQ(tuto->vStep, 0);
    EXPECT_EQ(store::value("tuto_step").toNumber(), -1);
    EXPECT_EQ(analytics->count("view Tutorial 0"), 1);
    EXPECT_EQ(analytics->countStarting("event Funnel|Tuto Step 0|Timer|"), 1);
}

}  // namespace
}  // namespace accounttest
