#pragma once
// The match controller: the spine of one match on the screen. A match screen creates it,
// adds it to its display list and drives it through set-up (init, addTeam, prepareTeams,
// showTeams); the screen's TurnDriver then plays the turn loop on it (restartRound, nextRound
// -> askOrders -> sendOrders -> startResolution -> afterResolution). It is the core's MatchContext (the computation
// reads the field it owns, the rules it holds and reports contacts to it) with the display around it: the seven layers,
// the match images, the drawing field, the arrows, the HUD, the touch controls, the playback
// and the notice panel.
//
// Everything the controller starts (delayed calls, queues, playback, controls, HUD) is owned
// by it and ends with destroy or stopRunning; destroy may run more than once (it also runs
// when the controller leaves the stage).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/MatchLink.h"
#include "match/TurnDriver.h"
#include "match/core/MatchContext.h"
#include "match/core/VRN_Rules.h"
#include "match/perso/PersoGame.h"
#include "runtime/display/Sprite.h"
#include "runtime/events/EventDispatcher.h"

namespace torvik {
class mcToBitmapMk2;
class mcToBitmapQueue;
}  // namespace torvik

namespace match {

class Foot2Graf;
class ArrowGraf;
class InfoBox;
class VRN_Action;
class VRN_Challenge;
class VRN_Interface;
class VRN_Resolution;

class VRN_Main : public rt::Sprite, public MatchContext, public PersoGame, public MatchLink, public TurnTable {
public:
    using ImageTable = std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>;

    bool vRunning = true;
    bool isStarted = false;
    // The match is played over the backend (the online match screen sets it): the HUD's
    // boosters and quick chat go to the session. Local matches keep them on the device.
    bool vOnline = false;
    int vNbGoal = 0;
    std::function<void()> vCallbackInit;
    std::shared_ptr<VRN_Interface> vInterface;
    std::shared_ptr<rt::Sprite> layerBG, layerInfos, layerSocle, layerArrow, layerPlayers, layerFG, layerInterface;
    ImageTable vImages;
    std::shared_ptr<InfoBox> vInfoBox;
    std::shared_ptr<VRN_Action> vAction;
    std::function<void(const std::string&)> vCallbackOrders;
    std::function<void()> vHandlerOrder;
    std::shared_ptr<VRN_Resolution> vResolution;
    std::function<void(int)> vCallbackResolution;
    std::shared_ptr<VRN_Challenge> vChallenge;
    // The arrows of the bodies, by vId (drawn on demand).
    std::vector<std::shared_ptr<ArrowGraf>> vArrows;

    // A match on `rules` (the game's: those the session received at sign-in, else the
    // defaults) with hit points on or off. Both are the match's own from now on: the screen
    // that made it may change them (an online match's settings, the tutorial's step without
    // hit points), nothing else does.
    explicit VRN_Main(const VRN_Rules& rules = {}, bool withHitPoints = true);
    ~VRN_Main() override;
    std::string className() const override { return "VRN_Main"; }

    // The drawing field (the field the computation reads).
    Foot2Graf& field();

    void destroy();
    void init(std::function<void()> callback);
    void activateDemoSolo(bool flag = true) { vDemoSolo = flag; }
    void showGameBG();
    void onGameStart();
    void showTeams(bool active = true);
    void deactivateBrobs();
    void activateBrobs();
    void restartRound(std::function<void()> callback, bool flag = true) override;
    void resetRound(std::function<void()> callback, bool flag = true);
    // The turn callback gets 0 when the turn may start, or the winner when sudden death
    // decides (1 the local player leads, 2 the opponent).
    void nextRound(std::function<void(int)> callback) override;
    void setCurTeam(int side);
    void initGraf(std::function<void()> callback);
    void prepareTeams(std::function<void()> callback);
    void showInfoBox(const std::string& text);
    void removeInfoBox();
    void initPseudos(const std::string& name1, const std::string& name2);
    void setOrderHandler(std::function<void()> handler) { vHandlerOrder = std::move(handler); }
    void askOrders(std::function<void(const std::string&)> callback) override;
    void sendOrders();
    // The local side's order string as it would go now (seconds left from the HUD's clock).
    std::string buildOrders() const;
    void startResolution(const std::string& orders, std::function<void(int)> callback) override;
    // TurnTable: the turn and goal counts, sudden death and the HUD's scores.
    int turnCount() const override { return vNbRound; }
    int goalCount() const override { return vNbGoal; }
    void countGoal() override { vNbGoal += 1; }
    bool suddenDeathInPlay() const override { return vSuddenDeath && vSuddenDeathEffective && vSuddenDeathBothTeam; }
    bool scoresLevel() const override;
    void endSuddenDeath() override;
    bool isRunning() const { return vResolution != nullptr; }
    void afterResolution(int result);
    void stopRunning();
    void initChallenge();
    void startChallenge(std::function<void(int)> callback);
    void stopChallenge();
    bool isChallenge() const { return vChallenge != nullptr; }
    void deactivateBall();
    void reactivateBall();
    void onTimebankDeactivate() override;
    void onTimebankReactivate() override;
    bool hasTouchControls() const override { return vAction != nullptr; }

    // The arrow of a body (made on first use).
    ArrowGraf& arrowOf(const VRN_Brob& b);
    // How a piece's order is drawn: the arrow towards a drag point (the order is set from it),
    // the arrow of an order already known, and the end of a drag.
    void showArrow(VRN_Brob& b, const DPoint& target, bool highlight = true);
    void previewArrow(VRN_Brob& b, const DPoint& order);
    void hideArrow(const VRN_Brob& b);
    void onEndArrow(VRN_Brob& b);
    // The graphic of a body as the piece-graphics class (null when none).
    class VRN_Perso* persoOf(const VRN_Brob& b) const;

    // The image of that name: the match's, else the game's shared images; null when neither.
    std::shared_ptr<torvik::mcToBitmapMk2> image(const std::string& name) const;

    // MatchContext
    void onError(std::string_view text, bool fatal = false) override;
    void showImpact(double x, double y, int num) override;
    void delayedCall(double seconds, std::function<void()> fn) override;

    // PersoGame
    bool persoReverse() const override { return isReverse; }
    std::shared_ptr<torvik::mcToBitmapMk2> persoImage(const std::string& pName) const override { return image(pName); }
    rt::DisplayObjectContainer* persoLayer() const override { return layerPlayers.get(); }
    void persoSound(const std::string& pName) override;

private:
    void initLayers();
    std::shared_ptr<rt::Sprite> newLayer(bool scaled = true);
    void adjustLayer169e(rt::Sprite& layer);
    void releaseImages();
    void destroyAction();
    void onRemovedFromStage(rt::Event&);
    // Adds a converter of a new clip of the art symbol to the queue (null when the art lacks
    // it: traced and skipped).
    std::shared_ptr<torvik::mcToBitmapMk2> rasterize(torvik::mcToBitmapQueue& queue, const std::string& name,
                                                     std::shared_ptr<rt::DisplayObject> clip, double resolution,
                                                     bool puppet = false, const std::string& frames = "");
    std::shared_ptr<rt::DisplayObject> symbol(const std::string& className) const;

    bool vDestroyed = false;
    std::shared_ptr<torvik::mcToBitmapQueue> vQueueGraf;
    std::shared_ptr<torvik::mcToBitmapQueue> vQueueTeams;
    rt::ListenerId vRemovedListener = 0;
};

}  // namespace match
