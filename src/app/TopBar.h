#pragma once
// The frame around the hub screens: a strip at the top edge with the player's level,
// experience bar and gold, and a tab bar at the bottom edge whose five tabs switch between
// the shop, the cards, home, the team and the shirts. It animates gains (stars, trophies and
// coins fly to their counters, which step up as each arrives; a level-up is celebrated with a
// message box and, with a card, a box that reveals it) and can show the in-memory log.
//
// It lives on the root's top layer while screens are replaced beneath it; without a signed-in
// account it hides instead of drawing.
#include <memory>
#include <optional>
#include <string>

#include "app/MenuXXX.h"
#include "runtime/geom/Point.h"

class AccountLink;
class SessionLink;
class ButtonTextBitmap;

class TopBar : public MenuXXX {
public:
    // Makes the bar on the root's top layer (the home screen does so once per start-up).
    static std::shared_ptr<TopBar> create();
    TopBar();
    ~TopBar() override;

    bool vActive = true;
    int vCurTab = -1;
    int vNbIconPerXP = 2;
    int vNewLevel = 0;
    int vNewXP = 0;
    int vNbItemXP = 0;
    int vNbIconPerTrophy = 2;
    int vNewTrophy = 0;
    int vNewTrophyFinal = 0;
    int vNbItemTrophy = 0;
    int vNbIconPerGold = 2;
    int vNbItemGold = 0;
    int vNewGold = 0;
    int vNewGoldFinal = 0;
    std::shared_ptr<rt::MovieClip> vTopBar;
    rt::Point vPosTopBar;
    std::shared_ptr<rt::MovieClip> vLowBar;
    rt::Point vPosLowBar;
    rt::Point vPosTxtXP;
    std::shared_ptr<rt::MovieClip> vClientTrace;
    std::string vLastTeamChecksum;
    std::shared_ptr<ButtonTextBitmap> vCurTitle;
    std::optional<std::string> vNewGivenCard;
    double vHideDelay = 0.6;
    double vLowWidth;
    double vLowSizeSmall;
    double vLowSizeBig;

    virtual void toggleTrace(rt::Event* event = nullptr);
    virtual void refresh();
    virtual void onLangChanged();
    virtual void goShop(rt::Event* event = nullptr);
    virtual void showHelpXP(rt::Event* event = nullptr);
    virtual void goHome(rt::Event* event = nullptr);
    virtual void hide();
    virtual void appear();
    virtual void refreshVisible();
    virtual void initButtons();
    virtual void initButtonsLowBar();
    virtual void refreshTeamIcon();
    virtual void onTabAction(rt::Event& event);
    virtual void changeTab(int tab);
    virtual void setTab(int tab);
    virtual int getDeltaXP(int level, int xp);
    virtual void setNewXP(int level, int xp, std::optional<rt::Point> from = std::nullopt,
                          std::optional<std::string> card = std::nullopt);
    virtual void onStarReceived();
    virtual void animLevelUp();
    virtual void removeXPIcon(const std::shared_ptr<rt::DisplayObject>& icon);
    virtual void showNewCardGiven();
    virtual void afterNewCard(const std::string& code);
    virtual void setNewTrophy(int gain, std::optional<rt::Point> target = std::nullopt);
    virtual void onTrophyReceived();
    virtual void onGoldAdded(int gain, std::optional<rt::Point> from = std::nullopt);
    virtual void onGoldReceived();
    virtual void initSwipe() {}
    virtual void onSwipe(rt::Event&) {}

    // The screen a tab opens (1 to 5).
    static std::string tabScreen(int tab);

private:
    void build();
    AccountLink* user() const;
    // The experience that fills the bar of the level after `level` (0 when unknown).
    int barSize(int level) const;
    rt::Point centre() const;
    // A counter callback that does nothing once the bar is gone.
    std::function<void()> later(void (TopBar::*step)());
    std::shared_ptr<rt::MovieClip> child(const std::shared_ptr<rt::MovieClip>& clip, const std::string& name) const;
    void onGoldPress(rt::Event& event) { goShop(&event); }
    void onXPPress(rt::Event& event) { showHelpXP(&event); }
    void onTracePress(rt::Event& event) { toggleTrace(&event); }
};
