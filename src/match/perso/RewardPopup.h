#pragma once
// The reward popup at the end of an online match: victory or defeat, trophies, experience,
// the card given, the three line-up figures with their injuries and recovery countdowns.
// It applies what the account keeps locally (trophies lost, the card, injuries), leaves the
// gains to the top bar (Global.vNewTrophy, Global.vNewXP, gold packs on closing), bursts
// confetti on a victory and closes on a press anywhere once it has popped in.
//
// The account, the texts, the top bar, the sounds and the card and countdown widgets live in
// layers above the match; the popup reaches them through RewardHost, which the online match
// screen provides.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/text/TextField.h"
#include "runtime/tween/TweenEngine.h"

namespace torvik {
class mcToBitmapMk2;
}

namespace match {

class RewardHost {
public:
    virtual ~RewardHost() = default;
    // Global.getText.
    virtual std::string getText(const std::string& pKey) = 0;
    // Fits a field's font to the language (Global.vLang.checkSans); nothing by default.
    virtual void checkSans(rt::TextField&) {}
    // The account (Global.vServer.vUser): its identifier, trophies and cards.
    virtual std::string userId() = 0;
    virtual int trophies() = 0;
    virtual void setTrophies(int pTrophies) = 0;
    virtual void addCards(const std::string& pCode, int pCount) = 0;
    // Records an injury on the account's piece of that code (addInjury) and returns the
    // piece's line-up position (0 for the bench), or -1 when the account holds no such piece.
    virtual int addInjury(const std::string& pCode, double pStarted, double pDurationSec) = 0;
    // The seconds left of a job started at a server time (Global.vServer.getTimeLeft).
    virtual double getTimeLeft(double pStarted, double pDurationSec) = 0;
    // The menu figure of the line-up piece at a position 1..3 (vUser.getPersoGraf(pos, true)).
    virtual std::shared_ptr<rt::DisplayObject> getPersoGraf(int pPosition) = 0;
    // The top bar: experience gained up to a state, and gold flying in.
    virtual int getDeltaXP(int pLevel, int pPoints) = 0;
    virtual void onGoldAdded(int pGold) = 0;
    // One of the firework sounds (Global.vSound.firework).
    virtual void firework() = 0;
    // The card widget Card("Card", code, 0, false) and the countdown of a job.
    virtual std::shared_ptr<rt::DisplayObject> makeCard(const std::string& pCode) = 0;
    virtual std::shared_ptr<rt::DisplayObject> makeCountdown(double pSeconds) = 0;
};

class RewardPopup : public rt::MovieClip {
public:
    using Callback = std::function<void()>;

    // Builds the popup over pParent (centred on the screen) and starts rasterising it.
    static std::shared_ptr<RewardPopup> open(rt::DisplayObjectContainer* pParent, nlohmann::json pData,
                                             Callback pCallback, std::shared_ptr<RewardHost> pHost);
    RewardPopup(nlohmann::json pData, Callback pCallback, std::shared_ptr<RewardHost> pHost);
    ~RewardPopup() override;

    bool vDone = true;
    std::shared_ptr<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>> vImages;
    Callback vCallback;
    nlohmann::json vData;
    std::shared_ptr<rt::Sprite> vGraf;
    rt::TweenId vBurstCall = 0;

    // The content before rasterising (the art symbol with the figures, card and countdowns).
    std::shared_ptr<rt::MovieClip> content() const { return vContent; }

    void initGameGrafDone();
    void onMsgBoxReady();
    void onClick(rt::Event* pEvent = nullptr);
    void onClickBG(rt::Event&) {}
    void closeBox();
    void boxClosed();
    void launchParticles();
    void onStageRemoved(rt::Event&);

private:
    void start(rt::DisplayObjectContainer* pParent);
    void build();
    void setBoldText(const char* pField, const std::string& pText);
    void release();

    std::shared_ptr<RewardHost> vHost;
    std::shared_ptr<rt::MovieClip> vContent;
    std::shared_ptr<rt::MovieClip> vHolder;
    std::shared_ptr<rt::DisplayObject> vBG;
    rt::ListenerId vClickListener = 0;
    rt::ListenerId vRemovedListener = 0;
};

}  // namespace match
