/*
 * Gives the match screens their common pieces: a match built with the session's rules, a log
 * button, particle bursts and the host through which the reward popup reaches the player's
 * account. The bursts find their area with stripAt and their picture with sharedImage, and do
 * nothing if the HUD layer or the picture is missing. The reward host keeps no state and looks up
 * the live session on each call, answering with neutral values when there is none.
 */
#include "screens/match/MatchKit.h"

#include "app/Global.h"
#include "app/Lang.h"
#include "app/Main.h"
#include "app/MenuXXX.h"
#include "app/SimpleButton.h"
#include "app/TopBar.h"
#include "match/VRN_Main.h"
#include "match/perso/RewardPopup.h"
#include "online/Online.h"
#include "online/Online_Char.h"
#include "online/Online_User.h"
#include "runtime/geom/Rectangle.h"
#include "screens/ScreenKit.h"
#include "screens/team/Card.h"
#include "screens/team/Countdown.h"

namespace matchscreens {

std::shared_ptr<match::VRN_Main> newMatch(bool hitPoints) {
    // Set before the match is constructed, so that the global and the constructor's argument
    // already agree while it is being built. Without a session the match gets default rules.
    Global::vHitPoints = hitPoints;
    Online* session = screenkit::server();
    return rt::make<match::VRN_Main>(session ? session->vRules : match::VRN_Rules(), hitPoints);
}

void addTraceButton(match::VRN_Main& game, std::function<void()> onPress) {
    auto* layer = game.layerInterface.get();
    // The child's name marks the button as present, so a second call adds nothing. This depends on
    // the setName below using the same name.
    if (!layer || layer->getChildByName("mcTraceButton")) return;
    // The place is measured from half the design size: 640 by 960 gives x = 320 - 135 = 185 and y
    // = 480 - 30 = 450.
    double W = Global::vSize.x, H = Global::vSize.y;
    auto button = SimpleButton::create(
        *layer, "LOG", W / 2 - 135, H / 2 - 30,
        [onPress = std::move(onPress)](const rt::Value*) {
            if (onPress) onPress();
        },
        rt::Value(), false, 0.6);
    button->setName("mcTraceButton");
    // In the strip below the pitch, between the own goal and the quick-chat button (the top
    // strip holds the notice panel); it keeps to the bottom edge as the chat button does.
    if (Global::v169e) Global::adjustPos(*button, 0, 1);
    else Global::adjustPos(*button, 1, 0);
}

namespace {

// Gives null when the images are not loaded, the name is unknown or the entry itself is empty, so
// callers need only one test.
std::shared_ptr<torvik::mcToBitmapMk2> sharedImage(const std::string& name) {
    if (!Global::vImages) return nullptr;
    auto it = Global::vImages->find(name);
    return it == Global::vImages->end() ? nullptr : it->second;
}

// The strip across the screen at the height y of the HUD layer, in the screen's coordinates.
rt::Rectangle stripAt(MenuXXX& screen, match::VRN_Main& game, double y) {
    // Only the middle of the strip is converted; its width comes straight from the design size.
    // With W = 640 it starts 256 left of that point and is 512 wide, so it stays centred. Callers
    // must have checked layerInterface.
    rt::Point c = Global::ConvertPoint(0, y, game.layerInterface.get(), &screen);
    double W = Global::vSize.x;
    return rt::Rectangle(c.x - 0.4 * W, c.y, 0.8 * W, 32);
}

}  // namespace

// Returns the running effect, or null when nothing was started.
std::shared_ptr<torvik::particles> goalBurst(MenuXXX& screen, match::VRN_Main& game, bool confetti) {
    if (!game.layerInterface) return nullptr;
    double H = Global::vSize.y, dy = Global::vScreenDelta ? Global::vScreenDelta->y : 0;
    // With H = 960, dy = 40 and a resolution of 2 the strip lies at -576 - 20 = -596; without a
    // screen delta it lies at -576.
    auto area = stripAt(screen, game, -0.6 * H - dy / Global::vResolution);
    if (confetti) {
        if (auto img = sharedImage("particle_confetti"))
            return Global::startParticles(&screen, area, img, 8, 0, 240, 90, 0.5, true, 1, 0.1, 0.25, 4, -4, 5, -2,
                                          0.98, "normal", true, true);
    } else if (auto img = sharedImage("particle_smoke")) {
        return Global::startParticles(&screen, area, img, 8, 0, 120, 90, 0.5, true, 1.5, 0.5, 0.1, 4, -4, 5, -2, 0.98,
                                      "normal", true, true);
    }
    return nullptr;
}

void failBurst(MenuXXX& screen, match::VRN_Main& game) {
    if (!game.layerInterface) return;
    double H = Global::vSize.y, dy = Global::vScreenDelta ? Global::vScreenDelta->y : 0;
    // The smoke is the same as goalBurst's, but the height is reckoned differently: half of dy is
    // added to H before scaling, with no division by the resolution. H = 960 and dy = 40 give -0.6
    // * 980 = -588.
    auto area = stripAt(screen, game, -0.6 * (H + 0.5 * dy));
    if (auto img = sharedImage("particle_smoke"))
        Global::startParticles(&screen, area, img, 8, 0, 120, 90, 0.5, true, 1.5, 0.5, 0.1, 4, -4, 5, -2, 0.98,
                               "normal", true, true);
}

namespace {

// The popup's view of the live account, top bar, sounds and team widgets.
class GameRewardHost : public match::RewardHost {
public:
    std::string getText(const std::string& pKey) override { return Global::getText(pKey, true); }
    void checkSans(rt::TextField& field) override {
        if (Global::vLang) Global::vLang->checkSans(field, true);
    }
    // Looked up afresh at each call and never stored, so the host holds no pointer to an account
    // that has since been replaced. Null means no session or no user.
    Online_User* user() { return Global::vServer ? Global::vServer->vUser.get() : nullptr; }
    std::string userId() override { return user() ? user()->vUserId : ""; }
    int trophies() override { return user() ? user()->vTrophy : 0; }
    void setTrophies(int pTrophies) override {
        if (user()) user()->vTrophy = pTrophies;
    }
    void addCards(const std::string& pCode, int pCount) override {
        if (user()) user()->addCards(pCode, pCount);
    }
    // Returns the injured piece's position, or -1 when there is no user or the user lacks that
    // piece. The duration loses its fraction: 90.7 seconds is stored as 90.
    int addInjury(const std::string& pCode, double pStarted, double pDurationSec) override {
        auto piece = user() ? user()->getChar(pCode) : nullptr;
        if (!piece) return -1;
        piece->addInjury(pStarted, static_cast<int>(pDurationSec));
        return piece->vPosition;
    }
    double getTimeLeft(double pStarted, double pDurationSec) override {
        // Without a session the full duration is returned, as if the wait had just begun.
        return Global::vServer ? Global::vServer->getTimeLeft(pStarted, pDurationSec) : pDurationSec;
    }
    std::shared_ptr<rt::DisplayObject> getPersoGraf(int pPosition) override {
        return user() ? user()->getPersoGraf(pPosition, true) : nullptr;
    }
    int getDeltaXP(int pLevel, int pPoints) override {
        return Global::vTopBar ? Global::vTopBar->getDeltaXP(pLevel, pPoints) : 0;
    }
    void onGoldAdded(int pGold) override {
        if (Global::vTopBar) Global::vTopBar->onGoldAdded(pGold);
    }
    void firework() override { screenkit::sound(&SoundList::firework); }
    std::shared_ptr<rt::DisplayObject> makeCard(const std::string& pCode) override {
        return rt::make<Card>("Card", pCode, 0, false);
    }
    std::shared_ptr<rt::DisplayObject> makeCountdown(double pSeconds) override {
        // The popup draws its content into a bitmap at once, so the countdown draws itself now.
        auto countdown = rt::make<Countdown>(nullptr, pSeconds, true);
        countdown->init();
        return countdown;
    }
};

}  // namespace

// Callers see only the RewardHost interface. Each call makes a new host, but all of them act on
// the same live account.
std::shared_ptr<match::RewardHost> rewardHost() { return std::make_shared<GameRewardHost>(); }

}  // namespace matchscreens
