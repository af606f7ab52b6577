#include "screens/match/LocalMatch.h"

#include <cmath>
#include <sstream>

#include "app/Global.h"
#include "app/Main.h"
#include "display/bitmapClip.h"
#include "display/mcToBitmapMk2.h"
#include "match/Foot2Graf.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/core/VRN_Team.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/tween/Tween.h"
#include "screens/match/MatchKit.h"

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep)) out.push_back(item);
    return out;
}

std::shared_ptr<match::VRN_Team> team(int side, const std::string& desc) {
    auto t = std::make_shared<match::VRN_Team>();
    std::string error;
    if (!t->parseTeam(side, desc, &error)) Global::onError("team " + std::to_string(side) + ": " + error);
    return t;
}

void goMainMenu() {
    if (Global::vRoot) Global::vRoot->goMainMenu();
}

// A quit (or info) button of the screen's own images at a design point.
void addImageButton(MenuXXX& screen, const std::string& image, rt::Point at, std::function<void()> onPress,
                    const std::string& name) {
    if (!screen.vImages) return;
    auto it = screen.vImages->find(image);
    if (it == screen.vImages->end() || !it->second) return;
    auto clip = rt::make<torvik::bitmapClip>(it->second, "stop", false);
    auto button = screen.addButton(
        screen, clip, at, [onPress](rt::Event&) { onPress(); }, 1);
    button->setName(name);
}

void addSymbolImage(MenuXXX& screen, const std::string& name, const std::string& symbol,
                    torvik::mcToBitmapQueue& queue) {
    if (auto clip = rt::ArtLibrary::createAs<rt::MovieClip>(symbol)) screen.addImage(name, clip, queue);
}

}  // namespace

// ---- DemoSolo -------------------------------------------------------------------------------

void DemoSolo::init() {
    vGame = rt::make<match::VRN_Main>();
    addChild(vGame);
    Global::vPseudo = "Demo Solo";
    vGame->activateDemoSolo(true);
    vGame->setCurTeam(1);
    vGame->init([this] { onGameReady(); });
}

void DemoSolo::onGameReady() {
    vGame->showGameBG();
    auto* server = matchscreens::server();
    std::string desc = server && server->vUser ? server->vUser->getTeamDesc() : "";
    if (desc.empty()) desc = DemoOffline::TEAM;
    for (int n = 1; n <= 2; ++n) vGame->addTeam(n, team(n, desc));
    vGame->prepareTeams([this] { onTeamsReady(); });
}

void DemoSolo::onTeamsReady() {
    vGame->showTeams(true);
    auto* server = matchscreens::server();
    std::string name = server ? server->vDisplayName : "";
    vGame->initPseudos(name, name);
    if (auto hud = vGame->vInterface) {
        hud->addQuit([this] { quitDemo(); });
        hud->startTimer();
        hud->showChatMessages();
        hud->showBoosters();
    }
    vGame->onGameStart();
    vGame->restartRound([this] { nextRound(); }, true);
}

void DemoSolo::quitDemo() {
    vGame->destroy();
    goMainMenu();
}

void DemoSolo::restartRound() {
    vGame->restartRound([this] { nextRound(); }, true);
}

void DemoSolo::nextRound() {
    vGame->nextRound([this](int team) { askOrders(team); });
}

void DemoSolo::askOrders(int) {
    vGame->askOrders([this](const std::string& orders) { onOrdersPlayed(orders); });
}

void DemoSolo::onOrdersPlayed(const std::string& orders) {
    vGame->startResolution(orders, [this](int result) { afterResolution(result); });
}

void DemoSolo::afterResolution(int result) {
    if (result == 1 || result == 2) {
        bool won = result == 1;
        matchscreens::goalBurst(*this, *vGame, won);
        rt::Tween::delayedCall(2, this, [this, won] { launchParticles(won); });
        rt::Tween::delayedCall(4, this, [this] { restartRound(); });
    } else if (result == 3) {
        std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
        matchscreens::message(this, matchscreens::text("MsgGameScoreTie"), [weak] {
            if (auto self = std::dynamic_pointer_cast<DemoSolo>(weak.lock())) self->restartRound();
        });
    } else {
        nextRound();
    }
}

void DemoSolo::launchParticles(bool won) {
    if (!Global::vRoot || !Global::vRoot->layerPopup || !Global::vImages || !vGame->layerPlayers) return;
    rt::Point at = Global::ConvertPoint(208, won ? 40 : -40, vGame->layerPlayers.get(), this);
    auto it = Global::vImages->find(won ? "particle_confetti" : "particle_smoke");
    if (it == Global::vImages->end()) return;
    if (won) {
        matchscreens::sound(&SoundList::firework);
        Global::startParticles(Global::vRoot->layerPopup.get(), at, it->second, 5, 0, 30, 60, 0.25, true, 1, 0.1, 0.1,
                               10, -10, 10, -10, 0.98, "normal", true, false);
    } else {
        Global::startParticles(Global::vRoot->layerPopup.get(), at, it->second, 30, 0, 30, 60, 0.5, true, 1, 0.1, 0, 8,
                               -8, 8, -8, 1, "normal", true, false);
    }
}

// ---- DemoOffline ----------------------------------------------------------------------------

const char* const DemoOffline::TEAM =
    R"({"shirt":"SA_001",)"
    R"("player1":{"code":"PA_008","name":"Flavio","category":"A","force":0,"speed":0,"vitality":0},)"
    R"("player2":{"code":"PA_006","name":"Antonio","category":"A","force":0,"speed":0,"vitality":0},)"
    R"("player3":{"code":"PA_005","name":"Alberto","category":"A","force":0,"speed":0,"vitality":0}})";

void DemoOffline::rasterizeImages(torvik::mcToBitmapQueue& queue) {
    addSymbolImage(*this, "button_quit", "MenuButton_Quit", queue);
    addSymbolImage(*this, "button_info", "MenuButton_Info", queue);
}

void DemoOffline::init() {
    vGame = rt::make<match::VRN_Main>();
    addChild(vGame);
    addImageButton(
        *this, "button_quit", rt::Point(610, 30), [this] { quitDemo(); }, "btQuit");
    addImageButton(
        *this, "button_info", rt::Point(30, 30), [this] { showInfo(); }, "btInfo");
    Global::vPseudo = "Demo Solo";
    vGame->activateDemoSolo(true);
    vGame->setCurTeam(1);
    if (Global::vDev) vGame->setCurTeam(2);
    vGame->init([this] { onGameReady(); });
}

void DemoOffline::onGameReady() {
    vGame->showGameBG();
    for (int n = 1; n <= 2; ++n) vGame->addTeam(n, team(n, TEAM));
    vGame->prepareTeams([this] { onTeamsReady(); });
}

void DemoOffline::onTeamsReady() {
    vGame->showTeams(true);
    vGame->initPseudos("Player1", "Player2");
    if (vGame->vInterface) vGame->vInterface->startTimer();
    vGame->restartRound([this] { nextRound(); }, true);
}

void DemoOffline::showInfo() {
    if (vGame->vInterface) vGame->vInterface->showCharsInfos();
}

void DemoOffline::quitDemo() {
    vGame->destroy();
    goMainMenu();
}

void DemoOffline::restartRound() {
    vGame->restartRound([this] { nextRound(); }, true);
}

void DemoOffline::nextRound() {
    vGame->nextRound([this](int team) { askOrders(team); });
}

void DemoOffline::askOrders(int) {
    vGame->askOrders([this](const std::string& orders) { onOrdersPlayed(orders); });
}

void DemoOffline::onOrdersPlayed(const std::string& orders) {
    vGame->startResolution(orders, [this](int result) { afterResolution(result); });
}

void DemoOffline::afterResolution(int result) {
    if (result == vGame->vCurTeam || result == 3 - vGame->vCurTeam) {
        bool won = result == vGame->vCurTeam;
        auto* layer = Global::vRoot ? Global::vRoot->layerPopup.get() : nullptr;
        auto img = Global::vImages ? Global::vImages->find(won ? "particle_confetti" : "particle_smoke")
                                   : decltype(Global::vImages->end()){};
        if (layer && Global::vImages && img != Global::vImages->end() && vGame->layerInterface) {
            rt::Point at = Global::ConvertPoint(192, won ? 40 : -40, vGame->layerInterface.get(), layer);
            if (won)
                Global::startParticles(layer, at, img->second, 20, 0, 60, 120, 0.5, true, 1, 0.1, 0.25, -3, 3, -9, -3,
                                       1, "normal", true, true);
            else
                Global::startParticles(layer, at, img->second, 10, 0, 60, 120, 0.5, true, 1, 0.1, 0, -3, 3, -3, 3, 1,
                                       "normal", true, true);
        }
        rt::Tween::delayedCall(1, this, [this] { restartRound(); });
    } else if (result == 3) {
        std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
        matchscreens::message(this, matchscreens::text("MsgGameScoreTie"), [weak] {
            if (auto self = std::dynamic_pointer_cast<DemoOffline>(weak.lock())) self->restartRound();
        });
    } else {
        nextRound();
    }
}

// ---- InstantReplay --------------------------------------------------------------------------

void InstantReplay::rasterizeImages(torvik::mcToBitmapQueue& queue) {
    addSymbolImage(*this, "button_quit", "MenuButton_Quit", queue);
}

std::string InstantReplay::field(size_t index) const {
    return index < vGame->vInstantReplayTab.size() ? vGame->vInstantReplayTab[index] : "";
}

void InstantReplay::init() {
    vGame = rt::make<match::VRN_Main>();
    addChild(vGame);
    vGame->parseInstantReplay(vReplay);
    addImageButton(
        *this, "button_quit", rt::Point(610, 30), [this] { quitDemo(); }, "btQuit");
    Global::vPseudo = "Instant Replay";
    vGame->activateDemoSolo(true);
    vGame->setCurTeam(1);
    vGame->init([this] { onGameReady(); });
}

void InstantReplay::onGameReady() {
    vGame->showGameBG();
    // A record too short or with an unreadable team falls back to the offline demo's team, so
    // the viewer still shows a field.
    for (int n = 1; n <= 2; ++n) {
        auto t = std::make_shared<match::VRN_Team>();
        if (!t->parseTeam(n, field(static_cast<size_t>(n)))) {
            Global::onError("InstantReplay: record without a readable team " + std::to_string(n));
            t->parseTeam(n, DemoOffline::TEAM);
        }
        vGame->addTeam(n, t);
    }
    vGame->prepareTeams([this] { onTeamsReady(); });
}

void InstantReplay::onTeamsReady() {
    vGame->showTeams(true);
    auto* server = matchscreens::server();
    std::string name = server ? server->vDisplayName : "";
    vGame->initPseudos(name, name);
    // The record holds no hit points: the bodies start the replayed turn with their full
    // points (the kick-off gives them while no turn is counted), else with hit points on no
    // piece could play and the turn would launch empty at once.
    vGame->terrain().restartRound();
    try {
        vGame->vNbRound = std::stoi(field(3));
    } catch (...) {
        vGame->vNbRound = 0;
    }
    if (vGame->vInterface) vGame->vInterface->setRound(vGame->vNbRound);
    const auto& bodies = vGame->brobs();
    for (const std::string& item : split(field(4), '_')) {
        auto f = split(item, ',');
        if (f.size() < 3) continue;
        size_t index = 0;
        try {
            index = static_cast<size_t>(std::stoul(f[0]));
        } catch (...) {
            continue;
        }
        if (index >= bodies.size()) continue;
        bodies[index]->setPos(match::VRN_Brob::unformatValue(f[1]), match::VRN_Brob::unformatValue(f[2]));
        bodies[index]->refresh();
    }
    parseOrders(field(0));
    vGame->askOrders([this](const std::string& orders) { onOrdersPlayed(orders); });
}

void InstantReplay::parseOrders(const std::string& orders) {
    vOrdersToParse = orders;
    vGame->terrain().resetRoundSpecific([this] { parseOrdersDo(); }, true);
}

void InstantReplay::parseOrdersDo() {
    const auto& bodies = vGame->brobs();
    for (const std::string& item : split(vOrdersToParse, '_')) {
        auto f = split(item, ',');
        if (f.size() < 3 || f[0] == "timer" || f[0] == "extra") continue;
        size_t index = 0;
        try {
            index = static_cast<size_t>(std::stoul(f[0]));
        } catch (...) {
            continue;
        }
        if (index >= bodies.size()) continue;
        match::VRN_Brob& b = *bodies[index];
        double vx = match::VRN_Brob::unformatValue(f[1]), vy = match::VRN_Brob::unformatValue(f[2]);
        if (std::sqrt(vx * vx + vy * vy) > 0) vGame->showArrow(b, match::DPoint{b.vPos.x + vx, b.vPos.y + vy}, true);
    }
}

void InstantReplay::askOrders(int) {
    vGame->askOrders([this](const std::string& orders) { onOrdersPlayed(orders); });
}

void InstantReplay::onOrdersPlayed(const std::string& orders) {
    vGame->startResolution(orders, [this](int result) { afterResolution(result); });
}

void InstantReplay::afterResolution(int result) {
    const char* key = result == 1   ? "MsgGameScoreWon"
                      : result == 2 ? "MsgGameScoreLost"
                      : result == 3 ? "MsgGameScoreTie"
                                    : nullptr;
    if (!key) {
        nextRound();
        return;
    }
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    matchscreens::message(this, matchscreens::text(key), [weak] {
        if (auto self = std::dynamic_pointer_cast<InstantReplay>(weak.lock())) self->restartRound();
    });
}

void InstantReplay::nextRound() {
    vGame->nextRound([this](int winner) { askOrders(winner); });
}

void InstantReplay::restartRound() {
    vGame->restartRound([this] { nextRound(); }, true);
}

void InstantReplay::quitDemo() {
    vGame->destroy();
    goMainMenu();
}
