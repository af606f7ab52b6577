/*
 * Runs the game's start and navigation as a chain of short steps, each handing the next one over
 * as a callback from later(). Init leads to entryPoint, which builds the layers and loads the
 * language; then come the tutorial or the loading screen, the session, and Home or Login. Losing
 * the connection tears the layers down with cleanAll and enters the chain again at entryPoint.
 * Screens are swapped in two steps, launchMenu and doLaunchMenu, with vNextMenu marking the time
 * between. Delayed steps are owned by vLayersLife, and objects taken off go through retire, since
 * their own handlers may still be running.
 */
#include "app/Main.h"

#include <cmath>
#include <utility>

#include "app/AutoResize.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Init.h"
#include "app/Input.h"
#include "app/Lang.h"
#include "app/MatchLink.h"
#include "app/MenuMsg.h"
#include "app/MenuXXX.h"
#include "app/MsgBox.h"
#include "app/OnlineLink.h"
#include "app/ScreenLinks.h"
#include "app/SoundList.h"
#include "app/TopBar.h"
#include "runtime/host/Host.h"
#include "runtime/platform/Capabilities.h"
#include "runtime/platform/PlatformServices.h"
#include "runtime/platform/Trace.h"
#include "runtime/settings/Settings.h"
#include "runtime/tween/Tween.h"

namespace {

constexpr double SCREEN_FRAME_RATE = 60;
constexpr double POPUP_BG_FADE = 0.6;
constexpr double POPUP_TWEEN = 0.3;
constexpr double POPUP_CLOSE_DELAY = 0.05;
// Larger than POPUP_CLOSE_DELAY, so that a close callback runs after the clean-up: for a 0.3 s
// close, the popups go at 0.35 s and the callback comes at 0.4 s.
constexpr double CLOSE_CALLBACK_EXTRA = 0.1;
constexpr double LOADING_TO_SERVER = 0.1;
constexpr double CANT_CONNECT_DELAY = 1;
constexpr int RECONNECT_AFTER_SECONDS = 120;
constexpr uint32_t STAGE_COLOUR = 0x3C4155;

std::string boolText(bool b) { return b ? "true" : "false"; }

// The start-up chain cannot go on (a screen or the online layer is not part of this build):
// said on the runtime's trace, which the game's own trace sink would keep silent.
void stopTrace(const std::string& text) { rt::trace(text + "; the start stops here"); }

// The version of the application: the program's version number.
std::string applicationVersion() {
    // Keeps what follows the last blank: "Game 1.4" gives "1.4", and a text without a blank is
    // returned whole.
    std::string v = rt::Settings::versionText();
    size_t blank = v.rfind(' ');
    return blank == std::string::npos ? v : v.substr(blank + 1);
}

// The major system version on iOS ("iPhone OS 9.2 ..."), -1 elsewhere.
int iosVersion(const std::string& os) {
    // The first letter alone decides whether this is iOS. "iPhone OS 9.2" splits into three words,
    // the third is cut at its point and gives 9; fewer words or a third word that is no number
    // give -1.
    if (os.empty() || os[0] != 'i') return -1;
    std::vector<std::string> words;
    size_t start = 0;
    for (;;) {
        size_t blank = os.find(' ', start);
        words.push_back(os.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    if (words.size() < 3) return -1;
    std::string major = words[2].substr(0, words[2].find('.'));
    try {
        return std::stoi(major);
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace

// The set-up is apart from the constructor because it needs a root that a shared pointer already
// owns (weak_from_this in later) and that is on the stage (stage() in resizeMenu).
std::shared_ptr<Main> Main::start(rt::Stage& stage) {
    auto root = rt::make<Main>();
    stage.addChild(root);
    root->construct(stage);
    return root;
}

Main::Main() : vLayersLife(std::make_unique<rt::Lifetime>()) {}

// cleanAll comes first, while the session and the top bar it has to close are still in Global.
void Main::shutdown() {
    if (Global::vRoot) Global::vRoot->cleanAll();
    Global::vRoot.reset();
    Global::vTopBar.reset();
    Global::vLoading.reset();
    Global::vServer.reset();
    Global::vLang.reset();
    Global::vSound.reset();
    Global::vStats.reset();
    Global::vImages.reset();
}

// Holds the root weakly, so that a pending callback neither keeps it alive nor calls into it after
// it has gone.
std::function<void()> Main::later(void (Main::*step)()) {
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    return [weak, step] {
        if (auto self = std::dynamic_pointer_cast<Main>(weak.lock())) (self.get()->*step)();
    };
}

void Main::construct(rt::Stage& stage) {
    vKillOnDeactivate = true;
    stage.setScaleMode("noScale");
    stage.setAlign("TL");
    stage.setQuality("medium");
    stage.addEventListener(rt::Event::DEACTIVATE, this, &Main::deactivate);
    stage.addEventListener(rt::Event::ACTIVATE, this, &Main::reactivate);
    rt::PlatformServices::keepAwake().setKeepAwake(true);
    Global::vVersion = applicationVersion();
    std::string os = rt::Capabilities::os();
    Global::vIOSVersion = iosVersion(os);
    // On Windows the tracking identifier is left empty, which turns the reports off.
    Global::vStats = std::make_shared<GAStats>(os.find("Windows") != std::string::npos ? "" : vTrackingId, vAnalytics);
    Global::v169e = stage.fullScreenHeight() / stage.fullScreenWidth() > 1.7;
    Global::vSound = std::make_shared<SoundList>();
    Global::vStats->Stats_Custom("v" + Global::vVersion);
    Global::vRoot = std::dynamic_pointer_cast<Main>(shared());
    stage.setColor(STAGE_COLOUR);
    // Comes last: entryPoint and the steps after it use the Global entries filled above.
    vInit = std::make_shared<Init>(later(&Main::entryPoint));
}

// Entered from Init at the first start and again at each reconnection, so it has to work with
// layers left over from an earlier run as well as with none.
void Main::entryPoint() {
    removeChildren();
    initLayers();
    loadLang();
}

// The order of creation is the drawing order: the top bar's layer lies over the screen, popups
// over both, and the log trace over everything.
void Main::initLayers() {
    cleanAll();
    layerMenu = newLayer();
    layerTop = newLayer();
    // What the bars leave to the screen below (their shadows) reaches it (TopBar::build).
    layerTop->setMouseEnabled(false);
    layerPopup = newLayer();
    layerLogTrace = newLayer();
}

std::shared_ptr<rt::Sprite> Main::newLayer() {
    auto layer = rt::make<rt::Sprite>();
    // The layer is fitted before it is added, which works because resizeMenu asks the root for the
    // stage, not the layer.
    resizeMenu(layer.get());
    addChild(layer);
    return layer;
}

void Main::loadLang() {
    // cleanAll leaves vMenu alone, so the screen of an earlier run is ended here.
    retire(std::move(vMenu));
    addLoadingInfo("loadLang");
    // The empty code states no explicit choice, which leaves Lang to take the stored language, the
    // device's or English.
    Global::vLang = std::make_shared<Lang>("", later(&Main::initLogin));
}

void Main::initLogin() {
    // While the tutorial is not done, no connection is started from here.
    if (isTutorialDone()) initServerLoading();
    else launchMenu("Tutorial", 0.01);
}

void Main::initServerLoading() {
    auto loading = ScreenRegistry::create("Loading");
    if (!loading) {
        stopTrace("Main.initServerLoading: no screen Loading");
        return;
    }
    Global::vLoading = loading;
    if (layerPopup) layerPopup->addChild(loading);
    // Owned by the layers: a cleanAll within this delay also cancels the connection attempt.
    rt::Tween::delayedCall(LOADING_TO_SERVER, vLayersLife.get(), later(&Main::initServerAfterDelay));
}

void Main::initServerAfterDelay() { initServer(); }

void Main::initServer() {
    addLoadingInfo("initServer");
    if (!Global::vServerFactory) {
        stopTrace("Main.initServer: no online session");
        return;
    }
    Global::vServer = Global::vServerFactory();
    initServerTimeout();
    SessionLink* session = Global::serverLink();
    if (session == nullptr) {
        stopTrace("Main.initServer: the online session cannot be reached");
        return;
    }
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    session->init(
        [weak](bool ok) {
            if (auto self = std::dynamic_pointer_cast<Main>(weak.lock())) self->onBackendConnect(ok);
        },
        [weak] {
            if (auto self = std::dynamic_pointer_cast<Main>(weak.lock())) self->onBackendDisconnect();
        });
}

void Main::onBackendConnect(bool ok) {
    addLoadingInfo("onBackendConnect:" + boolText(ok));
    if (!ok) {
        Global::myTrace("Can't connect to server");
        return;
    }
    stopServerTimeout();
    // Set by reconnectServer and used up here, so a reconnection leads to Login once even where
    // the session is already logged in.
    if (vForceLogin) {
        Global::addLogTrace("ForceLogin > go Login");
        vForceLogin = false;
        launchMenu("Login", 0.01);
        return;
    }
    goMainMenu();
}

void Main::onBackendDisconnect() {
    Global::addLogTrace("onBackendDisconnect");
    vKillOnDeactivate = true;
    // The box of a match lost on its time bank reconnects when it is answered.
    if (vTimeBankLost) return;
    afterDisconnect();
}

// cleanAll runs again inside reconnectServer and initLayers; by then the layer pointers are null
// and retire ignores them.
void Main::afterDisconnect() {
    cleanAll();
    reconnectServer();
}

void Main::goMainMenu() {
    SessionLink* session = Global::serverLink();
    // A language change also ends here, possibly with no session yet; the current screen then
    // stays.
    if (!Global::vServer || session == nullptr) return;
    if (session->isLogged()) {
        if (Global::vSound) Global::vSound->playMusic(0.1);
        launchMenu("Home", 0.01);
        return;
    }
    launchMenu("Login", 0.01);
}

void Main::launchMenu(const std::string& screen, double delay, std::function<void()> onLaunched) {
    if (onLaunched) {
        // Callbacks are chained, not replaced: those of earlier requests run first. This happens
        // before the pending test, so a dropped launch still gets its callback run.
        vOnLaunched = [before = std::move(vOnLaunched), after = std::move(onLaunched)] {
            if (before) before();
            after();
        };
    }
    // With "Home" pending, a request for "Login" stops here and Home is shown. doLaunchMenu and
    // cleanAll empty vNextMenu and so allow the next launch.
    if (!vNextMenu.empty()) return;
    cleanMenu();
    vNextMenu = screen;
    rt::Tween::delayedCall(delay, vLayersLife.get(), later(&Main::doLaunchMenu));
    if (rt::Stage* s = stage()) s->setFrameRate(SCREEN_FRAME_RATE);
}

// The old screen goes at once, so the menu layer is empty during the launch delay. A screen that
// is not in layerMenu stays in vMenu until doLaunchMenu retires it.
void Main::cleanMenu() {
    if (vMenu && layerMenu && layerMenu->contains(vMenu.get())) {
        layerMenu->removeChild(vMenu.get());
        retire(std::move(vMenu));
    }
}

// Does not detach the object from its parent; callers do that themselves. Callers pass their
// pointer with move or exchange, so it no longer refers to the retired object.
void Main::retire(std::shared_ptr<rt::DisplayObject> object) {
    if (!object) return;
    // Nothing the object started is called any more, as if it were gone; its memory stays
    // until the frame ends, because the call that retires it often runs inside one of its
    // own handlers (a button of the screen that goes, a backend answer it asked for).
    object->endLifetime();
    if (rt::Host* host = rt::Host::current()) host->holdUntilFrameEnd(std::move(object));
}

void Main::doLaunchMenu() {
    std::string screen = vNextMenu;
    // Taken out before the new screen is created, so that a launch requested during its creation
    // stores its own callback instead of joining this one.
    auto launched = std::exchange(vOnLaunched, nullptr);
    quitPopup(POPUP_TWEEN, false);
    // Cleared before the screen is created; otherwise a launch requested by the new screen while
    // it is being built would be dropped as a second one.
    vNextMenu.clear();
    // The new screen is created first and the old one retired after it. An unknown name leaves
    // vMenu null, and the launch callback taken above is then discarded.
    retire(std::exchange(vMenu, ScreenRegistry::create(screen)));
    if (!vMenu) {
        stopTrace("Main.doLaunchMenu: no screen " + screen);
        return;
    }
    if (layerMenu) layerMenu->addChild(vMenu);
    if (Global::vSound) Global::vSound->onSlide();
    if (launched) launched();
}

// Adds the backdrop first and the popup right after it; quitPopup relies on this order to find the
// pair as the last two children. There is one slot for the close callback, so a later popup's
// replaces one still stored.
void Main::launchPopup(const std::string& popup, std::optional<rt::Point> from, std::function<void()> onClosed) {
    if (!layerPopup) return;
    vPopupCallbackClosed = std::move(onClosed);
    auto bg = MsgboxBG::create();
    if (bg) {
        bg->setX(Global::vSize.x * 0.5);
        bg->setY(Global::vSize.y * 0.5);
        layerPopup->addChild(bg);
        rt::Tween::from(rt::TweenTarget(bg.get()), POPUP_BG_FADE, rt::TweenVars().set("alpha", 0));
        bg->addEventListener(input::tapType(), this, &Main::onClickPopupBG);
    }
    auto instance = ScreenRegistry::create(popup);
    if (!instance) {
        Global::myTrace("Main.launchPopup: no popup " + popup);
        return;
    }
    layerPopup->addChild(instance);
    if (from) {
        // Tween::from starts at the given values and ends at the current ones, so the popup grows
        // out of the point. The point is kept in vPopupFrom for quitPopup to shrink it back there.
        rt::Tween::from(
            rt::TweenTarget(instance.get()), POPUP_TWEEN,
            rt::TweenVars().set("alpha", 0).set("x", from->x).set("y", from->y).set("scaleX", 0).set("scaleY", 0));
        vPopupFrom = from;
    } else {
        // Without a point the popup opens at full size, but still shrinks towards the centre of
        // the screen when it closes.
        vPopupFrom = rt::Point(Global::vSize.x * 0.5, Global::vSize.y * 0.5);
    }
}

void Main::onClickPopupBG(rt::Event&) { quitPopup(POPUP_TWEEN, false); }

void Main::quitPopup(double duration, bool closeAll) {
    if (!layerPopup) return;
    int n = layerPopup->numChildren();
    auto shrink = [&](const rt::DisplayObjectPtr& child) {
        rt::Point to = vPopupFrom.value_or(rt::Point(0, 0));
        rt::Tween::to(rt::TweenTarget(child.get()), duration,
                      rt::TweenVars()
                          .set("alpha", 0)
                          .set("x", to.x)
                          .set("y", to.y)
                          .set("scaleX", 0)
                          .set("scaleY", 0)
                          .withDelay(POPUP_CLOSE_DELAY)
                          .withEase(rt::Ease::quadIn));
    };
    auto fade = [&](const rt::DisplayObjectPtr& child) {
        rt::Tween::to(rt::TweenTarget(child.get()), duration,
                      rt::TweenVars().set("alpha", 0).withDelay(POPUP_CLOSE_DELAY));
    };
    // The clean-up removes what this call closes, not what opens meanwhile (a message box
    // that the next screen shows at once must stay).
    std::vector<std::weak_ptr<rt::DisplayObject>> closing;
    // Closes the top pair alone. With two popups open the children are backdrop, popup, backdrop,
    // popup: 3 shrinks, 2 fades, and 0 and 1 stay.
    if (n >= 2 && !closeAll) {
        if (!vPopupFrom) vPopupFrom = rt::Point(0, 0);
        shrink(layerPopup->getChildAt(n - 1));
        fade(layerPopup->getChildAt(n - 2));
        closing = {layerPopup->getChildAt(n - 2), layerPopup->getChildAt(n - 1)};
    } else {
        // Used for closeAll or a single child: the lowest child fades as a backdrop does and all
        // those above it shrink.
        if (n >= 1) fade(layerPopup->getChildAt(0));
        for (int i = 1; i < n; ++i) shrink(layerPopup->getChildAt(i));
        for (const auto& c : layerPopup->children()) closing.push_back(c);
    }
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    // Fires when the tweens end, after their delay plus the duration. The list holds weak
    // pointers, so it does not keep alive a popup removed earlier.
    rt::Tween::delayedCall(duration + POPUP_CLOSE_DELAY, vLayersLife.get(), [weak, closing] {
        if (auto self = std::dynamic_pointer_cast<Main>(weak.lock())) self->cleanPopup(closing);
    });
    if (vPopupCallbackClosed) {
        // The slot is emptied at once, so that a second quitPopup during the closing does not
        // schedule the callback again.
        auto closed = std::move(vPopupCallbackClosed);
        vPopupCallbackClosed = nullptr;
        rt::Tween::delayedCall(duration + CLOSE_CALLBACK_EXTRA, vLayersLife.get(), std::move(closed));
    }
}

void Main::cleanPopup(const std::vector<std::weak_ptr<rt::DisplayObject>>& closing) {
    if (!layerPopup) return;
    // Two quick closes can list the same children; one that has gone or has left the layer since
    // is skipped.
    for (const auto& weak : closing)
        if (auto child = weak.lock(); child && child->parent() == layerPopup.get())
            layerPopup->removeChild(child.get());
}

void Main::removeLoading() {
    if (!Global::vLoading) return;
    // A cleanAll may already have replaced the layer that held the loading screen, hence the test
    // of its parent.
    if (layerPopup && Global::vLoading->parent() == layerPopup.get()) layerPopup->removeChild(Global::vLoading.get());
    retire(std::move(Global::vLoading));
}

void Main::cleanAll() {
    // Delayed steps started on the old layers (a screen launch, popup clean-ups, close
    // callbacks) end with them; a launch that was pending no longer blocks the next one.
    vLayersLife = std::make_unique<rt::Lifetime>();
    vNextMenu.clear();
    vOnLaunched = nullptr;
    vPopupCallbackClosed = nullptr;
    vTimeBankLost = false;  // its box goes with the layers
    removeChildren();
    // Moving the pointers out leaves them null, which is what the layer tests in launchPopup,
    // quitPopup and cleanPopup look for. vMenu is not ended here: loadLang and restartApp do that.
    for (auto* layer : {&layerMenu, &layerTop, &layerPopup, &layerLogTrace}) retire(std::move(*layer));
    if (Global::vTopBar) {
        if (auto* p = Global::vTopBar->parent()) p->removeChild(Global::vTopBar.get());
        retire(std::move(Global::vTopBar));
    }
    if (SessionLink* session = Global::serverLink()) session->forceDisconnect();
}

void Main::resizeMenu(rt::DisplayObject* object) {
    if (object == nullptr) return;
    // Fits the object from the 640 x 960 design size to the stage and publishes the scale and
    // offsets in Global. Each layer built writes these values again.
    AutoResize::Result r = AutoResize::doResize(stage(), *object, 640, 960, false, nullptr);
    Global::vResolution = r.scaleX;
    Global::vScreenDelta = Global::Size{r.deltaX, r.deltaY};
}

void Main::deactivate(rt::Event& event) {
    Global::addLogTrace("deactivate vKillOnDeactivate=" + boolText(vKillOnDeactivate));
    if (Global::vStats)
        Global::vStats->Stats_Event("Deactivate", Global::vStats->vLastPageView, "Timer",
                                    static_cast<int>(std::floor(rt::getTimer() / 1000.0 + 0.5)));
    if (Global::vSound) Global::vSound->onDeactivate();
    if (MatchLink* match = Global::gameLink()) match->onTimebankDeactivate();
    if (vMenu) vMenu->onDeactivate(event);
    vLastDeactivate = rt::getTimer();
}

void Main::reactivate(rt::Event& event) {
    Global::addLogTrace("reactivate vDeactivated=" + boolText(vDeactivated));
    if (Global::vSound) Global::vSound->onReactivate();
    if (MatchLink* match = Global::gameLink()) match->onTimebankReactivate();
    if (vMenu) vMenu->onReactivate(event);
    int away = (rt::getTimer() - vLastDeactivate) / 1000;
    // Whole seconds are compared, so 120.9 s away counts as 120 and keeps the connection, while
    // 121 s reconnects. After a lost time bank the answer to the box reconnects instead.
    if (away > RECONNECT_AFTER_SECONDS && !vTimeBankLost) reconnectServer();
}

void Main::onTimeBankLost() {
    Global::addLogTrace("onTimeBankLost");
    vTimeBankLost = true;
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    MsgBox::create(this, Global::getText("txtTimeBankLost"), [weak](bool, const MsgBox::ArgsPtr&) {
        auto self = std::dynamic_pointer_cast<Main>(weak.lock());
        // cleanAll clears the flag, so an answer that arrives after another path has already
        // rebuilt the layers does not reconnect a second time.
        if (!self || !self->vTimeBankLost) return;
        self->reconnectServer();
    });
}

// Runs the whole chain again from entryPoint, language included. The flag set first makes the next
// successful connection open Login; reconnectServerPreview leaves it as it is, so goMainMenu can
// go straight to Home.
void Main::reconnectServer() {
    Global::addLogTrace("reconnectServer");
    vForceLogin = true;
    cleanAll();
    entryPoint();
}

void Main::reconnectServerPreview() {
    Global::addLogTrace("reconnectServerPreview");
    cleanAll();
    entryPoint();
}

void Main::onCantConnect() {
    Global::addLogTrace("onCantConnect vServerTimeout=" + boolText(vServerTimeout));
    // Belongs to the layers, so a reconnection within this second cancels the invitation.
    rt::Tween::delayedCall(CANT_CONNECT_DELAY, vLayersLife.get(), later(&Main::cantConnectInvite));
}

void Main::cantConnectInvite() {
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    // The answer itself is ignored: whichever button closes the box, the connection is tried
    // again.
    MsgBox::create(this, Global::getText("txtCantConnect"), [weak](bool, const MsgBox::ArgsPtr&) {
        if (auto self = std::dynamic_pointer_cast<Main>(weak.lock())) self->reconnectServer();
    });
}

void Main::restartApp(bool showMessage) {
    Global::addLogTrace("restartApp pMessage=" + boolText(showMessage));
    if (SessionLink* session = Global::serverLink()) {
        Global::addLogTrace("vServer.forceDisconnect()");
        session->forceDisconnect();
    }
    vDeactivated = true;
    if (vMenu) vMenu->setVisible(false);
    stopServerTimeout();
    cleanAll();
    // Without a message it ends here, with the layers gone and no launch pending.
    if (!showMessage) return;
    // The text and the callback are put in MenuMsg before the launch, ready for when the screen is
    // created. Its callback then starts the reconnection.
    MenuMsg::vMessage = Global::getText("txtOnConnectionLost");
    MenuMsg::vCallback = later(&Main::reconnectServer);
    retire(std::move(vMenu));
    // cleanAll has emptied the layers, and launchMenu needs a new menu layer to show the message
    // in.
    initLayers();
    launchMenu("MenuMsg", 0.01);
}

void Main::changeLang(const std::string& code) {
    if (SessionLink* session = Global::serverLink()) session->setCurrentLang(code);
    // The screen is not touched yet; afterChangeLang follows as the new table's callback.
    Global::vLang = std::make_shared<Lang>(code, later(&Main::afterChangeLang));
}

// The top bar outlives a change of screen and so has to be told. The screen itself is replaced by
// a new Home or Login, and that launch also closes the top popup.
void Main::afterChangeLang() {
    if (Global::vTopBar) Global::vTopBar->onLangChanged();
    goMainMenu();
}

void Main::addLoadingInfo(const std::string& text) {
    if (auto* loading = dynamic_cast<LoadingLink*>(Global::vLoading.get())) loading->addInfo(text);
}

void Main::initServerTimeout() { Global::addLogTrace("initServerTimeout"); }

void Main::stopServerTimeout() { vServerTimeout = false; }
