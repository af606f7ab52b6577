/*
 * Searches for an online opponent and fills the wait with a map of popping figures, then a
 * training match against a bot. init, onGameReady and onTeamsReady follow one another as the match
 * controller finishes each stage; after that, server events in onServerInfo and timed calls drive
 * the screen. The string vStatus is the shared state: "Matchmake" while the search runs,
 * "MatchFound" once an opponent turned up, "Quit" when leaving. Delayed steps test it again
 * through canContinue, so a search that ended in the meantime also ends the way into the training
 * match and the bot's turns.
 */
#include "screens/match/Matchmaking.h"

#include <cmath>
#include <random>

#include "app/Global.h"
#include "app/Main.h"
#include "app/TracePanel.h"
#include "display/Toolz.h"
#include "display/bitmapClip.h"
#include "match/Foot2Graf.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/core/VRN_Bot.h"
#include "match/core/VRN_Team.h"
#include "match/perso/PersoGrafMain.h"
#include "online/MatchEvent.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/host/Host.h"
#include "runtime/tween/Tween.h"
#include "screens/ScreenKit.h"
#include "screens/match/MatchKit.h"
#include "screens/match/PlayOnline.h"

using screenkit::server;

const char* const Matchmaking::BOT_TEAM =
    R"({"shirt":"SA_004",)"
    R"("player1":{"code":"PA_005","name":"Paulo","category":"A","force":0,"speed":0,"vitality":0},)"
    R"("player2":{"code":"PA_003","name":"Antonio","category":"A","force":0,"speed":0,"vitality":0},)"
    R"("player3":{"code":"PA_006","name":"Alberto","category":"A","force":0,"speed":0,"vitality":0}})";

namespace {

// Pads to three digits for n from 0 to 99: 7 gives "007" and 15 gives "015". From 100 on the
// result would have four characters.
std::string threeDigits(int n) { return (n < 10 ? "00" : "0") + std::to_string(n); }

}  // namespace

Matchmaking::Matchmaking() {
    vCanQuit = true;
    if (Global::vSound) {
        Global::vSound->stopMusic();
        Global::vSound->aroundGame();
    }
    screenkit::pageView("Matchmaking");
}

// The panel is removed here as well as in onStageRemoved, so it goes away whether the screen
// leaves the stage first or is destroyed directly.
Matchmaking::~Matchmaking() { tracepanel::remove(vClientTrace); }

void Matchmaking::onStageRemoved() { tracepanel::remove(vClientTrace); }

void Matchmaking::showTrace() {
    tracepanel::toggle(vClientTrace, rt::Owner(this), [this] { showTrace(); });
}

void Matchmaking::addTrace(const std::string& text) { Global::addLogTrace("[Game] " + text); }

void Matchmaking::init() {
    vStatus = "Init";
    // A new match: no seat yet (the online match screen reads the one this search brings).
    PlayOnline::vSeat = 0;
    vSeatGiven = false;
    // The training match plays without hit points.
    vGame = matchscreens::newMatch(false);
    addChild(vGame);
    // The driver works on *vGame, so the controller has to exist first. It gets no source of
    // orders yet; prepareBot sets one before the first round.
    vDriver = std::make_unique<match::TurnDriver>(*vGame, *this, nullptr);
    vGame->activateDemoSolo(true);
    vGame->setCurTeam(1);
    vGame->init([this] { onGameReady(); });
}

void Matchmaking::onGameReady() {
    std::string own = server() && server()->vUser ? server()->vUser->getTeamDesc() : "";
    auto mine = std::make_shared<match::VRN_Team>();
    // An empty or unreadable description makes parseTeam fail, and the bot's squad then stands in,
    // so side 1 has a team even without a session or a signed-in user.
    if (!mine->parseTeam(1, own)) mine->parseTeam(1, BOT_TEAM);
    vGame->addTeam(1, mine);
    vGame->addTeam(2, match::VRN_Team::fromDescription(2, BOT_TEAM));
    vGame->prepareTeams([this] { onTeamsReady(); });
}

void Matchmaking::onTeamsReady() {
    vStatus = "Playing";
    startMap();
    // The event callback is handed over before startMatchmake, so the answers to the search
    // already find a listener.
    if (server())
        server()->initMatch(
            Online::MatchEventCallback(rt::Owner(this), [this](const MatchEvent& e) { onServerInfo(e); }));
    // Must be set before the search starts: canContinue and stopSearch both test for this value,
    // and without it neither a retry nor the quit button would work.
    vStatus = "Matchmake";
    startMatchmake();
    vGame->showInfoBox(screenkit::text("txtMatchmakeRunning"));
    rt::Tween::delayedCall(10, this, [this] { startBot(); });
    if (vGame->vInterface) vGame->vInterface->addQuit([this] { onButtonQuitGame(); });
    if (Global::vDev) matchscreens::addTraceButton(*vGame, [this] { showTrace(); });
    vStatsTimer = rt::getTimer();
    doStats("Start");
}

void Matchmaking::startMatchmake() {
    if (server())
        server()->startMatchmake(OnlineCallback<void(const std::string&)>(
            rt::Owner(this), [this](const std::string& t) { onMatchmakeInfo(t); }));
}

// Reports the whole seconds since the previous call and restarts the clock, so "Success" or
// "Cancel" measures the wait since "Start". For example, 12400 ms is sent as 12 and 12500 ms as
// 13. onTeamsReady sets the clock just before "Start", which therefore reports 0.
void Matchmaking::doStats(const std::string& action) {
    int now = rt::getTimer();
    int seconds = static_cast<int>(std::lround((now - vStatsTimer) / 1000.0));
    vStatsTimer = now;
    screenkit::event("Matchmaking", action, "Timer", seconds);
}

void Matchmaking::onMatchmakeInfo(const std::string& text) {
    addTrace("[Matchmake] " + text);
    std::vector<std::string> parts;
    size_t start = 0;
    // Splits at each colon: "Error:TimeoutOtherToCreate" gives "Error" and "TimeoutOtherToCreate".
    // The last piece is pushed before the loop ends, so parts holds at least one entry and
    // parts[0] can be read even for an empty text.
    for (;;) {
        size_t at = text.find(':', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    bool failed = parts[0] == "onGameCreatedError" ||
                  (parts[0] == "Error" && parts.size() >= 2 && parts[1] == "TimeoutOtherToCreate");
    if (failed && stage() && Global::vRoot) Global::vRoot->launchMenu("Home", 0.01);
}

void Matchmaking::onServerInfo(const MatchEvent& e) {
    using Kind = MatchEvent::Kind;
    Global::myTrace("(Matchmaking)onServerInfo:" + e.name);
    if (e.kind != Kind::Trace) addTrace("onServerInfo:" + e.name);
    if (!vGame) return;
    switch (e.kind) {
        case Kind::Trace:
            addTrace("[Server] " + e.text);
            break;
        case Kind::MatchFound:
            vStatus = "MatchFound";
            // A second MatchFound replaces the running timer instead of leaving two of them to
            // fire.
            stopMatchFoundTimeout();
            vMatchFoundTimeout = rt::Tween::delayedCall(MATCH_FOUND_TIMEOUT, this, [this] {
                // The timer has just fired, so its id is cleared first; otherwise
                // stopMatchFoundTimeout, called from onMatchCreationFailed, would try to kill a
                // call that is already spent.
                vMatchFoundTimeout = 0;
                if (vStatus == "MatchFound" && !vSeatGiven) onMatchCreationFailed();
            });
            break;
        case Kind::MatchNotFound:
            // Tested twice, now and when the second has passed, because the player may quit or
            // leave the screen in between, and a new search must not start then.
            if (canContinue())
                rt::Tween::delayedCall(1, this, [this] {
                    if (canContinue()) startMatchmake();
                });
            break;
        case Kind::SeatChange:
            doStats("Success");
            // The seat goes into the session before the online screen is launched, since that
            // screen reads it in onGameReady to choose between reporting ready and searching by
            // itself.
            PlayOnline::vSeat = e.seat;
            vSeatGiven = true;
            if (vBotStarted) PlayOnline::showMessageTrainingDone = true;
            // The search is over: the training match stops at its next step.
            vStatus = "MatchFound";
            if (Global::vRoot) Global::vRoot->launchMenu("PlayOnline", 0.01);
            break;
        case Kind::OpponentLeft:
            // The game was not created after all: the search starts over. The teams on the
            // field are the same ones, so they are kept (a training match in play goes on).
            vStatus = "Matchmake";
            stopMatchFoundTimeout();
            if (!vBotStarted) vGame->showInfoBox(screenkit::text("txtMatchmakeRunning"));
            startMatchmake();
            break;
        default:
            Global::onError("onServerInfo unknown info : " + e.name);
            // The session's own notice that the backend did not create the found game:
            // nothing else will come for this match.
            if (e.kind == Kind::CreationFailed && vStatus == "MatchFound") onMatchCreationFailed();
            break;
    }
}

// An id of 0 means that no timer is pending, so this may be called at any time and more than once.
void Matchmaking::stopMatchFoundTimeout() {
    if (vMatchFoundTimeout) rt::Tween::kill(vMatchFoundTimeout);
    vMatchFoundTimeout = 0;
}

void Matchmaking::onMatchCreationFailed() {
    // Setting "Quit" below makes a second notice of the same failure return here, so the player is
    // sent home and told once. A screen that is already off the stage does nothing.
    if (vStatus == "Quit" || !stage()) return;
    addTrace("onMatchCreationFailed");
    vStatus = "Quit";
    vCanQuit = false;
    stopMatchFoundTimeout();
    screenkit::launchWithMessage("Home", screenkit::text("txtErrorOccured"));
}

void Matchmaking::onButtonQuitGame() {
    screenkit::sound(&SoundList::onButton);
    // The order of the two tests matters: stopSearch changes the state, so it runs only if
    // quitting is allowed. Once a match is found it returns false, and the button does no more
    // than play its sound.
    if (!vCanQuit || !stopSearch()) return;
    doStats("Cancel");
    backToMenu();
}

bool Matchmaking::stopSearch() {
    // Leaving "Matchmake" makes any later call return false, so the quit button followed by
    // onDeactivate stops the search and goes back to the menu only once.
    if (vStatus != "Matchmake") return false;
    vStatus = "Quit";
    vCanQuit = false;
    if (server()) server()->stopMatchmake();
    return true;
}

void Matchmaking::backToMenu() {
    addTrace("backToMenu");
    if (Global::vRoot) Global::vRoot->goMainMenu();
}

void Matchmaking::onDeactivate(rt::Event&) {
    if (stopSearch()) backToMenu();
}

void Matchmaking::onFatalError(const std::string& message) {
    if (vGame) vGame->stopRunning();
    rt::DisplayObjectContainer* parent = this;
    if (Global::vRoot && Global::vRoot->vMenu) parent = Global::vRoot->vMenu.get();
    // The backend's text is shown as it is written: plain text, never markup.
    screenkit::notice(parent, Global::escapeHtml(message), nullptr);
}

void Matchmaking::startMap() {
    vMap = rt::make<rt::Sprite>();
    std::shared_ptr<torvik::mcToBitmapMk2> image;
    if (Global::vImages) {
        auto it = Global::vImages->find("mapmonde");
        if (it != Global::vImages->end()) image = it->second;
    }
    if (image) vMap->addChild(rt::make<torvik::bitmapClip>(image, "stop", false));
    vMap->setX(Global::vSize.x / 2);
    vMap->setY(Global::vSize.y / 2);
    vMap->setName("mcMap");
    // Index 0 puts the map beneath the match controller, which init added earlier.
    addChildAt(vMap, 0);
    // The fade starts at 0.1 and not at 0 because showNextPerso, first called at the end of this
    // method, takes an alpha of 0 as the sign to stop and would end its chain at once.
    vMap->setAlpha(0.1);
    rt::Tween::to(vMap.get(), 0.3, rt::TweenVars().set("alpha", 1).ownedBy(this));

    vCharCode.clear();
    vShirtCode.clear();
    for (int n = 1; n <= 15; ++n)
        for (const char* kind : {"PA_", "PB_", "PC_"}) vCharCode.push_back(kind + threeDigits(n));
    // Gives 36 shirts: SA_ has only the numbers 1 to 6, SB_ and SC_ have 1 to 15. For n = 7 just
    // SB_007 and SC_007 are added. The characters above make 45 codes.
    for (int n = 1; n <= 15; ++n) {
        if (n <= 6) vShirtCode.push_back("SA_" + threeDigits(n));
        vShirtCode.push_back("SB_" + threeDigits(n));
        vShirtCode.push_back("SC_" + threeDigits(n));
    }
    vCharCode = torvik::Toolz::shuffleTab(vCharCode);
    vShirtCode = torvik::Toolz::shuffleTab(vShirtCode);
    vPersoPos.clear();
    // The symbol serves only as a list of positions and is not shown itself. Missing children are
    // skipped; without the symbol the list stays empty and no figure appears.
    if (auto rep = rt::ArtLibrary::createAs<rt::DisplayObjectContainer>("MapRep")) {
        for (int k = 1; k <= 38; ++k)
            if (auto c = rep->getChildByName("mcPerso" + std::to_string(k))) vPersoPos.emplace_back(c->x(), c->y());
    }
    vPersoPos = torvik::Toolz::shuffleTab(vPersoPos);
    vPersoMC.clear();
    showNextPerso();
}

// One step of a chain that schedules itself again until the map is gone or faded out by
// swapToGame. With up to 10 figures a step adds one; with 11 it fades the oldest instead, so a
// full map alternates between removing and adding.
void Matchmaking::showNextPerso() {
    if (!vMap || vMap->alpha() == 0) return;
    if (vPersoMC.size() > 10) {
        auto oldest = vPersoMC.front();
        vPersoMC.erase(vPersoMC.begin());
        if (oldest && oldest->parent() == vMap.get()) {
            // The figure has already left vPersoMC, so the map is what keeps it. The weak pointer
            // lets the fade end quietly if the figure is destroyed before then.
            std::weak_ptr<match::PersoGrafMain> weak = oldest;
            rt::Tween::to(oldest.get(), 0.3, rt::TweenVars().set("alpha", 0).ownedBy(this).withOnComplete([this, weak] {
                if (auto f = weak.lock()) removePuppet(f);
            }));
        }
    } else if (!vCharCode.empty() && !vShirtCode.empty() && !vPersoPos.empty()) {
        // The index moves before it is used, so entry 1 comes first and entry 0 when the list
        // wraps round. The three lists differ in length, so character, shirt and place pair up
        // differently on each pass.
        vCharIndex = (vCharIndex + 1) % static_cast<int>(vCharCode.size());
        vShirtIndex = (vShirtIndex + 1) % static_cast<int>(vShirtCode.size());
        vPersoIndex = (vPersoIndex + 1) % static_cast<int>(vPersoPos.size());
        addPersoOnMap(vCharCode[vCharIndex], vShirtCode[vShirtIndex], vPersoPos[vPersoIndex]);
    }
    static std::mt19937 random(std::random_device{}());
    // Between 0.01 and 0.31 seconds, so the figures pop up at an uneven pace.
    double wait = 0.01 + 0.3 * std::uniform_real_distribution<double>(0, 1)(random);
    rt::Tween::delayedCall(wait, this, [this] { showNextPerso(); });
}

void Matchmaking::addPersoOnMap(const std::string& charCode, const std::string& shirtCode, rt::Point position) {
    auto figure = rt::ArtLibrary::createAs<match::PersoGrafMain>("PersoGrafMain");
    if (!figure) return;
    figure->init();
    figure->setGraf(charCode, shirtCode, false);
    figure->setOrientation(0);
    figure->setX(position.x);
    figure->setY(position.y);
    vMap->addChild(figure);
    rt::Tween::from(
        figure.get(), 0.3,
        rt::TweenVars().set("scaleX", 0).set("scaleY", 0).set("alpha", 0).withEase(&rt::Ease::bounceOut).ownedBy(this));
    // Appended at the end, which keeps the list in order of age; showNextPerso relies on that when
    // it takes the front one as the oldest.
    vPersoMC.push_back(figure);
}

void Matchmaking::removePuppet(const std::shared_ptr<match::PersoGrafMain>& figure) {
    if (vMap && figure && figure->parent() == vMap.get()) vMap->removeChild(figure.get());
}

bool Matchmaking::canContinue() const { return vStatus == "Matchmake" && stage() != nullptr; }

void Matchmaking::startBot() {
    if (!canContinue()) return;
    // The notice may be answered after this screen is gone, so its callback holds a weak pointer
    // and does nothing when the screen no longer exists.
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::notice(
        this, screenkit::text("txtMatchmakeInviteTraining"),
        [weak] {
            if (auto self = std::dynamic_pointer_cast<Matchmaking>(weak.lock())) self->swapToGame();
        },
        3);
}

void Matchmaking::swapToGame() {
    if (!canContinue()) return;
    if (vMap) rt::Tween::to(vMap.get(), 0.3, rt::TweenVars().set("alpha", 0).ownedBy(this));
    vGame->showGameBG();
    rt::Tween::from(vGame.get(), 0.3, rt::TweenVars().set("alpha", 0).ownedBy(this));
    vGame->removeInfoBox();
    // Both fades take 0.3 seconds, so after 0.6 the map is hidden and the field fully visible.
    // launchBot tests the search again, as an opponent may be found during this pause.
    rt::Tween::delayedCall(0.6, this, [this] { launchBot(); });
}

void Matchmaking::launchBot() {
    if (!canContinue()) return;
    vGame->field().initDimensions();
    vGame->field().initBrobsGraf();
    vGame->showTeams(true);
    // Has to come before restartRound, because the driver was made without a source of orders and
    // gets the bot here.
    prepareBot(1);
    restartRound(true);
    // From here on a seat makes the online screen announce the end of the training, and a lost
    // opponent no longer brings the search box up over the field.
    vBotStarted = true;
}

void Matchmaking::prepareBot(int level) {
    vBot = std::make_shared<match::VRN_Bot>(level);
    vBot->vFirstShootCoef = 0.9;
    vDriver->setSource(match::BotOrders::of(vBot, *vGame));
    // Ends the mode that init switched on for the wait, before the HUD and the players are made
    // active.
    vGame->activateDemoSolo(false);
    if (auto hud = vGame->vInterface) {
        hud->initInfos();
        hud->hideCharInfoButton();
    }
    vGame->activateBrobs();
    vGame->initPseudos("", "");
    if (auto hud = vGame->vInterface) hud->hideTimer();
}

void Matchmaking::onGoal(int result) {
    // Only the player's own goal is celebrated; a goal by the bot goes on to the next step after
    // the same 2.5 seconds without a burst.
    if (result == vGame->vCurTeam) matchscreens::goalBurst(*this, *vGame, true);
    vDriver->later(2.5, [this] { vDriver->afterGoal(); });
}
