/*
 * Plays a match against an online opponent, from the seat in the session to the reward popup. If
 * Matchmaking already brought a seat, onGameReady reports ready; otherwise this screen runs a
 * search of its own. Server events arrive in onServerInfo: the game start builds the teams and
 * opens the turn loop, and later order texts go to vDriver, whose own orders leave through
 * sendExchange. While the opponent is awaited, a frame listener asks the backend whether they
 * left. A forfeit, a fatal error or the rewards step stops the driver through endMatch, and
 * vWinner and vStatus then decide what the quit button does.
 */
#include "screens/match/PlayOnline.h"

#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Main.h"
#include "app/TracePanel.h"
#include "display/particles.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/core/VRN_Team.h"
#include "match/perso/RewardPopup.h"
#include "online/MatchEvent.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/events/Event.h"
#include "runtime/host/Host.h"
#include "runtime/tween/Tween.h"
#include "screens/ScreenKit.h"
#include "screens/match/MatchKit.h"

using screenkit::server;

// The seat lives in the session, not in the screen, which is how the value set by Matchmaking
// reaches this one. 0 means no seat, or no session; 1 and 2 are the sides.
PlayOnline::Seat::operator int() const { return server() ? server()->vSeat : 0; }

PlayOnline::Seat& PlayOnline::Seat::operator=(int seat) {
    // Without a session the value is dropped, and a later read gives 0.
    if (server()) server()->vSeat = seat;
    return *this;
}

// Reads the driver's own count, so there is no copy to keep in step; 0 until init has made the
// driver.
PlayOnline::SuddenDeathTurns::operator int() const { return screen->vDriver ? screen->vDriver->suddenDeathTurns() : 0; }

PlayOnline::PlayOnline() {
    // The number of unforced getRewards calls needed before the rewards are asked for.
    vGetRewardsTempo = 2;
    vCanQuit = true;
    // Online matches always play with hit points; the matchmaking's training match turns them off.
    Global::vHitPoints = true;
    if (Global::vSound) Global::vSound->stopMusic();
    screenkit::pageView("PlayOnline");
}

PlayOnline::~PlayOnline() { tracepanel::remove(vClientTrace); }

void PlayOnline::onStageRemoved() { tracepanel::remove(vClientTrace); }

void PlayOnline::addTrace(const std::string& text) { Global::addLogTrace("[Game] " + text); }

void PlayOnline::init() {
    addTrace("new VRN_Main");
    vStatus = "Init";
    vGame = matchscreens::newMatch(true);
    vGame->vOnline = true;
    addChild(vGame);
    vDriver = std::make_unique<match::TurnDriver>(
        *vGame, *this, std::make_unique<match::OnlineOrders>([this](int number, const std::string& text) {
            sendExchange(number, text);
        }));
    // Provisional: the real side is set from the seat, in onGameReady or when SeatChange arrives.
    vGame->setCurTeam(1);
    vGame->init([this] { onGameReady(); });
    // Only installs the frame listener; it stays idle until onWaiting starts the clock.
    initCheckLeaver();
}

// Runs when the controller is ready, and again when the opponent leaves before the match has
// started, so what it sets up may already be there; hence the test before the quit button is
// added.
void PlayOnline::onGameReady() {
    addTrace("onGameReady");
    vStatus = "Playing";
    vGame->showGameBG();
    if (server())
        server()->initMatch(
            Online::MatchEventCallback(rt::Owner(this), [this](const MatchEvent& e) { onServerInfo(e); }));
    if (vSeat != 0) {
        vGame->setCurTeam(vSeat);
        sendReady();
    } else {
        vStatus = "Matchmake";
        addTrace("Start Matchmake");
        if (server())
            server()->startMatchmake(OnlineCallback<void(const std::string&)>(
                rt::Owner(this), [this](const std::string& t) { onMatchmakeInfo(t); }));
        vGame->showInfoBox(screenkit::text("txtMatchmakeRunning"));
    }
    if (showMessageTrainingDone) {
        // The flag outlives the screen that set it, so it is cleared here to show the message once
        // and not at the next match too.
        showMessageTrainingDone = false;
        rt::Tween::delayedCall(0.3, this, [this] { showTrainingDone(); });
    }
    if (vGame->vInterface && !vGame->vInterface->vQuitButton)
        vGame->vInterface->addQuit([this] { onButtonQuitGame(); });
    if (Global::vDev) matchscreens::addTraceButton(*vGame, [this] { showTrace(); });
}

void PlayOnline::showTrainingDone() {
    screenkit::notice(Global::vRoot.get(), screenkit::text("txtMatchmakeTrainingDone"), nullptr, 3);
}

// Ready is sent once per screen, although both onGameReady and a SeatChange event can lead here; a
// further call is only reported to the statistics.
void PlayOnline::sendReady() {
    if (!vSendReadyDone) {
        vSendReadyDone = true;
        addTrace("sendReady");
        if (server()) server()->sendReady();
        return;
    }
    // Analytics carry no ids of players or matches: the screen's state says what happened.
    if (Global::vStats) Global::vStats->Stats_Error("vSendReadyDone=true vStatus:" + vStatus);
}

void PlayOnline::onMatchmakeInfo(const std::string& text) { addTrace("[Matchmake] " + text); }

void PlayOnline::onServerInfo(const MatchEvent& e) {
    using Kind = MatchEvent::Kind;
    Global::myTrace("onServerInfo:" + e.name);
    if (e.kind != Kind::Trace) addTrace("onServerInfo:" + e.name);
    if (!vGame) return;
    switch (e.kind) {
        case Kind::Trace:
            addTrace("[Server] " + e.text);
            break;
        case Kind::MatchFound:
            vStatus = "MatchFound";
            break;
        case Kind::SeatChange:
            vGame->setCurTeam(e.seat);
            sendReady();
            break;
        case Kind::OpponentLeft:
            // After the start a departure is a forfeit and wins the match; before it there is
            // nothing to win, so the screen goes back to its ready step.
            if (vGame->isStarted) onForfeitOpponent();
            else onGameReady();
            break;
        case Kind::GameStart:
            onGameStart(e);
            break;
        case Kind::Orders:
            onWholeOrdersReceived(e.text);
            break;
        case Kind::FatalError:
            onFatalError(e.text);
            break;
        case Kind::Chat:
            if (vGame->vInterface) vGame->vInterface->onChatMessage(e.sender, e.chatLine);
            break;
        default:
            Global::onError("onServerInfo unknown info : " + e.name);
            // The screen's own search found a match the backend then failed to create: nothing
            // else comes for it, so the player goes back to the hub and is told.
            if (e.kind == Kind::CreationFailed && vStatus == "MatchFound") {
                vStatus = "Quit";
                vCanQuit = false;
                endCheckLeaver();
                screenkit::launchWithMessage("Home", screenkit::text("txtErrorOccured"));
            }
            break;
    }
}

void PlayOnline::onGameStart(const MatchEvent& e) {
    addTrace("onGameStart id=" + e.game.gameId);
    vStatus = "Running";
    vGame->removeInfoBox();
    // Kept in a member because the names are needed in onTeamsReady, which runs from a callback
    // that does not have this event.
    vNames = {e.game.name1, e.game.name2};
    const std::string* descs[2] = {&e.game.team1, &e.game.team2};
    for (int n = 1; n <= 2; ++n) {
        auto team = std::make_shared<match::VRN_Team>();
        std::string error;
        if (!team->parseTeam(n, *descs[n - 1], &error))
            Global::onError("onGameStart team" + std::to_string(n) + ": " + error);
        vGame->addTeam(n, team);
    }
    // This match's rules: the sudden death and the hit points the backend set for it.
    if (e.game.suddenDeath) vGame->vRules.parseDataSuddenDeath(&*e.game.suddenDeath);
    if (e.game.hitPoints) vGame->vRules.parseDataHitPoints(&*e.game.hitPoints);
    vGame->onGameStart();
    vGame->prepareTeams([this] { onTeamsReady(); });
    vGame->startTimebank(30);
}

void PlayOnline::onTeamsReady() {
    addTrace("onTeamsReady");
    vGame->showTeams(true);
    vGame->initPseudos(vNames.first, vNames.second);
    if (auto hud = vGame->vInterface) {
        hud->startTimer();
        hud->showBoosters();
        hud->showChatMessages();
    }
    // The first round waits for this point because the teams must be prepared and shown, and the
    // HUD filled, before orders are asked for.
    restartRound();
}

bool PlayOnline::beforeTurn() {
    addTrace("nextRound");
    return true;
}

void PlayOnline::sendExchange(int number, const std::string& text) {
    if (server()) server()->sendOrders(number, text);
}

// Called with true when the wait for the opponent begins and with false when it ends, so the info
// box and the leaver clock start and stop together.
void PlayOnline::onWaiting(bool waiting) {
    if (!waiting) {
        vGame->removeInfoBox();
        stopCheckLeaver();
        return;
    }
    addTrace("Round=" + std::to_string(vGame->vNbRound) + " Goals=" + std::to_string(vGame->vNbGoal));
    vGame->showInfoBox(screenkit::text("txtWaitingOpponent"));
    startCheckLeaver();
}

void PlayOnline::onWholeOrdersReceived(const std::string& orders) {
    addTrace("onWholeOrdersReceived pOrders=" + orders);
    vDriver->onExchange(orders);
}

// Notes a winner as soon as a score equals the goal limit: with a limit of 3 and scores of 3 and
// 1, vWinner becomes 1. Until then it stays 0, which onButtonQuitGame reads as a match still in
// play.
void PlayOnline::onTurnResult(int result) {
    addTrace("afterResolution pScored=" + std::to_string(result) +
             " vGame.vSuddenDeath=" + (vGame->vSuddenDeath ? "true" : "false"));
    stopCheckLeaver();
    int goals = vGame->vRules.vSuddenDeathGoals;
    if (auto hud = vGame->vInterface) {
        if (hud->vScore1 == goals) vWinner = 1;
        if (hud->vScore2 == goals) vWinner = 2;
    }
}

void PlayOnline::onGoal(int result) {
    int seat = vSeat;
    // 3 - seat is the other side: 2 for seat 1, and 1 for seat 2. Any other result is treated as a
    // tie and gets a notice instead of bursts.
    if (result == seat || result == 3 - seat) {
        bool won = result == seat;
        vBursts.push_back(matchscreens::goalBurst(*this, *vGame, won));
        // The second burst belongs to the screen, not to the turn loop: a match that ends
        // before it is due (the opponent leaves, the game over comes) still plays it.
        vBurstsDue += 1;
        rt::Tween::delayedCall(2, this, [this, won] {
            vBurstsDue -= 1;
            launchParticles(won);
        });
        // Two seconds after the second burst is launched, so that it can be seen before the turn
        // loop moves on.
        vDriver->later(4, [this] { afterGoal(); });
        return;
    }
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::notice(
        this, screenkit::text("MsgGameScoreTie"),
        [weak] {
            if (auto self = std::dynamic_pointer_cast<PlayOnline>(weak.lock())) self->afterGoal();
        },
        3);
}

// Stops the turn loop only. The callers stop the match controller themselves with stopRunning, and
// onFatalError may come here without a driver.
void PlayOnline::endMatch() {
    vMatchOver = true;
    if (vDriver) vDriver->stop();
}

void PlayOnline::afterGoal() {
    addTrace("afterGoal vWinner=" + std::to_string(vWinner));
    vDriver->afterGoal();
}

void PlayOnline::launchParticles(bool won) {
    if (!Global::vRoot || !Global::vImages || !vGame->layerPlayers) return;
    auto* layer = Global::vRoot->layerPopup.get();
    if (!layer) return;
    if (won) {
        screenkit::sound(&SoundList::firework);
        // The point is given in the players' layer and converted to this screen's coordinates, so
        // the burst follows wherever the field is placed. The smoke below starts 80 units away on
        // the y axis.
        rt::Point at = Global::ConvertPoint(208, 40, vGame->layerPlayers.get(), this);
        auto it = Global::vImages->find("particle_confetti");
        if (it != Global::vImages->end())
            vBursts.push_back(Global::startParticles(layer, at, it->second, 5, 0, 30, 60, 0.25, true, 1, 0.1, 0.1, 10,
                                                     -10, 10, -10, 0.98, "normal", true, false));
    } else {
        rt::Point at = Global::ConvertPoint(208, -40, vGame->layerPlayers.get(), this);
        auto it = Global::vImages->find("particle_smoke");
        if (it != Global::vImages->end())
            vBursts.push_back(Global::startParticles(layer, at, it->second, 30, 0, 30, 60, 0.5, true, 1, 0.1, 0, 8, -8,
                                                     8, -8, 1, "normal", true, false));
    }
}

// True while a burst is still due or an existing one is active. The list holds weak pointers, so a
// burst that was already destroyed counts as finished.
bool PlayOnline::goalBurstsPlaying() const {
    if (vBurstsDue > 0) return true;
    for (const auto& weak : vBursts)
        if (auto burst = weak.lock(); burst && burst->vActive) return true;
    return false;
}

void PlayOnline::getRewards(bool forced) {
    addTrace(std::string("getRewards pForced=") + (forced ? "true" : "false"));
    screenkit::sound(&SoundList::onGameEnd);
    endCheckLeaver();
    // Counts down from 2: the first unforced call leaves 1 and returns, the second reaches 0 and
    // asks for the rewards, and a third would give -1 and return. A forced call sets 0 and goes
    // straight on.
    vGetRewardsTempo -= 1;
    if (forced) vGetRewardsTempo = 0;
    if (vGetRewardsTempo != 0) return;
    endMatch();
    vGame->stopRunning();
    if (server())
        server()->getRewards(OnlineCallback<void(const Online::JsonPtr&)>(
                                 rt::Owner(this), [this](const Online::JsonPtr& r) { onRewards(r.get()); }),
                             vGame->vNbRound + vGame->vNbGoal);
}

// Takes the answer to both getRewards and forfeitMatch. A missing pointer and a JSON null both
// count as a refusal.
void PlayOnline::onRewards(const nlohmann::json* rewards) {
    addTrace("onRewards");
    endCheckLeaver();
    if (vGame) vGame->removeInfoBox();
    if (!rewards || rewards->is_null()) {
        // The backend refused the rewards (or the forfeit): the player is told once; the quit
        // button then leads home.
        if (vRewardsRefused || vRewardPopup) return;
        vRewardsRefused = true;
        screenkit::message(this, screenkit::text("txtErrorOccured"));
        return;
    }
    showRewards(*rewards);
}

void PlayOnline::showRewards(const nlohmann::json& rewards) {
    // Several delayed calls may be waiting if rewards arrive more than once; the first to open the
    // popup makes the others end here.
    if (vRewardPopup) return;
    if (goalBurstsPlaying()) {
        // Looks again every 0.1 seconds until the bursts are over. The lambda takes its own copy
        // of the rewards, since the caller's object may be gone by the next look.
        rt::Tween::delayedCall(0.1, this, [this, rewards] { showRewards(rewards); });
        return;
    }
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    vRewardPopup = match::RewardPopup::open(
        this, rewards,
        [weak] {
            if (auto self = std::dynamic_pointer_cast<PlayOnline>(weak.lock())) self->backToMenu();
        },
        matchscreens::rewardHost());
    if (vRewardPopup) vRewardPopup->setName("mcRewardPopup");
}

void PlayOnline::backToMenu() {
    addTrace("backToMenu");
    endCheckLeaver();
    if (Global::vRoot) Global::vRoot->goMainMenu();
}

void PlayOnline::initCheckLeaver() {
    addTrace("initCheckLeaver");
    // The stored id guards against a second listener, which would run the check twice in each
    // frame; endCheckLeaver sets it back to 0.
    if (!vLeaverListener)
        vLeaverListener =
            addEventListener(rt::Event::ENTER_FRAME, rt::Owner(this), [this](rt::Event&) { onFrameCheckLeaver(); });
}

void PlayOnline::startCheckLeaver() {
    vCheckLeaverRunning = true;
    vCheckLeaverTime0 = rt::getTimer();
}

void PlayOnline::stopCheckLeaver() { vCheckLeaverRunning = false; }

// Final, unlike stopCheckLeaver: it removes the listener, so a later startCheckLeaver has no
// effect unless initCheckLeaver runs again.
void PlayOnline::endCheckLeaver() {
    vCheckLeaverRunning = false;
    if (vLeaverListener) removeEventListener(vLeaverListener);
    vLeaverListener = 0;
}

void PlayOnline::onFrameCheckLeaver() {
    if (!vCheckLeaverRunning) return;
    double limit = vGame ? vGame->vRules.vTimeoutLeaver : 10;
    // The timer counts milliseconds and the limit seconds: with a limit of 10, nothing happens up
    // to 10000 ms and the check is made on the first frame after that.
    if (rt::getTimer() - vCheckLeaverTime0 <= limit * 1000) return;
    if (stage()) {
        // Restarting the clock makes the question repeat once per limit while the wait lasts,
        // rather than in every frame.
        startCheckLeaver();
        addTrace("vServer.checkLeaver !");
        if (server()) server()->checkLeaver();
    } else {
        endCheckLeaver();
    }
}

// What quitting means depends on the state: it cancels a running search, does nothing between a
// found match and its start, leads home from a finished match without a popup, and otherwise asks
// whether to forfeit.
void PlayOnline::onButtonQuitGame() {
    screenkit::sound(&SoundList::onButton);
    if (vStatus == "Matchmake") {
        if (!vCanQuit) return;
        vStatus = "Quit";
        vCanQuit = false;
        if (server()) server()->stopMatchmake();
        backToMenu();
        return;
    }
    if (vStatus == "MatchFound") return;
    if (vWinner != 0) {
        // The match is over and stopped, but no reward popup came (the backend refused the
        // rewards or had already counted the forfeit): the quit button is the way home.
        if (!vRewardPopup && vGame && !vGame->vRunning) backToMenu();
        return;
    }
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::question(this, screenkit::text("txtForfeitConfirm"), [weak](bool yes) {
        if (auto self = std::dynamic_pointer_cast<PlayOnline>(weak.lock())) self->onForfeitConfirm(yes);
    });
}

void PlayOnline::onForfeitConfirm(bool yes) {
    if (!yes) return;
    addTrace("onForfeitConfirm");
    // Tested again because the question stays open while the match goes on; a forfeit that was
    // already confirmed has cleared the flag, so it is not sent twice.
    if (!vCanQuit) return;
    vStatus = "Quit";
    vCanQuit = false;
    // The opponent wins. A value other than 0 also turns the quit button into the way home if the
    // backend refuses the rewards.
    vWinner = 3 - vSeat;
    endMatch();
    vGame->stopRunning();
    if (server())
        server()->forfeitMatch(OnlineCallback<void(const Online::JsonPtr&)>(
            rt::Owner(this), [this](const Online::JsonPtr& r) { onRewards(r.get()); }));
}

void PlayOnline::onForfeitOpponent() {
    addTrace("onForfeitOpponent");
    endCheckLeaver();
    vGame->removeInfoBox();
    // Set before the notice opens, so that pressing quit meanwhile does not ask the player to
    // forfeit a match already won.
    vWinner = vSeat;
    endMatch();
    vGame->stopRunning();
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::notice(this, screenkit::text("txtForfeitOpponent"), [weak] {
        if (auto self = std::dynamic_pointer_cast<PlayOnline>(weak.lock())) self->afterForfeitOpponent();
    });
}

void PlayOnline::afterForfeitOpponent() {
    addTrace("afterForfeitOpponent");
    // Forced, because the match ended outside the turn loop and must not wait for the second call
    // that the countdown expects.
    getRewards(true);
}

void PlayOnline::onFatalError(const std::string& message) {
    endMatch();
    endCheckLeaver();
    if (vGame) vGame->stopRunning();
    // The notice is attached to the root's vMenu if there is one, and to this screen otherwise.
    auto* parent = Global::vRoot && Global::vRoot->vMenu
                       ? static_cast<rt::DisplayObjectContainer*>(Global::vRoot->vMenu.get())
                       : static_cast<rt::DisplayObjectContainer*>(this);
    // The backend's text is shown as it is written: plain text, never markup.
    screenkit::notice(parent, Global::escapeHtml(message), nullptr);
}

void PlayOnline::showTrace() {
    tracepanel::toggle(vClientTrace, rt::Owner(this), [this] { showTrace(); });
}

void PlayOnline::showInfo() {
    if (vGame && vGame->vInterface) vGame->vInterface->showCharsInfos();
}
