/*
 * Runs the drawing side of a match: it stacks the layers, turns art into bitmaps, builds the HUD
 * and drives the turns, while MatchContext keeps teams, goals and rounds. init comes first,
 * because it empties the image table that prepareTeams then adds to; both report through a
 * callback once their conversion queue is done, and showTeams follows. A turn runs from askOrders
 * through sendOrders to startResolution and afterResolution, with stored callbacks handing each
 * result to the controller. vRunning gates these turn steps, so a late call after stopRunning does
 * nothing. destroy is final, and vDestroyed stops the queue callbacks and new delayed calls from
 * acting on a finished match.
 */
#include "match/VRN_Main.h"

#include <cmath>
#include <numbers>

#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Main.h"
#include "app/OnlineLink.h"
#include "app/SoundList.h"
#include "display/bitmapClip.h"
#include "display/mcToBitmapMk2.h"
#include "display/mcToBitmapQueue.h"
#include "match/ArrowGraf.h"
#include "match/Foot2Graf.h"
#include "match/InfoBox.h"
#include "match/MatchOnline.h"
#include "match/VRN_Action.h"
#include "match/VRN_Challenge.h"
#include "match/VRN_Interface.h"
#include "match/VRN_Resolution.h"
#include "match/core/IntText.h"
#include "match/core/VRN_Team.h"
#include "match/perso/VRN_Perso.h"
#include "match/perso/VRN_Perso_Puppet.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/text/TextField.h"
#include "runtime/tween/Tween.h"
#include "runtime/value/Numbers.h"

namespace match {

namespace {

// The match frame rates: aiming needs little, the playback moves every frame.
constexpr double FPS_ORDERS = 30;
constexpr double FPS_PLAYBACK = 60;

// Lets prepareTeams test a label before jumping to it, so an unknown booster type is traced
// instead of reaching gotoAndStop. An empty label counts as absent.
bool hasLabel(const rt::MovieClip& clip, const std::string& label) {
    if (label.empty()) return false;
    for (const auto& l : clip.currentLabels())
        if (l.name == label) return true;
    return false;
}

}  // namespace

VRN_Main::VRN_Main(const VRN_Rules& rules, bool withHitPoints)
    : MatchContext([this](MatchContext&) -> std::unique_ptr<TerrainXXX> { return std::make_unique<Foot2Graf>(this); }) {
    Global::vGame = this;
    Global::vGameLink = [](VRN_Main& game) -> MatchLink* { return &game; };
    setRules(rules);
    // This override comes after setRules so that the rules passed in do not replace it. newLayer
    // and the rasterizing steps read the zoom later, so it must be settled before init.
    if (Global::v169e) vRules.vZoomCoef = 1.25;
    setHitPoints(withHitPoints);
    // The globals hold addresses inside this object, not copies: readers see later changes to
    // vRules, and the pointers must not outlive the match. The destructor clears them.
    Global::vMatchZoomCoef = &vRules.vZoomCoef;
    Global::vMatchDelta169 = &vRules.vDelta169;
    isReverse = false;
    Global::vAiming = false;
    vRemovedListener = addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &VRN_Main::onRemovedFromStage);
}

VRN_Main::~VRN_Main() {
    destroy();
    // Each global is cleared only while it still points here. A newer match may have registered
    // itself before this one is released, and its registration must survive.
    if (Global::vGame == this) Global::vGame = nullptr;
    if (Global::vMatchZoomCoef == &vRules.vZoomCoef) Global::vMatchZoomCoef = nullptr;
    if (Global::vMatchDelta169 == &vRules.vDelta169) Global::vMatchDelta169 = nullptr;
}

// The cast is valid because the factory given to MatchContext in the constructor makes a
// Foot2Graf. A different terrain type there would break every use of field().
Foot2Graf& VRN_Main::field() { return static_cast<Foot2Graf&>(terrain()); }

// Leaving the stage ends the match for good: once destroy has run, adding the object to the stage
// again does not revive it, and init returns at once.
void VRN_Main::onRemovedFromStage(rt::Event&) { destroy(); }

// --- set-up ----------------------------------------------------------------------------

void VRN_Main::init(std::function<void()> callback) {
    if (vDestroyed) return;
    // Puts the origin at the centre of the screen, as the HUD's coordinates expect: a width of 960
    // gives x = 480.
    setX(Global::vSize.x * 0.5);
    setY(Global::vSize.y * 0.5);
    initLayers();
    // A repeated init replaces the HUD but keeps the layers. The old HUD is cleared and taken off
    // its parent first, so two never show together.
    if (vInterface) {
        vInterface->removeAll();
        if (vInterface->parent()) vInterface->parent()->removeChild(vInterface.get());
    }
    vInterface = rt::make<VRN_Interface>(this);
    layerInterface->addChild(vInterface);
    initGraf(std::move(callback));
}

void VRN_Main::initLayers() {
    // layerBG stands for the whole set, so the layers are built once. The order of the calls below
    // is the drawing order, since each addChild goes on top: the background is lowest and the HUD
    // highest.
    if (layerBG) return;
    layerBG = newLayer();
    layerInfos = newLayer();
    layerSocle = newLayer();
    layerArrow = newLayer();
    layerPlayers = newLayer();
    layerFG = newLayer();
    // The HUD layer takes neither the field zoom nor the sideways shift, because its coordinates
    // are already design units centred on the screen.
    layerInterface = newLayer(false);
}

std::shared_ptr<rt::Sprite> VRN_Main::newLayer(bool scaled) {
    auto layer = rt::make<rt::Sprite>();
    if (scaled) {
        layer->setScaleX(vRules.vZoomCoef);
        layer->setScaleY(vRules.vZoomCoef);
        adjustLayer169e(*layer);
    }
    addChild(layer);
    return layer;
}

void VRN_Main::adjustLayer169e(rt::Sprite& layer) {
    if (Global::v169e) layer.setX(layer.x() + vRules.vDelta169);
}

// Missing art is traced and returned as null. rasterize accepts that null and skips the image, so
// one absent symbol does not stop the set-up.
std::shared_ptr<rt::DisplayObject> VRN_Main::symbol(const std::string& className) const {
    auto clip = rt::ArtLibrary::create(className);
    if (!clip) Global::myTrace("VRN_Main missing art " + className);
    return clip;
}

std::shared_ptr<torvik::mcToBitmapMk2> VRN_Main::rasterize(torvik::mcToBitmapQueue& queue, const std::string& name,
                                                           std::shared_ptr<rt::DisplayObject> clip, double resolution,
                                                           bool puppet, const std::string& frames) {
    if (!clip) return nullptr;
    // A name owns one converter at a time, so the bitmaps of an earlier one are destroyed before
    // it is replaced. A null clip has already returned above and leaves the earlier entry
    // untouched.
    auto it = vImages.find(name);
    if (it != vImages.end() && it->second) it->second->destroyAll();
    // An empty frames string becomes the number 0, while a given range stays text, such as "1" for
    // the hit particle.
    rt::Value range = frames.empty() ? rt::Value(0) : rt::Value(frames);
    auto converter = rt::make<torvik::mcToBitmapMk2>(clip, range, resolution, true, std::nullopt, 0,
                                                     queue.shared_from_this(), 0, puppet, "best");
    vImages[name] = converter;
    return converter;
}

void VRN_Main::initGraf(std::function<void()> callback) {
    releaseImages();
    vQueueGraf = std::make_shared<torvik::mcToBitmapQueue>();
    auto& q = *vQueueGraf;
    // Art that follows the field zoom is rasterized at Z * R and the rest at R, so that enlarging
    // does not blur it. With a zoom of 1.25 and a resolution of 2, that is 2.5 against 2.
    double Z = vRules.vZoomCoef;
    double R = Global::vResolution;
    rasterize(q, "arrow_line", symbol("ArrowGrafLine"), Z * R);
    rasterize(q, "arrow_end", symbol("ArrowGrafEnd"), Z * R);
    if (hitPoints()) rasterize(q, "particle_hit", symbol("HitPointGraf"), R, false, "1");
    rasterize(q, "turncount_graf", symbol("TurnCountGraf"), Z * R);
    rasterize(q, "turncount_bar", symbol("TurnCountBar"), Z * R);
    rasterize(q, "button_launch", symbol("ButtonLaunch"), Z * R);
    rasterize(q, "button_gauge", symbol("GaugeButton"), Z * R, true);
    rasterize(q, "button_info", symbol("MenuButton_Info"), R);
    rasterize(q, "button_chat", symbol("ChatMessageButton"), R);
    rasterize(q, "button_quit", symbol("MenuButton_Quit"), R);
    field().rasterizeTerrainGraf(q);
    vCallbackInit = std::move(callback);
    // The conversion holds only a weak reference, so a pending queue does not keep a dropped match
    // alive. If the match is gone or destroyed by then, the caller's callback is not run.
    std::weak_ptr<VRN_Main> self = std::static_pointer_cast<VRN_Main>(shared());
    q.startConversion([self] {
        auto game = self.lock();
        if (!game || game->vDestroyed) return;
        game->vQueueGraf.reset();
        // The callback is moved into a local before it runs, so it may call init again, which
        // assigns vCallbackInit, without replacing the function being executed.
        if (auto cb = std::move(game->vCallbackInit)) cb();
    });
}

void VRN_Main::releaseImages() {
    // destroyAll is called explicitly because others may still share a converter; clearing the map
    // alone would only drop this object's reference.
    for (auto& [name, image] : vImages)
        if (image) image->destroyAll();
    vImages.clear();
}

std::shared_ptr<torvik::mcToBitmapMk2> VRN_Main::image(const std::string& name) const {
    // The match's own images win over the shared table when both hold a name. The result is null
    // when neither does, so callers must test it.
    auto it = vImages.find(name);
    if (it != vImages.end()) return it->second;
    if (Global::vImages) {
        auto g = Global::vImages->find(name);
        if (g != Global::vImages->end()) return g->second;
    }
    return nullptr;
}

void VRN_Main::showGameBG() { field().initBG(); }

void VRN_Main::onGameStart() {
    // A second call returns here, so the start sound plays once per match.
    if (isStarted) return;
    if (Global::vSound) Global::vSound->onGameStart();
    isStarted = true;
}

void VRN_Main::prepareTeams(std::function<void()> callback) {
    MatchContext::prepareTeams();
    // The loops below index two teams directly, so any other count is reported as an error. The
    // callback still runs, which keeps the caller's sequence from waiting forever.
    if (vTeams.size() != 2) {
        onError("VRN_Main.rasterizeTeams vTeams.length=" + intToText(static_cast<int64_t>(vTeams.size())));
        if (callback) callback();
        return;
    }
    vQueueTeams = std::make_shared<torvik::mcToBitmapQueue>();
    auto& q = *vQueueTeams;
    double Z = vRules.vZoomCoef;
    double R = Global::vResolution;
    for (int t = 1; t <= 2; ++t) {
        for (int p = 1; p <= 3; ++p) {
            BrobPtr b = getBrob(t, p);
            auto holder = rt::make<rt::MovieClip>();
            if (auto disc = std::dynamic_pointer_cast<rt::MovieClip>(symbol("GrafBrobSimple"))) {
                disc->gotoAndStop(t);
                // Only the disc is scaled by the piece's mass, so a coefficient of 1.2 draws it 20
                // percent larger while the number badge keeps its size. A missing piece is drawn
                // at scale 1.
                double coef = b ? b->vCoefMass : 1;
                disc->setScaleX(coef);
                disc->setScaleY(coef);
                holder->addChild(disc);
            }
            if (auto badge = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(symbol("GrafBrobPosition"))) {
                if (auto txt = std::dynamic_pointer_cast<rt::TextField>(badge->getChildByName("txtPosition")))
                    txt->setText(intToText(p));
                else Global::myTrace("VRN_Main.prepareTeams GrafBrobPosition without txtPosition");
                holder->addChild(badge);
            }
            rasterize(q, "brob_team" + intToText(t) + "_pos" + intToText(p), holder, Z * R);
        }
        const auto& boosters = vTeams[static_cast<size_t>(t - 1)]->vBoosters;
        for (size_t j = 0; j < boosters.size(); ++j) {
            auto holder = rt::make<rt::MovieClip>();
            if (auto pic = std::dynamic_pointer_cast<rt::MovieClip>(symbol("BoosterButton"))) {
                // The side that is not vCurTeam gets the "_Flat" label of its booster. The choice
                // is fixed in the bitmap, so setCurTeam must be called before the teams are
                // prepared.
                std::string label = t == vCurTeam ? boosters[j].type : boosters[j].type + "_Flat";
                if (hasLabel(*pic, label)) pic->gotoAndStop(label);
                else Global::myTrace("VRN_Main.prepareTeams unknown booster " + boosters[j].type);
                holder->addChild(pic);
            }
            // The booster names count teams from 0 while the piece names count from 1: the second
            // team's first booster is "booster_1_0", but its first piece is "brob_team2_pos1".
            // Code that asks for these images must use the same numbering.
            rasterize(q, "booster_" + intToText(t - 1) + "_" + intToText(static_cast<int64_t>(j)), holder, R);
        }
        rasterize(q, "booster_closed", symbol("BoosterButtonClosed"), R);
        rasterize(q, "booster_confirm", symbol("BoosterButtonConfirm"), R);
    }
    std::weak_ptr<VRN_Main> self = std::static_pointer_cast<VRN_Main>(shared());
    q.startConversion([self, callback = std::move(callback)] {
        auto game = self.lock();
        if (!game || game->vDestroyed) return;
        game->vQueueTeams.reset();
        if (callback) callback();
    });
}

void VRN_Main::showTeams(bool active) {
    if (vInterface) vInterface->initInfos();
    field().initBrobsGraf();
    // Hiding works through each piece's graphic, so it follows initBrobsGraf. The pieces then stay
    // killed and invisible until activateBrobs.
    if (!active) deactivateBrobs();
    vNbRound = 0;
    vNbGoal = 0;
    saveInstantReplay("");
}

void VRN_Main::deactivateBrobs() {
    for (const BrobPtr& b : brobs()) {
        b->isKilled = true;
        if (auto* g = persoOf(*b)) g->setVisible(false);
    }
}

void VRN_Main::activateBrobs() {
    // Clears isKilled on every piece, including one put out in play, so no trace remains of which
    // pieces were out before the call.
    for (const BrobPtr& b : brobs()) {
        b->isKilled = false;
        if (auto* g = persoOf(*b)) g->setVisible(true);
    }
}

void VRN_Main::setCurTeam(int side) { MatchContext::setCurTeam(side); }

void VRN_Main::initPseudos(const std::string& name1, const std::string& name2) {
    if (vInterface) vInterface->setPseudos(name1, name2, isReverse);
}

void VRN_Main::showInfoBox(const std::string& text) {
    // The previous box is removed first, so at most one is shown.
    removeInfoBox();
    vInfoBox = std::make_shared<InfoBox>(this, text);
}

void VRN_Main::removeInfoBox() {
    if (vInfoBox) vInfoBox->remove();
    vInfoBox.reset();
}

// --- turn loop ---------------------------------------------------------------------------

void VRN_Main::restartRound(std::function<void()> callback, bool) {
    if (!vRunning) return;
    terrain().restartRound();
    field().refreshZOrder();
    resetRound(std::move(callback), true);
}

void VRN_Main::resetRound(std::function<void()> callback, bool flag) {
    if (!vRunning) return;
    MatchContext::resetRound(std::move(callback), flag);
}

void VRN_Main::nextRound(std::function<void(int)> callback) {
    if (!vRunning) return;
    // The HUD shows the new turn (and may make sudden death effective) before the decision.
    if (vInterface) vInterface->setRound(vNbRound + 1);
    // The core keeps the goals; the HUD's scores are the same goals as the local player sees
    // them, so both agree on who leads.
    int decided = MatchContext::nextRound([callback] {
        if (callback) callback(0);
    });
    // A non-zero decision is passed on here at once. A 0 is not, because the lambda above reports
    // it when the core runs its callback; passing it here too would start the round twice.
    if (decided != 0 && callback) callback(decided);
}

void VRN_Main::askOrders(std::function<void(const std::string&)> callback) {
    if (!vRunning) return;
    vCallbackOrders = std::move(callback);
    openOrderPhase();
    // Controls left from an earlier phase go before new ones are made, so two sets never listen
    // for the same touches.
    destroyAction();
    vAction = std::make_shared<VRN_Action_Golf>(this);
    vAction->startListenOrder();
    if (vInterface) vInterface->startButtonLaunch([this] { sendOrders(); });
    field().showOutlines();
    if (auto* s = stage()) s->setFrameRate(FPS_ORDERS);
}

void VRN_Main::sendOrders() {
    if (!vRunning) return;
    if (vInterface) vInterface->removeButtonLaunch();
    field().hideOutlines();
    // With no action there is no open set of orders, so a second launch in the same phase stops
    // here and the orders are not sent twice.
    if (!vAction) return;
    // The orders are read before the controls go: the order phase is still open for them.
    std::string orders = buildOrders();
    destroyAction();
    closeOrderPhase();
    // The callback is copied before the call because it may lead to askOrders or stopRunning, both
    // of which assign vCallbackOrders while it is still executing.
    if (auto cb = vCallbackOrders) cb(orders);
}

std::string VRN_Main::buildOrders() const {
    int left = 0;
    // Sends the seconds left on the match clock with the orders: 240 in total with 200 played
    // gives 40, and 250 played gives -10, which becomes 0. Without a HUD the value is 0.
    if (vInterface) left = static_cast<int>(vInterface->vTimeTotal) - vInterface->getSecondsPlayed();
    if (left < 0) left = 0;
    return MatchContext::buildOrders(left);
}

void VRN_Main::startResolution(const std::string& orders, std::function<void(int)> callback) {
    if (!vRunning) return;
    saveInstantReplay(orders);
    vCallbackResolution = std::move(callback);
    // A playback still running is stopped before the new one is made, so two never move the pieces
    // at once.
    if (vResolution) vResolution->stopRunning();
    vResolution = rt::make<VRN_Resolution>(this, orders, [this](int r) { afterResolution(r); });
    field().hideOutlines();
    for (const BrobPtr& b : brobs())
        if (b->vPerso) b->vPerso->setHighlight(false);
    if (vInterface) vInterface->hideCharsInfos();
    if (auto* s = stage()) s->setFrameRate(FPS_PLAYBACK);
}

void VRN_Main::afterResolution(int result) {
    if (!vRunning) return;
    // Results 1 and 2 name the team that scored. The HUD score changes before afterTurn and the
    // callback, so a later scoresLevel already counts this goal.
    if ((result == 1 || result == 2) && vInterface) vInterface->addScore(result, isReverse);
    afterTurn(result);
    if (vResolution) vResolution->stopRunning();
    vResolution.reset();
    // Runs last because the callback may start another resolution, which the reset above would
    // otherwise throw away.
    if (auto cb = vCallbackResolution) cb(result);
}

// Compares the HUD's scores: 2 to 2 is level and 2 to 1 is not. A match without a HUD counts as
// level.
bool VRN_Main::scoresLevel() const { return !vInterface || vInterface->vScore1 == vInterface->vScore2; }

void VRN_Main::endSuddenDeath() {
    vSuddenDeathEffective = false;
    if (vInterface) vInterface->setTimerZero();
}

void VRN_Main::destroyAction() {
    if (!vAction) return;
    // The member is emptied before the action is destroyed, so a nested call finds nothing to do,
    // and the local reference keeps the object alive until its destroy returns.
    auto action = vAction;
    vAction.reset();
    action->destroy();
}

void VRN_Main::stopRunning() {
    // The end sound depends on vRunning, so only the change from running to stopped plays it;
    // destroy calls this method again without repeating it.
    if (vRunning && Global::vSound) Global::vSound->onGameEnd();
    vRunning = false;
    if (vAction) vAction->destroy();
    closeOrderPhase();
    if (vInterface) vInterface->stopTimer();
    if (vResolution) vResolution->stopRunning();
    vCallbackOrders = nullptr;
}

void VRN_Main::destroy() {
    if (vDestroyed) return;
    // Set before anything is released, so a nested call returns at once and delayedCall refuses
    // new work during the teardown.
    vDestroyed = true;
    stopRunning();
    // The owner must be built from the same Lifetime pointer as in delayedCall, or the pending
    // calls would not be found and could run on a destroyed match.
    rt::Tween::killDelayedCallsTo(rt::Owner(static_cast<const rt::Lifetime*>(this)));
    vQueueGraf.reset();
    vQueueTeams.reset();
    destroyAction();
    removeInfoBox();
    for (auto& a : vArrows)
        if (a) a->remove();
    vArrows.clear();
    field().destroy();
    if (vInterface) vInterface->destroy();
    if (vResolution) vResolution->stopRunning();
    vResolution.reset();
    vChallenge.reset();
    releaseImages();
    if (vRemovedListener) removeEventListener(vRemovedListener);
    vRemovedListener = 0;
}

// --- challenge ---------------------------------------------------------------------------

void VRN_Main::initChallenge() {
    vChallenge = std::make_shared<VRN_Challenge>(this);
    // Prepares a challenge with the pieces drawn but killed and hidden. startChallenge needs this
    // first: without a challenge object it does nothing and its callback never runs.
    vHasChallenge = true;
    field().initBrobsGraf();
    deactivateBrobs();
}

void VRN_Main::startChallenge(std::function<void(int)> callback) {
    if (vChallenge) vChallenge->startChallenge(std::move(callback));
}

void VRN_Main::stopChallenge() {
    vChallenge.reset();
    vHasChallenge = false;
}

void VRN_Main::deactivateBall() {
    // The ball is found as number 0 of team 3, beside teams 1 and 2 whose pieces count from 1. It
    // stays in the list of pieces, and only its collisions and its graphic are switched off.
    if (BrobPtr ball = getBrob(3, 0)) {
        ball->vCanCollide = false;
        if (auto* g = persoOf(*ball)) g->setVisible(false);
    }
}

void VRN_Main::reactivateBall() {
    if (BrobPtr ball = getBrob(3, 0)) {
        ball->vCanCollide = true;
        if (auto* g = persoOf(*ball)) g->setVisible(true);
    }
}

// --- time bank ---------------------------------------------------------------------------

namespace {

// The analytics value of a user id: the number that its leading decimal digits spell, kept as
// the platform's int() keeps it (0 when the id begins with none).
int userIdValue(std::string_view id) {
    // Summed as a double so that a long id cannot overflow an int inside the loop. "12ab7" stops
    // at the letter and gives 12, and "ab" gives 0.
    double v = 0;
    for (size_t i = 0; i < id.size() && id[i] >= '0' && id[i] <= '9'; ++i) v = v * 10 + (id[i] - '0');
    return rt::toInt(v);
}

}  // namespace

// Both time bank hooks read the same clock, rt::getTimer, so the core can measure the time away as
// the difference of the two values.
void VRN_Main::onTimebankDeactivate() { MatchContext::onTimebankDeactivate(rt::getTimer()); }

void VRN_Main::onTimebankReactivate() {
    if (!MatchContext::onTimebankReactivate(rt::getTimer(), vRunning)) return;
    // The bank ran out: the event goes to analytics, the player is told that the match is lost
    // (the shell holds its reconnection until then), and the match stops; the online layer
    // (above this one) closes its connection through its own link.
    Global::myTrace("VRN_Main.onTimebankReactivate bank used up");
    MatchOnline* online = MatchOnline::current();
    if (Global::vStats)
        Global::vStats->Stats_Event("TimeBank", "Timeout", "UserId", userIdValue(online ? online->userId() : ""));
    if (Global::vRoot) Global::vRoot->onTimeBankLost();
    // With a session link, the disconnection is left to end the match; without one, nothing else
    // would stop it, so it is stopped here.
    if (SessionLink* s = Global::serverLink()) s->forceDisconnect();
    else stopRunning();
}

// --- arrows (the drawing side of a piece's order) -----------------------------------------

ArrowGraf& VRN_Main::arrowOf(const VRN_Brob& b) {
    // Arrows are indexed by piece id and made at first use. Id 5 on an empty list grows it to six
    // slots with the first five null, which is why code that walks or reads vArrows tests each
    // entry.
    auto i = static_cast<size_t>(b.vId < 0 ? 0 : b.vId);
    if (vArrows.size() <= i) vArrows.resize(i + 1);
    if (!vArrows[i]) vArrows[i] = std::make_shared<ArrowGraf>(*this, b);
    return *vArrows[i];
}

// Gives null both when the piece has no graphic and when the graphic is not a VRN_Perso, so
// callers test the result.
VRN_Perso* VRN_Main::persoOf(const VRN_Brob& b) const { return dynamic_cast<VRN_Perso*>(b.vPerso.get()); }

void VRN_Main::showArrow(VRN_Brob& b, const DPoint& target, bool highlight) {
    VRN_Perso* graf = persoOf(b);
    if (!graf) {
        onError("VRN_Brob.showArrow vPerso=Null");
        return;
    }
    ArrowGraf& arrow = arrowOf(b);
    if (auto* layer = layerPlayers.get()) {
        // The arrow is raised first and the piece second, so both end above the other players and
        // the piece covers the start of its own arrow.
        if (layer->contains(arrow.vArrow.get())) layer->setChildIndex(arrow.vArrow.get(), layer->numChildren() - 1);
        if (layer->contains(graf)) layer->setChildIndex(graf, layer->numChildren() - 1);
    }
    double gx = graf->x();
    double gy = graf->y();
    arrow.vArrow->setX(gx);
    arrow.vArrow->setY(gy);
    arrow.vArrow->setRotation(0);
    double M = b.getArrowMax();
    double dist = std::sqrt((target.x - gx) * (target.x - gx) + (target.y - gy) * (target.y - gy));
    // The arrowhead stops at the piece's maximum reach: a target 130 away with a maximum of 100
    // gives 100, and the head sits at 98. A shorter distance loses its fraction.
    int len = static_cast<int>(std::min(dist, M));
    arrow.vArrowEnd->setX(len - 2);
    // The order itself is the core's: limited, rounded to hundredths, in field coordinates.
    b.aimAt(target);
    DPoint shown = b.vArrowOrder;
    // On a reversed view only the drawn copy is turned by half a circle: an order of (30, -40)
    // shows as (-30, 40), still 50 long. The stored order keeps field coordinates, which both
    // sides of the match share.
    if (isReverse) shown = DPoint{-shown.x, -shown.y};
    double length = shown.length();
    arrow.vArrowLine->setWidth(length);
    double angle = std::atan2(shown.y, shown.x) * 180 / std::numbers::pi;
    arrow.vArrow->setRotation(angle);
    arrow.showOutline();
    // An order of length 1 or less shows no arrow and leaves the piece facing as it was. A zero
    // order has an angle of 0, which would otherwise turn the piece for no reason.
    if (length > 1) {
        b.setOrientation(angle, 0);
        arrow.vArrow->setVisible(true);
    } else {
        arrow.vArrow->setVisible(false);
    }
    if (highlight) graf->setHighlight(true);
}

void VRN_Main::previewArrow(VRN_Brob& b, const DPoint& order) {
    DPoint target;
    // previewTarget fills target and tells whether there is anything to show. The result goes
    // through showArrow, so a preview also sets the piece's order, but without the highlight.
    if (b.previewTarget(order, target)) showArrow(b, target, false);
}

void VRN_Main::hideArrow(const VRN_Brob& b) {
    auto i = static_cast<size_t>(b.vId);
    // Unlike arrowOf, this does not create an arrow: a piece that was never aimed has nothing to
    // hide, and a negative id is ignored.
    if (b.vId >= 0 && i < vArrows.size() && vArrows[i]) vArrows[i]->hide();
}

void VRN_Main::onEndArrow(VRN_Brob& b) {
    if (Global::vSound) Global::vSound->onButton();
    if (b.vPerso) b.vPerso->setHighlight(false);
    // Aiming raised the arrow and its piece above the others. The arrow is lowered first, then the
    // field restores the usual order of the pieces.
    arrowOf(b).toBottom();
    field().refreshZOrder();
}

// --- context hooks -----------------------------------------------------------------------

void VRN_Main::onError(std::string_view text, bool fatal) { MatchContext::onError(text, fatal); }

void VRN_Main::delayedCall(double seconds, std::function<void()> fn) {
    if (vDestroyed || !fn) return;
    // The call is tied to this match's Lifetime, which lets destroy cancel it. After destroy,
    // requests are dropped silently.
    rt::Tween::delayedCall(seconds, rt::Owner(static_cast<const rt::Lifetime*>(this)), std::move(fn));
}

void VRN_Main::showImpact(double x, double y, int num) {
    rt::Point at(x, y);
    if (auto lines = Global::vImages ? image("particle_line_3") : nullptr)
        Global::startParticles(layerPlayers.get(), at, lines, 8, 0, 8, 30, 1, true, 1, 0, 0, 2, -2, 2, -2, 1.0,
                               "normal", true, false);
    // The hit image is optional, since initGraf makes it only for matches with hit points. Without
    // one, an impact shows at most the line particles.
    auto hit = image("particle_hit");
    if (!hit) return;
    // A num of 2 starts two hit images whose arguments differ only in one pair, -1 against 1, so
    // they mirror each other. Any other num starts a single one with that pair at 0.
    if (num == 2) {
        Global::startParticles(layerFG.get(), at, hit, 1, 0, 1, 60, 1, false, 2, 0, 0.1, -1, -1, -4, -4, 0.99, "normal",
                               false, false);
        Global::startParticles(layerFG.get(), at, hit, 1, 0, 1, 60, 1, false, 2, 0, 0.1, 1, 1, -4, -4, 0.99, "normal",
                               false, false);
    } else {
        Global::startParticles(layerFG.get(), at, hit, 1, 0, 1, 60, 1, false, 2, 0, 0.1, 0, 0, -4, -4, 0.99, "normal",
                               false, false);
    }
}

void VRN_Main::persoSound(const std::string& pName) {
    if (!Global::vSound) return;
    if (pName == "koSFX") Global::vSound->koSFX();
    else if (pName == "onPlayerFall") Global::vSound->onPlayerFall();
    else Global::myTrace("VRN_Main.persoSound unknown sound " + pName);
}

}  // namespace match
