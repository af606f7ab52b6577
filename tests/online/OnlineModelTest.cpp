// The account model, the piece records, the stored login, the ping, and the social sign-in
// and share-sheet wrappers.
#include "OnlineTestKit.h"

#include <filesystem>

#include "online/Login.h"
#include "online/MyFacebook.h"
#include "online/MyShare.h"
#include "online/Online_Ping.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/store/AtomicFile.h"
#include "runtime/store/SecretStore.h"

namespace onlinetest {
namespace {

// Gives the account and the test the same object: a change made through the returned pointer is
// seen by every method of u that walks vChars. The position isn't checked for duplicates, so two
// pieces can share one place, and their order in vChars is the order of the calls.
std::shared_ptr<Online_Char> makePiece(Online_User& u, const std::string& code, int position,
                                       const std::string& status = "active") {
    auto c = std::make_shared<Online_Char>(&u, code, code + "-name");
    c->vPosition = position;
    c->vStatus = status;
    u.vChars.push_back(c);
    return c;
}

// The BA count is traced through its edges: 2, then 2 - 2 = 0, where the entry stays, then 0 - 1,
// where the entry is erased instead of going negative. Adding 0 to a code with no entry creates
// none.
TEST(OnlineUser, CardCountsFollowTheirRules) {
    Online_User u("U1");
    u.addCards("BA", 2);
    u.addCards("G10", 3);
    u.addCards("AF", 0);
    EXPECT_EQ(u.getCards("BA"), 2);
    EXPECT_EQ(u.getCards("G10"), 0) << "gold packs are never cards";
    EXPECT_EQ(u.vCards->count("AF"), 0u);
    u.addCards("BA", -2);
    EXPECT_EQ(u.vCards->at("BA"), 0) << "an entry at exactly 0 stays";
    // An entry left at 0 is not offered as a booster, so having an entry and being playable are
    // different questions.
    EXPECT_TRUE(u.getBoostersPlayable().empty());
    u.addCards("BA", -1);
    EXPECT_EQ(u.vCards->count("BA"), 0u);
    u.setCards("AS", 4);
    EXPECT_EQ(u.getCards("AS"), 4);
    // With the card table gone, adding is ignored: no new table is made, and reading gives 0.
    u.vCards.reset();
    u.addCards("AS", 1);
    EXPECT_EQ(u.getCards("AS"), 0);
}

// A team is three filled positions. Until then getTeamDesc gives an empty text, and afterwards a
// JSON text with one entry per position.
TEST(OnlineUser, TeamDescriptionAndPositions) {
    Online_User u("U1");
    EXPECT_EQ(u.getTeamDesc(), "") << "an empty squad";
    EXPECT_FALSE(u.isTeamComplete());
    auto a = makePiece(u, "A", 1);
    auto b = makePiece(u, "B", 2, "injury");
    auto b2 = makePiece(u, "B2", 2);
    // Three pieces exist here, but two of them share position 2 and position 3 is vacant, so the
    // number of pieces alone doesn't make a team.
    EXPECT_EQ(u.getTeamDesc(), "");
    auto c = makePiece(u, "C", 3);
    a->setVitality(4);
    u.addCards("BA", 1);
    // Completeness looks at positions only, while readiness also looks at the status of the
    // pieces: the injured B at position 2 blocks it although B2 stands there too.
    EXPECT_TRUE(u.isTeamComplete());
    EXPECT_FALSE(u.isTeamReady()) << "an injured piece in the team";
    EXPECT_EQ(u.getCharAtPosition(2), b) << "the first of two";
    Json desc = Json::parse(u.getTeamDesc());
    EXPECT_EQ(desc["player2"]["code"], "B2") << "the last of two";
    EXPECT_EQ(desc["player1"]["vitality"], 4);
    EXPECT_TRUE(desc["shirt"].is_null());
    EXPECT_EQ(desc["boosters"], Json::array({"BA"}));
    // A position without a piece still gives a sprite, empty but already scaled, so a caller needs
    // no null check before placing it.
    auto figure = std::dynamic_pointer_cast<rt::Sprite>(u.getPersoGraf(5));
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->numChildren(), 0);
    EXPECT_DOUBLE_EQ(figure->scaleX(), 1.3);
    EXPECT_FALSE(u.hasShirt("SA_001")) << "no shirt list";
    EXPECT_TRUE(u.getMyShirts().empty());
    // A null value in the shirt list means not owned: the key alone is not enough.
    u.parseShirts({{"SA_001", true}, {"SB_002", nullptr}});
    EXPECT_TRUE(u.hasShirt("SA_001"));
    EXPECT_FALSE(u.hasShirt("SB_002"));
}

TEST(OnlineChar, HitPointsTraining) {
    struct Hp {
        int vitality, max, regen;
    };
    // The rows fit 2 plus half the vitality, rounded up for the maximum and down for the
    // regeneration: 3 gives 4 and 3, 1 gives 3 and 2. A negative vitality counts as 0.
    for (Hp h : {Hp{0, 2, 2}, Hp{-3, 2, 2}, Hp{1, 3, 2}, Hp{3, 4, 3}, Hp{10, 7, 7}}) {
        EXPECT_EQ(Online_Char::getHitPointsMax(h.vitality), h.max) << h.vitality;
        EXPECT_EQ(Online_Char::getHitPointsRegen(h.vitality), h.regen) << h.vitality;
    }
    Rig rig;
    rig.connect();
    rig.signIn();
    Online_User& u = *rig.online->vUser;  // prices {1, 1, 2, 2, 3}
    // The piece is not in the account's vChars. Its pointer to the account is enough for it to
    // find the cards that pay for training.
    Online_Char p(&u, "P", "p");
    p.setForce(1);
    p.setSpeed(1);
    u.setCards("AS", 1);
    u.setCards("AF", 5);
    // The five AF cards don't help, because attribute 2 is paid with AS cards only.
    EXPECT_FALSE(p.canUpgradeAttribute(2)) << "price 2, one card";
    u.setCards("AS", 2);
    EXPECT_TRUE(p.canUpgradeAttribute(2));
    // Ten trainings are the limit for one piece: the tenth can still start at 9, and nothing can
    // at 10.
    p.vNbUpgrades = 10;
    EXPECT_FALSE(p.canUpgrade());
    p.vNbUpgrades = 9;
    EXPECT_TRUE(p.canUpgrade());
    // Five AF cards are at hand and the training limit isn't reached, so the refusal comes from
    // the missing price alone.
    p.setForce(10);
    EXPECT_FALSE(p.canUpgradeAttribute(1)) << "beyond the price table: no price, no training";
    p.setForce(0);
    p.setSpeed(0);
    p.setVitality(0);
    u.setCards("AV", 0);
    // At zero everywhere, the AF cards cover attribute 1, while attribute 3 is refused for want of
    // a single AV card: the first step is not free.
    EXPECT_TRUE(p.canUpgradeAttribute(1));
    EXPECT_FALSE(p.canUpgradeAttribute(3));

    struct Job {
        const char* status;
        const char* attribute;
        int vitality, upgrades, maxHp, regen;
    };
    // Each piece starts at vitality 3. Training Vitality lifts it to 4 and the hit points follow
    // (4 and 4). Training an attribute that isn't Vitality counts as an upgrade but leaves the hit
    // points at 4 and 3. An injury that ends counts as no upgrade, even if its job names an
    // attribute.
    for (Job j : {Job{"training", "Vitality", 4, 1, 4, 4}, Job{"training", "Dance", 3, 1, 4, 3},
                  Job{"injury", "Vitality", 3, 0, 4, 3}}) {
        Online_Char t(&u, "T", "t");
        t.setVitality(3);
        t.vStatus = j.status;
        t.vJob = {{"Attribute", j.attribute}, {"Started", 0}, {"Duration", 10}};
        t.finishCurJob();
        EXPECT_EQ(t.vVitality, j.vitality);
        EXPECT_EQ(t.vNbUpgrades, j.upgrades);
        EXPECT_EQ(t.vHitPointsMax, j.maxHp);
        EXPECT_EQ(t.vHitPointsRegen, j.regen);
        EXPECT_TRUE(t.isActive());
    }
    Online_Char idle(&u, "I", "i");
    EXPECT_FALSE(idle.isJobFinished()) << "no job, nothing finished";
    // This must equal the rig's clock, which has not been stepped in this test. Started is in
    // milliseconds and Duration in seconds: 9600 ms gone of 10 s leaves 0.4 s, which counts as
    // finished, and 9400 ms leaves 0.6 s, which doesn't.
    double now = 1767268800000.0;
    idle.vJob = {{"Started", now - 9600}, {"Duration", 10}};
    EXPECT_TRUE(idle.isJobFinished()) << "less than half a second left";
    idle.vJob = {{"Started", now - 9400}, {"Duration", 10}};
    EXPECT_FALSE(idle.isJobFinished());
}

TEST(OnlineTables, SpeedUpCost) {
    Rig rig;
    Online& o = *rig.online;
    EXPECT_EQ(o.getSpeedUpCost(0), 0) << "nothing left costs nothing, without the tables";
    EXPECT_EQ(o.getSpeedUpCost(120), std::nullopt) << "no price table: an error, not 0";
    // Slots are in minutes and the argument in seconds. A slot's price applies only beyond its
    // start: 600 s is exactly 10 minutes and still costs 1, 660 s is 11 minutes and costs 2, 3660
    // s is 61 minutes and costs 4.
    o.vSpeedUpSlots = {0, 10, 30, 60};
    o.vSpeedUpPrices = {1, 2, 3, 4};
    struct Case {
        int seconds, price;
    };
    for (Case c : {Case{59, 1}, Case{300, 1}, Case{600, 1}, Case{660, 2}, Case{3600, 3}, Case{3660, 4}, Case{99999, 4}})
        EXPECT_EQ(o.getSpeedUpCost(c.seconds), c.price) << c.seconds;
    // With four slots but two prices, 61 minutes picks the fourth slot, which has no price of its
    // own.
    o.vSpeedUpPrices = {1, 2};
    EXPECT_EQ(o.getSpeedUpCost(3660), 2) << "past the prices: the last price";
}

TEST(StoredLogin, KeysAndTheToken) {
    TempDir dir;
    rt::HeadlessHost host;
    rt::setDataDirectory(dir.str());
    EXPECT_FALSE(Login::isTutorialDone()) << "first run";
    Login::resetSO("tutorial");
    EXPECT_FALSE(Login::isTutorialDone());
    Login::resetSO();
    EXPECT_TRUE(Login::isTutorialDone()) << "the empty type";
    Login::saveSOGuest("UI_0123456789AB", "IOS");
    EXPECT_EQ(Login::getSOGuestId(), "UI_0123456789AB");
    // The colons show that the token is kept as one piece and not split when stored or read back.
    Login::saveSOFacebook("tok:with:colons");
    EXPECT_TRUE(Login::isFacebookLogged());
    EXPECT_EQ(Login::getSOGuestId(), Login::NO_GUEST_ID) << "a social login even with a stored guest id";
    EXPECT_EQ(Login::getSOToken(), "tok:with:colons");
    EXPECT_EQ(dir.read("store/VX_SO_1_0_0.json").find("tok:with"), std::string::npos)
        << "the token never goes to the plain store";
    // Ending the tutorial replaces the social login type, and that change is what drops the token.
    Login::onTutorialDone();
    EXPECT_EQ(Login::getSOType(), "tutorialdone");
    EXPECT_EQ(Login::getSOToken(), "") << "the token goes when the login stops being social";
    EXPECT_EQ(Login::getSOOs(), "IOS") << "the other keys stay";
    // The directory setting is shared by the whole process and dir ends with this test, so it must
    // not be left pointing there.
    rt::setDataDirectory("");
}

// The token of a social login that stops (a guest signs in, the login is reset) could not be
// removed, its file not being writable: the failure is reported once, the token is never sent
// again, and the removal is tried at each later use of the stored login until it goes. The
// same holds after a restart.
TEST(StoredLogin, AFailedTokenRemovalIsReportedAndTriedAgain) {
    // The cases differ in how the social login is left and in whether the removal succeeds in the
    // same run or only after a restart.
    struct Case {
        const char* name;
        std::function<void()> leaveSocial;
        bool restart;
    };
    for (const Case& c : {Case{"a guest signs in", [] { Login::saveSOGuest("UI_0123456789AB", "IOS"); }, false},
                          Case{"the login is reset", [] { Login::resetSO(); }, false},
                          Case{"the tutorial ends, then a restart", [] { Login::onTutorialDone(); }, true}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> errors;
        // The callback holds a reference to this pass's errors, so it must be cleared before the
        // pass ends.
        Global::vStatsError = [&](const std::string& e) { errors.push_back(e); };
        {
            // The inner block ends this host before the restart case makes a second one on the
            // same directory.
            rt::HeadlessHost host;
            rt::setDataDirectory(dir.str());
            // The token has to be written before the fault hook is set, or there would be nothing
            // to remove.
            Login::saveSOFacebook("tok-123");
            // The secrets file alone cannot be written; the rest of the store can.
            rt::AtomicFile::setFaultHookForTests([](std::string_view, const std::string& path) {
                // The length is checked first, because size() - 12 would wrap around for a shorter
                // path. Returning true makes the write fail.
                return path.size() >= 12 && path.compare(path.size() - 12, 12, "secrets.json") == 0;
            });
            c.leaveSocial();
            // Asks the secret store directly, since Login already hides a token that is not in
            // use.
            EXPECT_EQ(rt::SecretStore().get("login_token"), "tok-123") << "the disk refused the removal";
            EXPECT_EQ(Login::getSOToken(), "") << "a token not in use is never sent";
            // This use tries the removal again and fails again, but must add no second report.
            Login::getSOType();
            EXPECT_EQ(errors.size(), 1u) << "reported once";
            if (!c.restart) {
                rt::AtomicFile::setFaultHookForTests({});
                Login::getSOType();
                EXPECT_EQ(rt::SecretStore().get("login_token"), std::nullopt) << "removed at the next use";
            }
        }
        // In the restart case the fault lasted until the first host was gone, so the removal can't
        // have succeeded before the second host starts.
        rt::AtomicFile::setFaultHookForTests({});
        if (c.restart) {
            rt::HeadlessHost host;
            rt::setDataDirectory(dir.str());
            EXPECT_TRUE(Login::isTutorialDone());
            EXPECT_EQ(rt::SecretStore().get("login_token"), std::nullopt) << "removed at the first use after it";
        }
        // Neither the successful removal nor the restart adds a report.
        EXPECT_EQ(errors.size(), 1u);
        Global::vStatsError = nullptr;
    }
}

TEST(SocialSignInWrapper, OutcomesAsOneText) {
    rt::HeadlessHost host;
    // Keeps the callbacks without answering, so the test decides when a request ends and how.
    struct Provider : SocialSignIn {
        bool supported = true;
        std::vector<Done> pending;
        bool isSupported() const override { return supported; }
        void requestToken(Done d) override { pending.push_back(std::move(d)); }
    };
    // The desktop: not supported, synchronously; the flows then show their cancelled text.
    MyFacebook desktop(std::make_unique<DesktopSocialSignIn>());
    std::vector<std::string> got;
    desktop.getLogin([&](const std::string& m) { got.push_back(m); });
    EXPECT_EQ(got, std::vector<std::string>{"Facebook not supported"});

    auto provider = std::make_unique<Provider>();
    // Taken before the move, because the wrapper then owns the provider. It is valid as long as fb
    // lives.
    Provider* p = provider.get();
    MyFacebook fb(std::move(provider));
    std::vector<std::string> first, second;
    fb.getLogin([&](const std::string& m) { first.push_back(m); });
    fb.getLogin([&](const std::string& m) { second.push_back(m); });
    // Answers the latest request, and only the second caller hears of it.
    p->pending.back()(true, "abc:def:ghi");
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_TRUE(MyFacebook::isToken(second[0]));
    EXPECT_EQ(MyFacebook::tokenOf(second[0]), "abc:def:ghi") << "the token is taken whole";
    p->pending.back()(false, "FB_LOGIN_CANCELED");
    EXPECT_EQ(second.back(), "FB_LOGIN_CANCELED");
    EXPECT_FALSE(MyFacebook::isToken("FB_LOGIN_CANCELED"));
    // The space and the slash are dropped, while dots, underscores and hyphens stay.
    EXPECT_EQ(DevSocialSignIn::plainUser("a b/c.d_e-f"), "abc.d_e-f");
}

TEST(OnlinePingTest, LateEchoesCountAndTheThirdRestarts) {
    Rig rig;
    rig.connect();
    rig.signIn();
    Online_Ping& ping = *rig.online->vPing;
    EXPECT_EQ(rig.countEvents("Ping"), 0) << "a new ping sends nothing by itself";
    ping.nextPing();
    ping.checkPing();
    Json first = rig.lastEvent("Ping");
    EXPECT_EQ(first["cKey"], ping.pingKey());
    rig.step(4100);  // past the tolerance: one error a second
    EXPECT_EQ(ping.vPingNbError, 1);
    rig.answerData(first, {{"cKey", ping.pingKey()}});  // late, but before the third error
    // Without the late echo this second would bring another error. Instead the count returns to 0.
    rig.step(1000);
    EXPECT_EQ(ping.vPingNbError, 0);
    // The second ping goes out within these 30 seconds and is left unanswered.
    rig.step(30000);
    EXPECT_EQ(rig.countEvents("Ping"), 2);
    // Six more seconds are enough for the third error in a row, which asks for one restart and
    // stops the ping.
    rig.step(6000);
    EXPECT_EQ(rig.shell->count("restartApp:true"), 1);
    EXPECT_FALSE(ping.vPingStarted);
    rig.step(60000);
    EXPECT_EQ(rig.countEvents("Ping"), 2) << "a stopped ping sends nothing more";
    EXPECT_EQ(rig.shell->count("restartApp:true"), 1);
}

TEST(ShareSheetWrapper, TheDesktopSavesThePictureAndATouchCloses) {
    TempDir dir;
    rt::HeadlessHost host;
    rt::setDataDirectory(dir.str());
    // The shared picture is drawn from this art, and the size check below depends on it.
    rt::ArtLibrary::load(std::filesystem::path(BROBS_SOURCE_DIR) / "assets" / "art");
    auto stage = rt::make<rt::Stage>(640, 960);
    auto screen = rt::make<rt::Sprite>();
    stage->addChild(screen);
    auto share = rt::make<MyShare>(1);
    screen->addChild(share);
    host.advance(400);
    EXPECT_TRUE(share->vLastShared.empty()) << "the picture is made after half a second";
    host.advance(200);
    // The clip has left the screen, but the test's own pointer keeps it alive, so vLastShared can
    // still be read.
    EXPECT_FALSE(share->parent()) << "the clip closes once shared";
    ASSERT_FALSE(share->vLastShared.empty());
    EXPECT_TRUE(std::filesystem::exists(share->vLastShared));
    EXPECT_EQ(std::filesystem::path(share->vLastShared).extension(), ".png");
    EXPECT_EQ(std::filesystem::path(share->vLastShared).parent_path(), dir.path / "shared");
    EXPECT_GT(std::filesystem::file_size(share->vLastShared), 1000u) << "the pitch, not an empty picture";

    // A clip that is still up closes on any touch, and the touch goes no further.
    ShareSheet::setShared(nullptr);
    auto second = rt::make<MyShare>(2);
    screen->addChild(second);
    int below = 0;
    // The touch is dispatched on this very sprite, yet its listener must not run: the clip ends
    // the event before it gets here.
    screen->addEventListener(rt::TouchEvent::TOUCH_BEGIN, [&](rt::Event&) { ++below; });
    rt::TouchEvent touch(rt::TouchEvent::TOUCH_BEGIN, 0, true, 10, 10, 10, 10);
    screen->dispatchEvent(touch);
    EXPECT_FALSE(second->parent());
    EXPECT_EQ(below, 0);
    // The share sheet is also shared by the process, so the desktop one is put back for later
    // tests.
    ShareSheet::setShared(std::make_shared<DesktopShareSheet>());
    rt::setDataDirectory("");
}

}  // namespace
}  // namespace onlinetest
