#pragma once
// The squad screen: a small pitch with the three pieces of the team positions, and below it
// a sliding list of the bench and of the recruitment offers by category. The player swaps
// pieces between positions and the bench (select a form, then tap a position), opens the
// training popup of a selected piece, speeds up a running job by tapping its form, recruits
// with cards, and opens the help (by itself on the first visit).
#include <memory>
#include <string>
#include <vector>

#include "app/MenuXXX.h"
#include "online/Online_Good.h"

class Online_Char;
class PersoForm;
class SlidePanel;

// A recruitment slot of the list: the offer's display piece and whether it can be bought.
class RecruitButton : public rt::MovieClip {
public:
    std::shared_ptr<Online_Char> vChar;
    bool vIsAvailable = false;
};

class TeamManager : public MenuXXX {
public:
    TeamManager();

    int vPositionFrom = 0;
    bool vBlinkRunning = false;
    int vWaiting = 0;
    bool vSwapRefused = false;  // a swap answered since the spinner appeared was refused
    std::vector<Online_Good> vChars;
    std::shared_ptr<SlidePanel> vPanel;
    std::shared_ptr<rt::MovieClip> vTeamBG;
    std::vector<std::shared_ptr<PersoForm>> vFormInPosition;
    std::shared_ptr<PersoForm> vCurForm;
    std::shared_ptr<rt::MovieClip> vFormOver;
    // The list's content and the display pieces of its offers (rebuilt with the list).
    std::shared_ptr<rt::Sprite> vContent;

    void init() override;
    void refreshAll();
    void onPopupClosed();

    void loadChars();
    void onChars(const std::vector<Online_Good>* list);
    void onClickForm(PersoForm& form);
    void buyChar(rt::Event& event);
    void goDetails(rt::Event* event = nullptr);
    void cancelForm(rt::Event* event = nullptr);
    void goHelp(rt::Event* event = nullptr);
    void buyConfirm(bool answer, const std::string& code);
    void restartPanel();
    void afterRecruit(bool ok = true);
    // The answer to a swap: `swapped` false when the backend refused it.
    void onPositionSet(bool swapped = true);

    void showMenu();
    void refreshList();
    void refreshTeamPreview(bool bitmapHead = true);
    void putAtPosition(const std::shared_ptr<PersoForm>& form, int pos, double duration = 0.3);
    static int sortChars(const Online_Char& a, const Online_Char& b);
    void blinkPositions(int pos);
    void blinkPositionOff();
    void blinkPositionOn(bool repeat = true);
    void modifyPosition(int pos);
    void doSwap(int a, int b);

    // Reached by nothing in the game.
    void goBack();
    void doSwap1(rt::Event&) { doSwap(2, 3); }
    void doSwap2(rt::Event&) { doSwap(1, 2); }
    void doSwap3(rt::Event&) { doSwap(1, 3); }
    static int sortCards(const nlohmann::json& a, const nlohmann::json& b);

    // The display piece of a recruitment offer.
    static std::shared_ptr<Online_Char> offerPiece(const Online_Good& offer);

private:
    void showSpinner();
    void removeSpinner();
    std::shared_ptr<PersoForm> newForm(const std::shared_ptr<Online_Char>& piece, bool bitmapHead);
    std::weak_ptr<TeamManager> weakSelf();
};
