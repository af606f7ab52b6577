/*
 * Runs three kinds of match on one device, each through the same chain of callbacks: init builds
 * the match and its driver, onGameReady adds two teams, and onTeamsReady starts play. The two
 * demos end that chain with restartRound, which opens a fresh round. The replay viewer ends it by
 * placing the recorded bodies, drawing the recorded orders as arrows and asking for orders at
 * once. After a goal the match waits until vDriver->afterGoal() is called, so each path through an
 * onGoal has to lead there, by a delay or by the callback of a notice.
 */
#include "screens/match/LocalMatch.h"

#include <cmath>

#include "app/Global.h"
#include "app/Main.h"
#include "display/bitmapClip.h"
#include "display/mcToBitmapMk2.h"
#include "match/Foot2Graf.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/core/InstantReplay.h"
#include "match/core/OrderString.h"
#include "match/core/VRN_Team.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/artlib/ArtLibrary.h"
#include "screens/ScreenKit.h"
#include "screens/match/MatchKit.h"

namespace {

// A description that fails to parse is reported through Global::onError, but the team object is
// still returned, so callers never get null and the match goes on with whatever parseTeam left in
// it.
std::shared_ptr<match::VRN_Team> team(int side, const std::string& desc) {
    auto t = std::make_shared<match::VRN_Team>();
    std::string error;
    if (!t->parseTeam(side, desc, &error)) Global::onError("team " + std::to_string(side) + ": " + error);
    return t;
}

// Takes the match and the screen by reference, so vGame must already be created when init calls
// this.
std::unique_ptr<match::TurnDriver> localDriver(match::VRN_Main& game, match::TurnScreen& screen) {
    return std::make_unique<match::TurnDriver>(game, screen, std::make_unique<match::LocalOrders>());
}

void goMainMenu() {
    if (Global::vRoot) Global::vRoot->goMainMenu();
}

// A quit (or info) button of the screen's own images at a design point.
void addImageButton(MenuXXX& screen, const std::string& image, rt::Point at, std::function<void()> onPress,
                    const std::string& name) {
    // A missing image means no button and no error. The name must therefore be the one
    // rasterizeImages used, and the images must be in vImages before init asks for the button.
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
    // A symbol the art library does not give as a MovieClip adds no image, and addImageButton then
    // leaves out the button that wanted it.
    if (auto clip = rt::ArtLibrary::createAs<rt::MovieClip>(symbol)) screen.addImage(name, clip, queue);
}

}  // namespace

// ---- DemoSolo -------------------------------------------------------------------------------

void DemoSolo::init() {
    vGame = matchscreens::newMatch(true);
    addChild(vGame);
    vDriver = localDriver(*vGame, *this);
    Global::vPseudo = "Demo Solo";
    vGame->activateDemoSolo(true);
    vGame->setCurTeam(1);
    // Comes last, because onGameReady works on the match, driver and current team set above,
    // whenever the callback fires.
    vGame->init([this] { onGameReady(); });
}

void DemoSolo::onGameReady() {
    vGame->showGameBG();
    auto* server = screenkit::server();
    // Without a session, a user or a saved squad the description stays empty and the fixed offline
    // team stands in. Both sides are parsed from the same string; only the side number differs.
    std::string desc = server && server->vUser ? server->vUser->getTeamDesc() : "";
    if (desc.empty()) desc = DemoOffline::TEAM;
    for (int n = 1; n <= 2; ++n) vGame->addTeam(n, team(n, desc));
    vGame->prepareTeams([this] { onTeamsReady(); });
}

void DemoSolo::onTeamsReady() {
    vGame->showTeams(true);
    auto* server = screenkit::server();
    // Both sides carry the player's own display name, which is empty when there is no session.
    std::string name = server ? server->vDisplayName : "";
    vGame->initPseudos(name, name);
    // The HUD is optional here: without it there is no quit button or timer, yet the match still
    // starts below.
    if (auto hud = vGame->vInterface) {
        hud->addQuit([this] { quitDemo(); });
        hud->startTimer();
        hud->showChatMessages();
        hud->showBoosters();
    }
    vGame->onGameStart();
    restartRound();
}

void DemoSolo::quitDemo() {
    // The match is destroyed before the change of screen, while this screen, which holds vGame, is
    // still the one running.
    vGame->destroy();
    goMainMenu();
}

// Takes 3 as a tie, 1 as a win and any other result as a loss. A tie goes on from the notice's
// callback; the others play the burst at once, the particles after a delay of 2 and resume after a
// delay of 4, so the effects come before the next kick-off.
void DemoSolo::onGoal(int result) {
    if (result == 3) {
        // The notice may outlive this screen, so its callback holds a weak pointer and does
        // nothing once the screen is gone.
        std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
        screenkit::notice(this, screenkit::text("MsgGameScoreTie"), [weak] {
            if (auto self = std::dynamic_pointer_cast<DemoSolo>(weak.lock())) self->vDriver->afterGoal();
        });
        return;
    }
    bool won = result == 1;
    matchscreens::goalBurst(*this, *vGame, won);
    vDriver->later(2, [this, won] { launchParticles(won); });
    vDriver->later(4, [this] { vDriver->afterGoal(); });
}

void DemoSolo::launchParticles(bool won) {
    // The particles are decoration: when a layer or an image is missing this returns quietly, and
    // play still resumes because onGoal schedules afterGoal separately.
    if (!Global::vRoot || !Global::vRoot->layerPopup || !Global::vImages || !vGame->layerPlayers) return;
    rt::Point at = Global::ConvertPoint(208, won ? 40 : -40, vGame->layerPlayers.get(), this);
    auto it = Global::vImages->find(won ? "particle_confetti" : "particle_smoke");
    if (it == Global::vImages->end()) return;
    if (won) {
        // Played only after the image was found, so a missing confetti image also means no
        // firework sound.
        screenkit::sound(&SoundList::firework);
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
    // These names are the keys that init looks up for its two buttons; change them in both places.
    addSymbolImage(*this, "button_quit", "MenuButton_Quit", queue);
    addSymbolImage(*this, "button_info", "MenuButton_Info", queue);
}

void DemoOffline::init() {
    vGame = matchscreens::newMatch(true);
    addChild(vGame);
    vDriver = localDriver(*vGame, *this);
    addImageButton(
        *this, "button_quit", rt::Point(610, 30), [this] { quitDemo(); }, "btQuit");
    addImageButton(
        *this, "button_info", rt::Point(30, 30), [this] { showInfo(); }, "btInfo");
    Global::vPseudo = "Demo Solo";
    vGame->activateDemoSolo(true);
    vGame->setCurTeam(1);
    // In developer mode the current team is side 2, which also turns round what onGoal counts as a
    // win.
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
    restartRound();
}

void DemoOffline::showInfo() {
    if (vGame->vInterface) vGame->vInterface->showCharsInfos();
}

void DemoOffline::quitDemo() {
    vGame->destroy();
    goMainMenu();
}

// The winner is judged against the current team, not against side 1. With vCurTeam at 2, a result
// of 2 throws confetti and a result of 1 throws smoke; with vCurTeam at 1 it is the other way
// round.
void DemoOffline::onGoal(int result) {
    if (result == 3) {
        std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
        screenkit::notice(this, screenkit::text("MsgGameScoreTie"), [weak] {
            if (auto self = std::dynamic_pointer_cast<DemoOffline>(weak.lock())) self->vDriver->afterGoal();
        });
        return;
    }
    bool won = result == vGame->vCurTeam;
    auto* layer = Global::vRoot ? Global::vRoot->layerPopup.get() : nullptr;
    // Without shared images the iterator is only a placeholder. The condition below tests vImages
    // before it compares img with end(), and that order must stay, since end() would otherwise be
    // called through a null pointer.
    auto img = Global::vImages ? Global::vImages->find(won ? "particle_confetti" : "particle_smoke")
                               : decltype(Global::vImages->end()){};
    if (layer && Global::vImages && img != Global::vImages->end() && vGame->layerInterface) {
        rt::Point at = Global::ConvertPoint(192, won ? 40 : -40, vGame->layerInterface.get(), layer);
        if (won)
            Global::startParticles(layer, at, img->second, 20, 0, 60, 120, 0.5, true, 1, 0.1, 0.25, -3, 3, -9, -3, 1,
                                   "normal", true, true);
        else
            Global::startParticles(layer, at, img->second, 10, 0, 60, 120, 0.5, true, 1, 0.1, 0, -3, 3, -3, 3, 1,
                                   "normal", true, true);
    }
    // Scheduled outside the particle branch, so play resumes even when no effect could be shown.
    vDriver->later(1, [this] { vDriver->afterGoal(); });
}

// ---- InstantReplay --------------------------------------------------------------------------

void InstantReplay::rasterizeImages(torvik::mcToBitmapQueue& queue) {
    addSymbolImage(*this, "button_quit", "MenuButton_Quit", queue);
}

// The record is read twice: once by the match itself and once into this screen's own fields, which
// the later steps use. vReplay is static and must be filled before init runs. A record that fails
// to parse leaves vRecordRead false and its error waits in vProblems until showProblems.
void InstantReplay::init() {
    vGame = matchscreens::newMatch(true);
    addChild(vGame);
    vDriver = localDriver(*vGame, *this);
    vGame->parseInstantReplay(vReplay);
    match::InstantReplay::Record record;
    std::string error;
    vRecordRead = match::InstantReplay::parse(vReplay, record, error);
    if (vRecordRead) {
        vTeam1 = record.team1;
        vTeam2 = record.team2;
        vRecordRound = record.nbRound;
        vOrdersToParse = record.orders;
        vPositions.clear();
        for (const auto& b : record.bodies) vPositions.push_back({b.id, {b.x, b.y}});
    } else {
        vProblems.push_back(error);
    }
    addImageButton(
        *this, "button_quit", rt::Point(610, 30), [this] { quitDemo(); }, "btQuit");
    Global::vPseudo = "Instant Replay";
    vGame->activateDemoSolo(true);
    vGame->setCurTeam(1);
    vGame->init([this] { onGameReady(); });
}

void InstantReplay::onGameReady() {
    vGame->showGameBG();
    // A record that cannot be read shows the offline demo's teams, so the viewer still gives a
    // field to play on.
    const std::string* descs[2] = {&vTeam1, &vTeam2};
    for (int n = 1; n <= 2; ++n) {
        auto t = std::make_shared<match::VRN_Team>();
        // Each side falls back on its own: if only the second description fails, side 1 keeps its
        // recorded team and side 2 gets the offline one. The test of vRecordRead comes first, so
        // an unread record's empty descriptions are not parsed.
        if (!vRecordRead || !t->parseTeam(n, *descs[n - 1])) t->parseTeam(n, DemoOffline::TEAM);
        vGame->addTeam(n, t);
    }
    vGame->prepareTeams([this] { onTeamsReady(); });
}

void InstantReplay::onTeamsReady() {
    vGame->showTeams(true);
    auto* server = screenkit::server();
    std::string name = server ? server->vDisplayName : "";
    vGame->initPseudos(name, name);
    // The record holds no hit points: the bodies start the replayed turn with their full
    // points (the kick-off gives them while no turn is counted), else with hit points on no
    // piece could play and the turn would launch empty at once.
    vGame->terrain().restartRound();
    // Must follow restartRound, which gives full points only while no turn is counted.
    vGame->vNbRound = vRecordRound;
    if (vGame->vInterface) vGame->vInterface->setRound(vGame->vNbRound);
    const auto& bodies = vGame->brobs();
    for (const auto& [index, at] : vPositions) {
        // The record's body id is used as an index into brobs, so it is checked first. With 7
        // bodies, 0 to 6 are placed and 7 is noted as a problem while the rest go on.
        if (index < 0 || index >= static_cast<int>(bodies.size())) {
            vProblems.push_back("a body state names no body (" + std::to_string(index) + ")");
            continue;
        }
        bodies[static_cast<size_t>(index)]->setPos(at.first, at.second);
        bodies[static_cast<size_t>(index)]->refresh();
    }
    parseOrders(vOrdersToParse);
    // The recorded turn is set up: its orders are asked at once (no kick-off, no new turn).
    askOrders();
}

void InstantReplay::parseOrders(const std::string& orders) {
    // Kept in a member because parseOrdersDo runs as a callback and takes no argument.
    // onTeamsReady passes this same member in, which makes this a harmless self-assignment.
    vOrdersToParse = orders;
    vGame->terrain().resetRoundSpecific([this] { parseOrdersDo(); }, true);
}

// Orders are sifted twice: read refuses items it cannot parse, then acceptsPiece refuses pieces
// that do not fit the bodies. A refusal is noted and skipped, so the remaining orders are still
// drawn.
void InstantReplay::parseOrdersDo() {
    const auto& bodies = vGame->brobs();
    match::OrderString::Parsed parsed = match::OrderString::read(vOrdersToParse);
    for (const std::string& refused : parsed.refused) vProblems.push_back("order item refused: " + refused);
    for (const auto& piece : parsed.pieces) {
        std::string why;
        if (!match::OrderString::acceptsPiece(piece, bodies, &why)) {
            vProblems.push_back("order refused: " + why);
            continue;
        }
        // Indexing by piece.id relies on acceptsPiece having passed just above.
        match::VRN_Brob& b = *bodies[static_cast<size_t>(piece.id)];
        // The order is an offset from the body: for one at (100, 50), an order of (3, 4) has
        // length 5 and its arrow ends at (103, 54). An order of (0, 0) draws no arrow.
        if (std::sqrt(piece.x * piece.x + piece.y * piece.y) > 0)
            vGame->showArrow(b, match::DPoint{b.vPos.x + piece.x, b.vPos.y + piece.y}, true);
    }
    // Called last, so one notice gathers the problems from reading the record, placing the bodies
    // and parsing the orders.
    showProblems();
}

void InstantReplay::showProblems() {
    if (vProblems.empty()) return;
    std::string text = "This replay record is malformed:";
    for (const std::string& p : vProblems) {
        Global::addLogTrace("InstantReplay: " + p);
        // The log gets the whole line, the screen its first 120 characters. The cut comes before
        // the escaping, so it cannot split an HTML entity.
        text += "<br>" + Global::escapeHtml(p.substr(0, 120));
    }
    text += vRecordRead ? "<br>The rest of the turn is set up as recorded."
                        : "<br>The offline demo's teams stand at the kick-off instead.";
    // Emptied so that a later parseOrders reports only its own problems.
    vProblems.clear();
    screenkit::notice(this, text, nullptr);
}

void InstantReplay::onGoal(int result) {
    // Any result other than 1 or 2 is announced as a tie. There are no particles here, and play
    // resumes only from the notice's callback.
    const char* key = result == 1 ? "MsgGameScoreWon" : result == 2 ? "MsgGameScoreLost" : "MsgGameScoreTie";
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::notice(this, screenkit::text(key), [weak] {
        if (auto self = std::dynamic_pointer_cast<InstantReplay>(weak.lock())) self->vDriver->afterGoal();
    });
}

void InstantReplay::quitDemo() {
    vGame->destroy();
    goMainMenu();
}
