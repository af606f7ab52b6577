#pragma once
// The hub a signed-in player comes back to between matches: the name and trophy count with
// the settings, profile and leaderboard buttons, the large Play button that previews the
// team's three pieces on a small pitch, the free card of the day with its countdown, and
// for a guest an invitation to link a social account. It plays the experience, level-up,
// card and trophy gains that a finished match or a new account left behind, and shows
// banners in development builds.
#include <memory>
#include <optional>
#include <string>

#include "app/MenuXXX.h"
#include "runtime/geom/Point.h"

namespace rt {
class TextField;
}

class Home : public MenuXXX {
public:
    // Set by the login screen's account choice when a new account was just chosen: the hub
    // plays the welcome level-up once and clears it.
    static inline bool vAccountFirstTime = false;
    // The development bundle identifier and the application's own: the banner "Bundle id DEV"
    // shows when they are equal (build settings "dev-bundle-id" and "bundle-id").
    static std::string devBundleId();
    static std::string bundleId();

    Home();

    bool vGetRegCardDone = false;
    std::optional<rt::Point> vTrophyPos;
    std::shared_ptr<rt::MovieClip> vStartButton;

    void init() override;
    void showMenu();
    std::shared_ptr<rt::MovieClip> getStartButton();
    void addStartButton();
    void startGame(rt::Event* event = nullptr);
    void getRegCard(rt::Event* event = nullptr);
    void onRegCard(const std::string& card);
    void onRegCardRefused();
    void checkNewXP();
    void goSettings(rt::Event* event = nullptr);
    void goProfile(rt::Event* event = nullptr);
    void goTrophies(rt::Event* event = nullptr);
    void goConnectFacebook(rt::Event* event = nullptr);
    void goTeamManager(rt::Event* event = nullptr);
    void onNotify(Online_Char& piece, const std::string& kind) override;
    void goDemoSolo();
    void goMenuDebug();
    void noFun() {}
    void onMDown(MyTouch&) override {}
    void rasterizeImages(torvik::mcToBitmapQueue&) override {}

private:
    void addDevBanner(const std::string& html, double y);
    void addProfileBlock();
    void addRegCard();
    void addFacebookInvite();
    void welcomeLevelUp();
};
