#pragma once
// The match HUD: the score of both sides, the match clock (240 seconds; its end marks sudden
// death on the controller), the launch button of each order phase, the players' names, the
// sudden-death label, the information button, and the trap that keeps touches which begin on
// the HUD away from the aiming controls. Its extras: the quit button, the character labels,
// the challenge display, the boosters bar, the quick chat and the tutorial's hand hint.
//
// Coordinates are design units centred on the screen. Every listener, tween and delayed call
// the HUD starts is its own and ends with destroy; destroy may run more than once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"
#include "runtime/events/EventDispatcher.h"
#include "runtime/geom/Point.h"

namespace symbols {
class Foot2_Interface;
class ChatMessageWindow;
}  // namespace symbols

namespace rt {
class TextField;
}

namespace match {

class VRN_Main;
class VRN_ButtonLaunch;
class CharsInfo;

class VRN_Interface : public rt::MovieClip {
public:
    // A button the HUD built, with what its handler reads.
    struct Button {
        std::shared_ptr<rt::MovieClip> clip;
        int vTeam = 0;
        std::string vType;
        int vUsed = 0;
        int vNum = 0;
    };

    VRN_Main* vGame;
    std::function<void()> vLaunchCallback;
    std::shared_ptr<VRN_ButtonLaunch> vButtonLaunch;
    double vRoundTimeTotal = 15;
    std::shared_ptr<rt::MovieClip> vQuitButton;
    bool isChallenge = false;
    std::shared_ptr<symbols::Foot2_Interface> vInfos;
    // What shows the score panel on the info layer.
    std::shared_ptr<rt::DisplayObject> vInfosView;
    int vScore1 = 0;
    int vScore2 = 0;
    int vRound = 1;
    std::shared_ptr<rt::MovieClip> vCharInfoButton;
    std::shared_ptr<rt::Sprite> vTurnCount;
    int vTurnCountMax = 0;
    int vTime0 = 0;
    double vTimeTotal = 240;
    int vTimerBumpStart = 21;
    int vBoosterCur = 0;
    std::shared_ptr<rt::DisplayObject> vBoosterBG;
    std::shared_ptr<rt::MovieClip> vChatButton;
    rt::Point vChatButtonPos;
    std::shared_ptr<symbols::ChatMessageWindow> vChatBox;
    bool vChatBoxTransition = false;
    std::shared_ptr<CharsInfo> vCharsInfos;
    double vHandSlideSpeed = 500;
    std::vector<Button> vBoosterButtons;
    std::vector<std::shared_ptr<rt::DisplayObject>> vBubbles;

    explicit VRN_Interface(VRN_Main* game);
    ~VRN_Interface() override;
    std::string className() const override { return "VRN_Interface"; }

    void onTrapDown();
    void onTrapUp();
    std::shared_ptr<rt::MovieClip> addButton(rt::DisplayObjectContainer* container,
                                             std::shared_ptr<rt::DisplayObject> graphic, rt::Point position,
                                             std::function<void(rt::MovieClip&)> callback, double scale = 1);
    void startButtonLaunch(std::function<void()> callback);
    void autoLaunch();
    void bumpButtonLaunch();
    void removeButtonLaunch();
    void removeAll();
    void addQuit(std::function<void()> callback);
    void removeQuit();
    void setChallengeMode();
    void initInfos();
    void hideCharInfoButton();
    void setPseudos(const std::string& name1, const std::string& name2, bool reverse);
    void setRound(int round);
    void refreshScore();
    void addScore(int team, bool reverse);
    void initTurnCount(int count);
    void refreshTurnCount();
    void startTimer();
    void stopTimer();
    void hideTimer();
    int getSecondsPlayed() const;
    void onFrameTimer();
    void setTimerZero();
    void refreshTimer();

    void showBoosters();
    rt::Point getBoosterPos(int index, int team) const;
    void onBoosterAction(const Button& button);
    void askBoosterConfirm(int index);
    void onBoosterConfirmAnswer(bool yes);
    // The earlier confirmation, kept beside the question box: a transparent backdrop over the
    // HUD that cancels on a touch, and a pulsing tick at the booster's place that confirms.
    void askBoosterConfirmOld(int index);
    void onBoosterCancel();
    void onBoosterConfirm();
    // Marks the booster as used; an index no team has is traced and skipped.
    void showBoosterUsed(int team, int index);
    void afterConsume(bool ok);
    void showChatMessages();
    void openChatMessage();
    void onChatBoxReady();
    void onChatSelect(int n);
    void onChatMessage(const std::string& userId, int num);
    void removeBubble(const std::shared_ptr<rt::DisplayObject>& bubble);
    void closeChatBox();
    void onChatBoxClosed();
    void showCharsInfos();
    void hideCharsInfos();
    void handSlide(rt::Point from, rt::Point to, double speed = 1);

    void initEvents();
    void destroy();
    void onMUp();

private:
    std::vector<std::pair<rt::EventDispatcher*, rt::ListenerId>> vTrapListeners;
    std::vector<std::pair<rt::EventDispatcher*, rt::ListenerId>> vInputListeners;
    std::shared_ptr<rt::DisplayObject> vInputRoot;
    rt::ListenerId vTimerListener = 0;
    // The owner of the hand hint's pause: its own, so that the end of an order phase, which
    // drops the HUD's delayed calls, leaves a hint that is showing to finish.
    std::unique_ptr<rt::Lifetime> vHintLife = std::make_unique<rt::Lifetime>();
    rt::ListenerId vRemovedListener = 0;
    // Buttons leaving the screen, kept until their slide-out ends.
    std::vector<std::shared_ptr<VRN_ButtonLaunch>> vLeavingButtons;
    bool vDestroyed = false;
    rt::Owner owner() const;
    void setHtml(const std::shared_ptr<rt::TextField>& field, const std::string& html);
    void fitText(rt::TextField& field, const std::string& html);
    std::shared_ptr<rt::DisplayObject> bitmapOf(const std::string& image) const;
    void handSlideDoAfterTempo(const std::shared_ptr<rt::MovieClip>& hand, rt::Point from, rt::Point to, double speed);
    void handRelease(const std::shared_ptr<rt::MovieClip>& hand);
    void handRemoveClip(const std::shared_ptr<rt::DisplayObject>& clip);
};

}  // namespace match
