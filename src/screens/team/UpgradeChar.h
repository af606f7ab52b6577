#pragma once
// The training popup of one squad piece: its figure, name and category, how many of its ten
// trainings are done, its running job with a countdown, and one panel per attribute with the
// value, the card that pays for a training and its price. A training starts from a panel's
// button after a confirmation; the team manager behind the popup is refreshed whenever the
// piece changes.
#include <memory>
#include <string>

#include "app/MenuXXX.h"

class Online_Char;
class TeamManager;

class UpgradeChar : public MenuXXX {
public:
    // The piece shown and the screen to refresh; set by the team manager before it opens the
    // popup.
    static inline std::shared_ptr<Online_Char> vChar;
    static inline std::weak_ptr<TeamManager> vTeamManager;

    UpgradeChar() = default;

    int vUpgradePrice = 0;
    int vUpgradeTime = 0;
    std::shared_ptr<rt::MovieClip> vScreen;
    std::string vTrainingAttribute;

    void init() override;
    void onStageRemoved() override;
    void showMenu(int mode = 0);
    void startTraining(rt::Event& event);
    void starTrainingConfirm(bool yes);
    void onTrainingStarted(bool ok = true);
    void onCountDownDone();
    void showWaiting();
    void cleanWaiting();
    void goQuit(rt::Event* event = nullptr);
    void goHelp(rt::Event* event = nullptr);
    void goTeamManager(rt::Event* event = nullptr);

private:
    // Whether the price table had an entry for the piece when the popup was built.
    bool vPriceKnown = false;
};
