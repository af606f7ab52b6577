#include "screens/match/Tutorial.h"

#include <cmath>

#include "app/ButtonGrafBitmap.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Lang.h"
#include "app/Main.h"
#include "app/Store.h"
#include "display/bitmapClip.h"
#include "match/Foot2Graf.h"
#include "match/VRN_Challenge.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Main.h"
#include "match/core/VRN_Bot.h"
#include "match/core/VRN_Team.h"
#include "online/Login.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/host/Host.h"
#include "runtime/text/TextField.h"
#include "runtime/tween/Tween.h"
#include "screens/ScreenKit.h"
#include "screens/match/MatchKit.h"

const char* const Tutorial::TEAM_PLAYER =
    R"({"shirt":"SA_001",)"
    R"("player1":{"code":"PA_001","name":"Roberto","category":"A","force":0,"speed":0,"vitality":0},)"
    R"("player2":{"code":"PA_003","name":"Carlo","category":"A","force":0,"speed":0,"vitality":0},)"
    R"("player3":{"code":"PA_002","name":"Sergio","category":"A","force":0,"speed":0,"vitality":0}})";
const char* const Tutorial::TEAM_OPPONENT =
    R"({"shirt":"SA_004",)"
    R"("player1":{"code":"PA_005","name":"Paulo","category":"A","force":0,"speed":0,"vitality":0},)"
    R"("player2":{"code":"PA_003","name":"Antonio","category":"A","force":0,"speed":0,"vitality":0},)"
    R"("player3":{"code":"PA_006","name":"Alberto","category":"A","force":0,"speed":0,"vitality":0}})";

namespace {

void stats(const std::string& category, const std::string& action, const std::string& label, int value) {
    screenkit::event(category, action, label, value);
}

void setBold(rt::DisplayObject* field, const std::string& text) {
    auto* tf = dynamic_cast<rt::TextField*>(field);
    if (!tf) return;
    tf->setHtmlText("<B>" + text + "</B>");
    if (Global::vLang) Global::vLang->checkSans(*tf, true);
}

}  // namespace

Tutorial::Tutorial() = default;
Tutorial::~Tutorial() = default;

void Tutorial::later(double seconds, void (Tutorial::*then)()) {
    rt::Tween::delayedCall(seconds, this, [this, then] {
        if (!vEnded) (this->*then)();
    });
}

void Tutorial::box(const std::string& text, void (Tutorial::*then)()) {
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::notice(this, text, [weak, then] {
        auto self = std::dynamic_pointer_cast<Tutorial>(weak.lock());
        if (self && !self->vEnded && then) (self.get()->*then)();
    });
}

void Tutorial::init() {
    if (Global::vRoot) Global::vRoot->removeLoading();
    initGame();
    // The hidden skip: an invisible button in the lower-left corner; two taps end the lesson.
    auto skip = rt::make<ButtonTextBitmap>("Menu_TextButton", "Skip");
    auto button = addButton(
        *this, skip, rt::Point(60, 940), [this](rt::Event&) { onSkipTutorial(); }, 0.3);
    button->setName("btSkip");
    button->setAlpha(0);
}

void Tutorial::initGame() {
    vGame = matchscreens::newMatch(true);
    addChild(vGame);
    vDriver = std::make_unique<match::TurnDriver>(*vGame, *this, nullptr);
    Global::vPseudo = "Tutorial";
    vGame->activateDemoSolo(true);
    vGame->setCurTeam(1);
    vGame->init([this] { onGameReady(); });
}

void Tutorial::onGameReady() {
    vGame->addTeam(1, match::VRN_Team::fromDescription(1, TEAM_PLAYER));
    vGame->addTeam(2, match::VRN_Team::fromDescription(2, TEAM_OPPONENT));
    vGame->prepareTeams([this] { onTeamsReady(); });
}

void Tutorial::onTeamsReady() {
    vGame->showGameBG();
    vGame->showTeams(false);
    if (auto hud = vGame->vInterface) {
        hud->setChallengeMode();
        hud->hideCharInfoButton();
    }
    vGame->vNbRound = 0;
    vStep = loadStep();
    later(0.3, &Tutorial::nextStep);
}

int Tutorial::loadStep() {
    rt::Value v = store::value("tuto_step");
    if (v.isNullish()) return -1;
    double n = v.toNumber();
    return std::isnan(n) ? -1 : static_cast<int>(n);
}

void Tutorial::saveStep(int step) {
    if (step == -2) step = vStep;
    int recorded = step == 5 ? 4 : step;
    rt::Value stored = store::value("tuto_step");
    bool firstTime = stored.isNullish() || static_cast<int>(stored.toNumber()) != recorded - 1;
    if (firstTime) {
        int now = rt::getTimer();
        int seconds = static_cast<int>(std::lround((now - vFunnelTimer) / 1000.0));
        vFunnelTimer = now;
        stats("Funnel", "Tuto Step " + std::to_string(recorded), "Timer", seconds);
    }
    store::write("tuto_step", recorded - 1);
}

std::string Tutorial::getStepInvite(int step) const {
    std::string heading = screenkit::text("txtTutorial_Step");
    int shown = step <= 2 ? step : step - 1;
    auto at = heading.find('#');
    if (at != std::string::npos) heading.replace(at, 1, std::to_string(shown));
    return heading + "<br><br>" + screenkit::text("txtTutorial_" + std::to_string(step));
}

void Tutorial::nextStep() {
    if (vEnded) return;
    vStep += 1;
    saveStep();
    if (vStep <= 6) screenkit::pageView("Tutorial " + std::to_string(vStep));
    if (vStep == 0) vFunnelTimer = rt::getTimer();
    vGame->setOrderHandler(nullptr);
    switch (vStep) {
        case 0: {
            auto panel = rt::ArtLibrary::createAs<rt::DisplayObjectContainer>("WelcomeScreen");
            if (!panel) {
                later(0.5, &Tutorial::nextStep);
                return;
            }
            setBold(panel->getChildByName("txtWelcome").get(), screenkit::text("txtTutorial_0"));
            if (auto go = rt::ArtLibrary::createAs<rt::DisplayObjectContainer>("Button_Go")) {
                if (auto mcGo = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(go->getChildByName("mcGo")))
                    setBold(mcGo->getChildByName("txLabel").get(), screenkit::text("txtButtonGo"));
                if (auto marker = panel->getChildByName("mcGo")) {
                    go->setX(marker->x());
                    go->setY(marker->y());
                    marker->setVisible(false);
                }
                panel->addChild(go);
            }
            auto graf = rt::make<ButtonGrafBitmap>(panel);
            auto button = addButton(
                *this, graf, rt::Point(Global::vSize.x / 2, Global::vSize.y / 2),
                [this](rt::Event&) { afterWelcome(); }, 1);
            button->setName("btWelcome");
            vWelcome = button;
            break;
        }
        case 1:
            vGame->initChallenge();
            vGame->vChallenge->setChallengeBrob(1, 1, 0, -100);
            vGame->vChallenge->setChallengeBrob(3, 0, 0, -250);
            vButtonLaunchDone = false;
            vGame->setOrderHandler([this] { onSingleOrder(); });
            box(getStepInvite(1), &Tutorial::launchChallenge);
            stats("Tuto", "Step_1", "Start", 0);
            break;
        case 2:
            nextStep();
            break;
        case 3: {
            box(getStepInvite(3), &Tutorial::showHandHelp);
            vGame->initChallenge();
            vGame->vChallenge->setChallengeBrob(1, 1, -150, -150);
            vGame->vChallenge->setChallengeBrob(1, 2, 120, 200);
            vGame->vChallenge->setChallengeBrob(2, 1, -80, -290);
            vGame->vChallenge->setChallengeBrob(2, 2, 20, 310);
            vGame->vChallenge->setChallengeBrob(3, 0, 0, 0);
            Global::vAiming = false;
            if (auto a = vGame->getBrob(1, 1)) showHelpArrow(rt::Point(a->vPos.x, a->vPos.y), rt::Point(30, -60));
            if (auto b = vGame->getBrob(1, 2)) showHelpArrow(rt::Point(b->vPos.x, b->vPos.y), rt::Point(-45, 40));
            vGame->deactivateBall();
            vGame->startChallenge([this](int r) { onChallengeResult(r); });
            stats("Tuto", "Step_3", "Start", 0);
            break;
        }
        case 4:
            Global::vHitPoints = false;
            vGame->setHitPoints(false);
            vGame->field().initDimensions();
            box(getStepInvite(4), &Tutorial::nextStep);
            vGame->stopChallenge();
            vGame->reactivateBall();
            restartRound(false);
            stats("Tuto", "Step_4", "Start", 0);
            break;
        case 5: {
            prepareBot(1);
            std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
            screenkit::notice(this, screenkit::text("txtTutorial_4b"), [weak] {
                auto self = std::dynamic_pointer_cast<Tutorial>(weak.lock());
                if (self && !self->vEnded) self->restartRound(true);
            });
            break;
        }
        case 6:
            box(screenkit::text("txtTutorial_End"), &Tutorial::endTutorial);
            stats("Tuto", "Step_End", "Start", 0);
            break;
        default:
            break;
    }
}

void Tutorial::afterWelcome() {
    if (!vWelcome) return;
    auto welcome = vWelcome;
    rt::Tween::to(welcome.get(), 0.3,
                  rt::TweenVars().set("alpha", 0).ownedBy(this).withOnComplete([this] { afterWelcomeDone(); }));
}

void Tutorial::afterWelcomeDone() {
    if (vWelcome && vWelcome->parent()) vWelcome->parent()->removeChild(vWelcome.get());
    vWelcome.reset();
    later(0.5, &Tutorial::nextStep);
}

void Tutorial::launchChallenge() {
    showHandHelp();
    vGame->startChallenge([this](int r) { onChallengeResult(r); });
}

void Tutorial::showHandHelp() {
    if (vStep != 1 || !vGame->vInterface) return;
    vGame->vInterface->handSlide(rt::Point(0, 150), rt::Point(0, 0), 1);
}

void Tutorial::showHelpArrow(rt::Point from, rt::Point vector) {
    if (!vGame->layerPlayers || !vGame->vChallenge) return;
    auto clip = rt::make<rt::Sprite>();
    vGame->layerPlayers->addChildAt(clip, 0);
    auto line = rt::make<torvik::bitmapClip>(vGame->image("arrow_line"), "stop", false);
    auto end = rt::make<torvik::bitmapClip>(vGame->image("arrow_end"), "stop", false);
    clip->addChild(line);
    clip->addChild(end);
    clip->setX(from.x);
    clip->setY(from.y);
    clip->setRotation(0);
    double length = std::sqrt(vector.x * vector.x + vector.y * vector.y);
    line->setWidth(length);
    end->setX(line->width() - 2);
    clip->setRotation(std::atan2(vector.y, vector.x) * 180 / M_PI);
    clip->setAlpha(0.5);
    vGame->vChallenge->vArrowHelp.push_back(clip);
    rt::Tween::from(clip.get(), 0.2, rt::TweenVars().set("alpha", 0).withDelay(0.5).ownedBy(this));
}

void Tutorial::onSingleOrder() {
    if (vButtonLaunchDone) return;
    vButtonLaunchDone = true;
    bumpButtonLaunch();
}

void Tutorial::bumpButtonLaunch() {
    if (vStep != 1 || vEnded) return;
    if (vGame->vInterface) vGame->vInterface->bumpButtonLaunch();
    later(1.2, &Tutorial::bumpButtonLaunch);
}

void Tutorial::onChallengeResult(int result) {
    if (result == 1 && vStep >= 1 && vStep <= 3) onSuccessStep();
    else onFailStep();
}

void Tutorial::onSuccessStep() {
    stats("Tuto", "Step_" + std::to_string(vStep), "Success", 0);
    later(0.5, &Tutorial::showSuccessMsg);
}

void Tutorial::showSuccessMsg() {
    matchscreens::goalBurst(*this, *vGame, true);
    later(2, &Tutorial::nextStep);
}

void Tutorial::onFailStep() {
    stats("Tuto", "Step_" + std::to_string(vStep), "Fail", 0);
    matchscreens::failBurst(*this, *vGame);
    later(0.5, &Tutorial::showFailMsg);
}

void Tutorial::showFailMsg() {
    vStep -= 1;
    later(2, &Tutorial::nextStep);
}

void Tutorial::prepareBot(int level) {
    vBot = std::make_shared<match::VRN_Bot>(level);
    vBot->vFirstShootCoef = std::max(0.3, 0.7 - 0.1 * vBotRetry);
    vBotRetry += 1;
    vDriver->setSource(match::BotOrders::of(vBot, *vGame));
    vGame->activateDemoSolo(false);
    if (auto hud = vGame->vInterface) {
        hud->initInfos();
        hud->hideCharInfoButton();
    }
    vGame->activateBrobs();
    vGame->initPseudos("", "");
    if (auto hud = vGame->vInterface) hud->hideTimer();
}

bool Tutorial::beforeTurn() {
    if (vStep == 5 && vGame->vNbRound >= 10) {
        nextStep();
        stats("Funnel", "Tuto Bot Aborted", "null", 0);
        return false;
    }
    return true;
}

void Tutorial::onGoal(int result) {
    if (result == vGame->vCurTeam) {
        matchscreens::goalBurst(*this, *vGame, true);
        later(0.5, &Tutorial::afterGoal);
    } else if (result == 3 - vGame->vCurTeam) {
        later(0.5, &Tutorial::afterGoal);
    } else {
        box(screenkit::text("MsgGameScoreTie"), &Tutorial::afterGoal);
    }
}

void Tutorial::afterGoal() {
    auto hud = vGame->vInterface;
    if (hud && hud->vScore1 == 1) {
        stats("Tuto", "Step_" + std::to_string(vStep), "Success", 0);
        nextStep();
    } else if (hud && hud->vScore2 == 1) {
        vStep -= 1;
        onFailStep();
    } else {
        restartRound(true);
    }
}

void Tutorial::onSkipTutorial() {
    int now = rt::getTimer();
    if (now - vLastSkipAction < 200) endTutorial();
    else vLastSkipAction = now;
}

void Tutorial::endTutorial() {
    if (vEnded) return;
    saveStep();
    vEnded = true;
    ::Login::onTutorialDone();
    if (Global::vRoot) Global::vRoot->initServerLoading();
}
