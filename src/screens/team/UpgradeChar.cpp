/*
 * Popup that shows one piece's attributes and running job, and lets the player spend cards to
 * train an attribute. showMenu rebuilds the whole display from vChar and is called again after
 * each change, so nothing is patched in place. A tap on a go button leads through startTraining,
 * the yes/no box and starTrainingConfirm to the server, whose answer arrives in onTrainingStarted.
 * A job's countdown ends in onCountDownDone. The price, duration and chosen attribute are kept in
 * members between these steps, and vChar has to be set before init for anything to be drawn.
 */
#include "screens/team/UpgradeChar.h"

#include <cmath>

#include "app/ButtonGrafBitmap.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/Waiting.h"
#include "online/Online.h"
#include "online/Online_Char.h"
#include "online/Online_User.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/team/Card.h"
#include "screens/team/CostBar.h"
#include "screens/team/Countdown.h"
#include "screens/team/PersoForm.h"
#include "screens/team/TeamManager.h"
#include "screens/team/TeamUi.h"

using screenkit::text;
using teamui::child;
using Json = nlohmann::json;

namespace {

// Both arrays share one order, which is also that of the panels mcAttribute1 to mcAttribute3. The
// names complete text keys such as "txtAttributeSpeed" and are sent to the server, so they can't
// be changed freely.
const char* const ATTRIBUTES[3] = {"Force", "Speed", "Vitality"};
const char* const CARDS[3] = {"AF", "AS", "AV"};

// Gives no value for a table that isn't an array, an index outside it or an entry that isn't a
// number, so the caller can tell a missing price from a price of 0. The negative test must come
// before the cast to size_t.
std::optional<double> tableAt(const Json& table, int index) {
    if (!table.is_array() || index < 0 || static_cast<size_t>(index) >= table.size()) return std::nullopt;
    double v = backend::BackendData::numberOf(table[static_cast<size_t>(index)]);
    if (std::isnan(v)) return std::nullopt;
    return v;
}

}  // namespace

void UpgradeChar::init() {
    initMenu();
    // showMenu adds to layerMenu without checking it, so initMenu has to run first.
    showMenu(0);
    screenkit::sound(&SoundList::onSlide);
    screenkit::pageView("UpgradeChar");
}

void UpgradeChar::onStageRemoved() {
    // However the popup closes (its quit button, the backdrop, a popup opened over it that
    // took the close callback), the list behind it moves again.
    if (auto manager = vTeamManager.lock()) manager->onPopupClosed();
}

// The argument is ignored. The spinner and the old display are removed first, since everything
// below is created anew and would otherwise pile up on each call.
void UpgradeChar::showMenu(int) {
    cleanWaiting();
    cleanMenu();
    // Refreshing the squad screen here, ahead of the vChar test, keeps it in step with every
    // redraw of the popup, so callers needn't do it themselves.
    if (auto manager = vTeamManager.lock()) manager->refreshAll();
    if (!vChar) return;
    Online_Char& piece = *vChar;
    Online* s = screenkit::server();
    int n = piece.vNbUpgrades;
    // The time is looked up by the number of upgrades done, the price by the sum of the
    // attributes: with 3, 2 and 1 the price is entry 6. A time of 1.5 minutes becomes 90 seconds.
    // When the price is missing the old number stays in vUpgradePrice, so vPriceKnown must be
    // tested before using it.
    if (n <= 9 && s) {
        auto minutes = tableAt(s->vUpgradeTimes, n);
        auto price = tableAt(s->vUpgradePrices, piece.getForce() + piece.getSpeed() + piece.getVitality());
        if (minutes) vUpgradeTime = rt::toInt(*minutes * 60);
        if (price) vUpgradePrice = rt::toInt(*price);
        vPriceKnown = price.has_value();
    }
    vScreen = teamui::art("UpgradeCharScreen");
    vScreen->setName("mcScreen");
    layerMenu->addChild(vScreen);
    screenkit::setHtmlToFit(
        child<rt::TextField>(vScreen, "txtUgrade"),
        screenkit::bold(Global::fillText(text("txtStageTitle"), {{"#", std::to_string(n) + "/10"}})));
    auto quit = addButton(*vScreen, rt::make<ButtonGrafBitmap>(teamui::art("MenuButton_Quit")),
                          screenkit::posOf(vScreen->getChildByName("mcQuit")), [this](rt::Event& e) { goQuit(&e); });
    quit->setName("btQuit");
    auto help = addButton(*vScreen, rt::make<ButtonGrafBitmap>(teamui::art("MenuButton_Help")),
                          screenkit::posOf(vScreen->getChildByName("mcHelp")), [this](rt::Event& e) { goHelp(&e); });
    help->setName("btHelp");
    bool idle = piece.vStatus.empty() || piece.vStatus == "active";
    // The frame is chosen before the status, name and timer fields are looked up, because a movie
    // clip's children can differ from frame to frame.
    vScreen->gotoAndStop(idle ? 1 : 2);
    if (auto status = child<rt::MovieClip>(vScreen, "mcStatus")) {
        // A training piece uses its job's attribute as frame label, for example "Speed"; other
        // states use the status itself, for example "injury". An empty label leaves the clip on
        // its current frame.
        std::string label = piece.vStatus == "training" ? screenkit::textAt(piece.vJob, "Attribute") : piece.vStatus;
        if (!label.empty()) status->gotoAndStop(label);
    }
    if (auto bg = child<rt::MovieClip>(vScreen, "mcBG"))
        if (!piece.vCategory.empty()) bg->gotoAndStop(piece.vCategory);
    if (auto figure = PersoForm::makeFigure(piece.vCharId)) {
        figure->setScaleX(4.5);
        figure->setScaleY(4.5);
        rt::Point at = screenkit::posOf(vScreen->getChildByName("mcPuppet"));
        figure->setX(at.x);
        figure->setY(at.y);
        vScreen->addChild(figure);
    }
    screenkit::setHtml(child<rt::TextField>(vScreen, "txtName"), screenkit::bold(Global::escapeHtml(piece.vName)));
    auto current = child<rt::TextField>(vScreen, "txtCurrentStatus");
    auto noMore = child<rt::TextField>(vScreen, "txtNoMoreUpgrade");
    auto next = child<rt::TextField>(vScreen, "txtNextTimer");
    if (piece.isActive()) {
        if (current) current->setHtmlText("");
        if (n < 10) {
            if (noMore) noMore->setHtmlText("");
            screenkit::setHtml(next, screenkit::bold(text("txtUpgradeDuration")));
            auto place = vScreen->getChildByName("mcDuration");
            // textWidth depends on the text just set, so the order matters. With the field at 100
            // and text 150 wide, the marker goes to 314, and the clock is then placed on it.
            if (place && next) place->setX(next->x() + next->textWidth() + 64);
            auto duration = rt::make<Countdown>(nullptr, vUpgradeTime, false);
            duration->setName("mcDurationTime");
            duration->setX(screenkit::posOf(place).x);
            duration->setY(screenkit::posOf(place).y);
            vScreen->addChild(duration);
            // The clock reaches left of its origin: it is moved right until it clears the text.
            duration->init();
            if (next) {
                // With the text ending at 250 and the clock's left edge at 240, clear is 262 - 240
                // = 22, so the clock moves 22 to the right and a gap of 12 remains. A clock that
                // already clears the text is left where it is.
                double clear = next->x() + next->textWidth() + 12 - duration->getBounds(vScreen.get()).x;
                if (clear > 0) duration->setX(duration->x() + clear);
            }
        } else {
            screenkit::setHtml(noMore, screenkit::bold(text("txtUpgradeNoMore")));
            if (next) next->setHtmlText("");
        }
    } else {
        if (noMore) noMore->setHtmlText("");
        if (next) next->setHtmlText("");
        std::string status;
        bool known = true;
        if (piece.vStatus == "injury") {
            status = text("txtStatusInjured");
        } else if (piece.vStatus == "recruit") {
            status = text("txtStatusRecruit");
        } else if (piece.vStatus == "training") {
            status =
                Global::fillText(text("txtStatusTraining"),
                                 {{"#", text("txtAttribute" + screenkit::textAt(piece.vJob, "Attribute"))}}, false);
        } else {
            // A status not listed here leaves the text field as the art made it, but the countdown
            // is still shown.
            known = false;
        }
        if (known) screenkit::setHtml(current, "<b>" + status + "</b>");
        double left = teamui::jobTimeLeft(piece);
        // The countdown's callbacks hold a bare this, and the countdown could outlive the popup.
        // The token expires with the popup, and both callbacks test it before touching this.
        std::weak_ptr<void> alive = lifetimeToken();
        auto countdown = rt::make<Countdown>(
            [this, alive] {
                if (!alive.expired()) onCountDownDone();
            },
            left, true, vChar, nullptr,
            [this, alive] {
                if (!alive.expired()) showWaiting();
            });
        countdown->setName("mcJobCountdown");
        rt::Point at = screenkit::posOf(vScreen->getChildByName("mcCountdown"));
        countdown->setX(at.x);
        countdown->setY(at.y);
        vScreen->addChild(countdown);
    }
    Online_User* user = screenkit::user();
    for (int i = 1; i <= 3; ++i) {
        auto panel = child<rt::MovieClip>(vScreen, "mcAttribute" + std::to_string(i));
        if (!panel) continue;
        auto title = child<rt::TextField>(panel, "txtTitleCard");
        auto maximum = child<rt::TextField>(panel, "txtMaximum");
        if (title) title->setHtmlText("");
        if (maximum) maximum->setHtmlText("");
        int v = i == 1 ? piece.getForce() : i == 2 ? piece.getSpeed() : piece.getVitality();
        // Frames count from 1, so a value of 0 shows frame 1 and a value of 10 shows frame 11.
        if (auto bar = child<rt::MovieClip>(panel, "mcBar")) bar->gotoAndStop(v + 1);
        if (auto add = child<rt::TextField>(panel, "txtAdd")) add->setHtmlText("<B>+" + std::to_string(v) + "</B>");
        std::string code = CARDS[i - 1];
        // A busy piece still shows its bars and values, but no title, cost or button, so no second
        // training can be started from here.
        if (!piece.isActive()) continue;
        screenkit::setHtmlToFit(title, "<b>" + text(std::string("txtAttribute") + ATTRIBUTES[i - 1]) + "</b>");
        int cards = user ? user->getCards(code) : 0;
        bool showCard = false, showButton = false;
        // With a price of 5, a player holding 3 cards sees the card and the cost but no button;
        // holding 5, the button appears too if the attribute is below 10. At 10 the maximum text
        // takes their place. After ten upgrades, or without a known price, nothing is offered.
        if (n >= 10 || !vPriceKnown) {
            if (title) title->setHtmlText("");
        } else if (vUpgradePrice > cards) {
            panel->setProperty("vCanBuy", false);
            showCard = true;
        } else if (v >= 10) {
            screenkit::setHtmlToFit(maximum, text("txtMaximumReached"));
        } else {
            panel->setProperty("vCanBuy", true);
            showCard = showButton = true;
        }
        if (showCard) {
            auto card = rt::make<Card>("Card", code, 0, true);
            rt::Point at = screenkit::posOf(panel->getChildByName("mcCard"));
            card->setX(at.x);
            card->setY(at.y);
            panel->addChild(card);
            rt::Point costAt = screenkit::posOf(panel->getChildByName("mcCost"));
            panel->addChild(rt::make<CostBar>(cards, vUpgradePrice, costAt.x, costAt.y));
        }
        if (showButton) {
            auto go = teamui::art("Button_Go");
            screenkit::setHtml(child<rt::TextField>(go, "mcGo.txLabel"), screenkit::bold(text("txtButtonGo")));
            auto holder =
                addButton(*panel, rt::make<ButtonGrafBitmap>(go), screenkit::posOf(panel->getChildByName("mcButton")),
                          [this](rt::Event& e) { startTraining(e); });
            holder->setName("btGo" + std::to_string(i));
            // startTraining serves all three buttons and learns which one was tapped from the
            // vAttribute and vCardType set here, so these names must match the ones it reads.
            holder->setProperty("vAttribute", i);
            holder->setProperty("vCanBuy", panel->getProperty("vCanBuy"));
            holder->setProperty("vCardType", code);
        }
        // The art's mcButton only marks the place of the real button, so it is hidden whether or
        // not a button was made.
        if (auto place = panel->getChildByName("mcButton")) place->setVisible(false);
    }
}

void UpgradeChar::startTraining(rt::Event& event) {
    screenkit::sound(&SoundList::onButton);
    Online_User* user = screenkit::user();
    // Level 3 is the first that may train. A missing account gets the same message.
    if (!user || user->vLevel <= 2) {
        screenkit::message(screenkit::currentScreen(), text("txtUpgradeNeedLevel3"));
        return;
    }
    auto holder = dynamic_cast<rt::DisplayObject*>(event.currentTarget());
    if (!holder || !vChar) return;
    int attribute = rt::toInt(holder->getProperty("vAttribute").toNumber());
    // The number indexes ATTRIBUTES just below, so anything outside 1 to 3 has to stop here.
    if (attribute < 1 || attribute > 3) return;
    // Kept in a member because the request is only sent once the player has answered the box.
    vTrainingAttribute = ATTRIBUTES[attribute - 1];
    std::string cardType = holder->getProperty("vCardType").toString();
    std::string html = Global::fillText(text("txtUpgradeConfirm"),
                                        {{"#1", std::to_string(vUpgradePrice)},
                                         {"#2", text("txtCard" + cardType)},
                                         {"#3", Global::escapeHtml(vChar->vName)},
                                         {"#4", text("txtAttribute" + vTrainingAttribute)}},
                                        false);
    // The answer may come after the popup is gone. A weak reference lets the callback notice this
    // and do nothing, without keeping the popup alive.
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::message(
        this, html,
        [weak](bool yes, const MsgBox::ArgsPtr&) {
            if (auto self = std::dynamic_pointer_cast<UpgradeChar>(weak.lock())) self->starTrainingConfirm(yes);
        },
        MsgBox::TYPE_YESNO);
}

void UpgradeChar::starTrainingConfirm(bool yes) {
    if (!yes || !vChar) return;
    // The spinner goes up before the request, so it is already there for onTrainingStarted to
    // remove, however soon the answer comes.
    showWaiting();
    if (Online* s = screenkit::server())
        s->startUpgrade(OnlineCallback<void(bool)>(rt::Owner(this), [this](bool ok) { onTrainingStarted(ok); }),
                        vChar->vCharId, vTrainingAttribute);
}

void UpgradeChar::onTrainingStarted(bool ok) {
    cleanWaiting();
    // The piece is fetched again by its id so that showMenu draws the account's current data. If
    // the account no longer returns it, the old piece is kept. This happens after a refusal as
    // well.
    if (vChar)
        if (Online_User* user = screenkit::user())
            if (auto reloaded = user->getChar(vChar->vCharId)) vChar = reloaded;
    showMenu(0);  // which refreshes the team screen behind
    // A refused training (or an account that could not be read back) is said, rather than
    // leaving the player to wonder why nothing started.
    if (!ok) screenkit::message(screenkit::currentScreen(), text("txtErrorOccured"));
}

void UpgradeChar::onCountDownDone() {
    // The job is finished first because showMenu reads the piece's status; in the other order it
    // would draw the job that has just ended.
    if (vChar) vChar->finishCurJob();
    showMenu(0);  // which refreshes the team screen behind
}

void UpgradeChar::showWaiting() {
    // Removing any earlier spinner first means at most one is shown, even when the countdown and a
    // request both ask for it.
    cleanWaiting();
    if (!layerMenu) return;
    vWaitingGraf = rt::make<Waiting>(0, 0);
    vWaitingGraf->setName("mcWaiting");
    layerMenu->addChild(vWaitingGraf);
}

void UpgradeChar::cleanWaiting() {
    // Can be called at any time, also twice in a row: without a spinner, or with one already off
    // the display, there is nothing to detach and the pointer is simply cleared.
    if (vWaitingGraf && vWaitingGraf->parent()) vWaitingGraf->parent()->removeChild(vWaitingGraf.get());
    vWaitingGraf = nullptr;
}

void UpgradeChar::goQuit(rt::Event*) {
    screenkit::sound(&SoundList::onButton);
    // The squad screen isn't told here, because onStageRemoved does that for every way of closing.
    if (Global::vRoot) Global::vRoot->quitPopup(0.3);
}

void UpgradeChar::goHelp(rt::Event*) {
    screenkit::sound(&SoundList::onButton);
    if (Global::vRoot) Global::vRoot->launchPopup("HelpChar");
}

void UpgradeChar::goTeamManager(rt::Event*) { screenkit::launch("TeamManager"); }
