#pragma once
// The root display object and navigator. It sets up the stage and the application's
// lifecycle, records device facts in Global, creates the analytics wrapper and the sound
// table, and runs the start-up chain: shared art, the four display layers, the language, the
// tutorial or the loading screen, the connection, the first screen. Afterwards it replaces the
// current screen (launchMenu), opens and closes popups over it, shows and removes the loading
// screen, and reacts to the application going to the background and back, to a lost or
// impossible connection and to a language change.
//
// Every delayed step it starts on the layers (a screen launch, a popup clean-up, a close
// callback, the can't-connect invitation) belongs to the layers it was started on: cleanAll
// cancels them, so none ever runs on layers that are gone.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/geom/Point.h"
#include "runtime/platform/AnalyticsLog.h"

class Init;
class MenuXXX;

class Main : public rt::Sprite {
public:
    // The analytics tracking identifier (a build setting): reports go to the local analytics
    // log while it is not empty.
    static inline std::string vTrackingId = "brobs-local";
    // The analytics tracker; the local analytics log when none is set (tests set one).
    static inline std::shared_ptr<rt::Analytics> vAnalytics;

    // Creates the root on the stage and starts it.
    static std::shared_ptr<Main> start(rt::Stage& stage);
    Main();

    std::shared_ptr<Init> vInit;
    bool vServerTimeout = false;
    bool vKillOnDeactivate = true;
    bool vDeactivated = false;
    int vLastDeactivate = 0;
    bool vForceLogin = false;
    std::shared_ptr<rt::Sprite> layerMenu;
    std::shared_ptr<rt::Sprite> layerTop;
    std::shared_ptr<rt::Sprite> layerPopup;
    std::shared_ptr<rt::Sprite> layerLogTrace;
    std::shared_ptr<MenuXXX> vMenu;
    std::string vNextMenu;              // empty: no launch pending
    std::function<void()> vOnLaunched;  // run once the pending launch has put its screen in place
    std::optional<rt::Point> vPopupFrom;
    std::function<void()> vPopupCallbackClosed;

    // Navigation.
    // Replaces the current screen after the delay. onLaunched runs once the new screen is in
    // place and the popups open before it are closing (a message to show over it); a launch
    // asked while another is pending is dropped, though its onLaunched runs with that one.
    void launchMenu(const std::string& screen, double delay = 0.01, std::function<void()> onLaunched = nullptr);
    void goMainMenu();
    void launchPopup(const std::string& popup, std::optional<rt::Point> from = std::nullopt,
                     std::function<void()> onClosed = nullptr);
    void quitPopup(double duration = 0.3, bool closeAll = false);
    void initServerLoading();
    void removeLoading();
    void onCantConnect();
    // The running match's time bank ran out while the game was in the background: the match
    // stops and the connection closes (the backend gives the match to the opponent). The
    // player is told so in a box, and the reconnection that the lost connection starts
    // waits for the box's answer, so the player never lands on the hub without knowing why.
    void onTimeBankLost();
    void reconnectServer();
    void reconnectServerPreview();
    void restartApp(bool showMessage = true);
    void changeLang(const std::string& code);
    void resizeMenu(rt::DisplayObject* object);
    // The stage's full-screen size in pixels (the design size while the root is off the stage).
    rt::Point getStageSize() const {
        const rt::Stage* s = stage();
        return s != nullptr ? rt::Point(s->fullScreenWidth(), s->fullScreenHeight()) : rt::Point(640, 960);
    }
    // Empties the registry at the end of the program, so that nothing of the game outlives it.
    static void shutdown();

    // The start-up chain and its callbacks.
    void entryPoint();
    void initLogin();
    void initServer();
    void onBackendConnect(bool ok = true);
    void onBackendDisconnect();
    void afterChangeLang();
    void onClickPopupBG(rt::Event& event);
    void deactivate(rt::Event& event);
    void reactivate(rt::Event& event);
    void cleanAll();
    // Builds the four display layers afresh (menu, top, popup, log trace), each fitted to the screen.
    void initLayers();

    // Internal steps.
    // A line on the loading screen, when it is up.
    static void addLoadingInfo(const std::string& text);
    void initServerTimeout();
    void stopServerTimeout();

private:
    void construct(rt::Stage& stage);
    std::shared_ptr<rt::Sprite> newLayer();
    void loadLang();
    void initServerAfterDelay();
    void afterDisconnect();
    void cleanMenu();
    // Takes a screen, layer or bar off the game for good (see Main.cpp).
    static void retire(std::shared_ptr<rt::DisplayObject> object);
    void doLaunchMenu();
    // Removes the popups a quitPopup closed (both of a backdrop and its popup, or all).
    void cleanPopup(const std::vector<std::weak_ptr<rt::DisplayObject>>& closing);
    void cantConnectInvite();
    // A member of this root as a callback that does nothing once the root is gone.
    std::function<void()> later(void (Main::*step)());

    // The box of a match lost on its time bank waits for the player; the reconnection waits with it.
    bool vTimeBankLost = false;
    // Owner of every delayed step started on the current layers; renewed by cleanAll.
    std::unique_ptr<rt::Lifetime> vLayersLife;
};
