#include "screens/team/TeamManager.h"

#include <algorithm>
#include <cmath>

#include "app/ButtonGrafBitmap.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Input.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/SlidePanel.h"
#include "app/Store.h"
#include "app/TopBar.h"
#include "app/Waiting.h"
#include "display/Toolz.h"
#include "online/Online.h"
#include "online/Online_Char.h"
#include "online/Online_User.h"
#include "runtime/tween/Tween.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/team/Card.h"
#include "screens/team/CostBar.h"
#include "screens/team/Countdown.h"
#include "screens/team/PersoForm.h"
#include "screens/team/TeamUi.h"
#include "screens/team/UpgradeChar.h"

using screenkit::text;
using teamui::child;
using Json = nlohmann::json;
using screenkit::intAt;
using screenkit::textAt;
using teamui::extraHeight;

TeamManager::TeamManager() = default;

std::weak_ptr<TeamManager> TeamManager::weakSelf() {
    return std::dynamic_pointer_cast<TeamManager>(weak_from_this().lock());
}

void TeamManager::init() {
    initMenu();
    vChars.clear();
    showMenu();
    loadChars();
    screenkit::pageView("TeamManager");
}

void TeamManager::refreshAll() {
    refreshTeamPreview();
    refreshList();
}

void TeamManager::onPopupClosed() {
    if (vPanel) vPanel->vPause = false;
}

// ---- set-up -----------------------------------------------------------------------------

void TeamManager::showMenu() {
    cleanMenu();
    vFormInPosition.clear();
    vCurForm = nullptr;
    vFormOver = nullptr;
    vPanel = nullptr;
    auto background = teamui::art("Button_Invisible");
    background->setName("btBackground");
    background->setScaleX(20);
    background->setScaleY(20);
    layerMenu->addChild(background);
    background->addEventListener(input::pressType(), this, [this](rt::Event& e) { cancelForm(&e); });

    vTeamBG = teamui::art("TeamPreviewGraf");
    vTeamBG->setY(-248);
    layerMenu->addChild(vTeamBG);
    for (const char* swap : {"btSwap1", "btSwap2", "btSwap3"})
        if (auto b = vTeamBG->getChildByName(swap)) b->setVisible(false);
    auto pitch = teamui::art("Foot2_FullView");
    pitch->gotoAndStop(2);
    if (auto field = child<rt::MovieClip>(vTeamBG, "mcField")) {
        field->removeChildren();
        field->addChild(pitch);
    }
    pitch->addEventListener(input::pressType(), this, [this](rt::Event& e) { cancelForm(&e); });
    Global::adjustPos(*vTeamBG, 0, -1);

    auto help = addButton(*layerMenu, rt::make<ButtonGrafBitmap>(teamui::art("MenuButton_Help")),
                          rt::Point(vTeamBG->x() + 250, vTeamBG->y() - 100), [this](rt::Event& e) { goHelp(&e); });
    help->setName("btHelp");

    refreshTeamPreview();
    refreshList();

    rt::Value done = store::value("HelpCharDone");
    if (done.isUndefined() || done.isNull()) {
        store::write("HelpCharDone", 1);
        rt::Tween::delayedCall(1, this, [this] { goHelp(); });
    }
}

std::shared_ptr<PersoForm> TeamManager::newForm(const std::shared_ptr<Online_Char>& piece, bool bitmapHead) {
    std::weak_ptr<void> alive = lifetimeToken();
    auto form = rt::make<PersoForm>(
        piece,
        [this, alive](PersoForm& f) {
            if (!alive.expired()) onClickForm(f);
        },
        bitmapHead, 0);
    if (piece) form->setName("form_" + piece->vCharId);
    return form;
}

void TeamManager::refreshTeamPreview(bool bitmapHead) {
    while (!vFormInPosition.empty()) {
        auto form = vFormInPosition.front();
        if (form->parent() == layerMenu.get()) layerMenu->removeChild(form);
        vFormInPosition.erase(vFormInPosition.begin());
    }
    Online_User* user = screenkit::user();
    for (int p = 1; p <= 3; ++p) {
        auto form = newForm(user ? user->getCharAtPosition(p) : nullptr, bitmapHead);
        layerMenu->addChild(form);
        putAtPosition(form, p, 0);
    }
}

void TeamManager::putAtPosition(const std::shared_ptr<PersoForm>& form, int pos, double duration) {
    double x = vTeamBG ? vTeamBG->x() : 0;
    double y = vTeamBG ? vTeamBG->y() : 0;
    if (pos == 1) y -= 130;
    if (pos == 2) x -= 158;
    if (pos == 3) x += 158;
    y += 60;
    rt::Tween::to(rt::TweenTarget(form), duration, rt::TweenVars().set("x", x).set("y", y));
    vFormInPosition.push_back(form);
    if (Global::vTopBar) Global::vTopBar->refreshTeamIcon();
}

int TeamManager::sortChars(const Online_Char& a, const Online_Char& b) {
    int sa = a.getForce() + a.getSpeed() + a.getVitality();
    int sb = b.getForce() + b.getSpeed() + b.getVitality();
    if (sa > sb) return -1;
    if (sa < sb) return 1;
    if (a.vName < b.vName) return -1;
    if (a.vName > b.vName) return 1;
    return 0;
}

std::shared_ptr<Online_Char> TeamManager::offerPiece(const Online_Good& offer) {
    const Json& p = offer.vProperties;
    auto piece = std::make_shared<Online_Char>(screenkit::user(), offer.vShortCode, textAt(p, "Name"));
    const Json attributes = p.is_object() && p.contains("Attributes") ? p["Attributes"] : Json();
    piece->setForce(intAt(attributes, "Force"));
    piece->setSpeed(intAt(attributes, "Speed"));
    piece->setVitality(intAt(attributes, "Vitality"));
    piece->vCategory = textAt(p, "Categ");
    piece->vCardPrice = textAt(p, "Card");
    piece->vCardNb = intAt(p, "Price");
    return piece;
}

void TeamManager::refreshList() {
    if (!layerMenu) return;
    if (vPanel) {
        if (vPanel->parent() == layerMenu.get()) layerMenu->removeChild(vPanel);
        vPanel = nullptr;
    }
    vContent = rt::make<rt::Sprite>();
    auto& content = *vContent;
    Online_User* user = screenkit::user();

    std::vector<std::shared_ptr<Online_Char>> bench;
    if (user)
        for (const auto& c : user->vChars)
            if (c && c->vPosition == 0) bench.push_back(c);
    std::stable_sort(bench.begin(), bench.end(), [](const auto& a, const auto& b) { return sortChars(*a, *b) < 0; });

    int M = addMarge(content, 0, 0);
    auto title = teamui::art("ListTitle");
    screenkit::setHtml(child<rt::TextField>(title, "txtListTitle"), screenkit::bold(text("txtMyPlayers")));
    title->setY(M + title->height() * 0.5);
    title->addEventListener(input::pressType(), this, [this](rt::Event& e) { cancelForm(&e); });
    content.addChild(title);
    int y = rt::toInt(M + title->height());
    y += addMarge(content, 0, y);
    y += addMarge(content, 0, y);

    int c = -2;
    for (const auto& piece : bench) {
        auto form = newForm(piece, true);
        form->setX((c + 1) * 200);
        form->setY(y);
        content.addChild(form);
        if (c == 0) {
            c = -2;
            y += 150;
        } else {
            c += 1;
        }
    }
    if (bench.empty()) {
        auto notice = teamui::art("RecruitNoPlayerYet");
        notice->setName("mcNoPlayerYet");
        notice->setMouseEnabled(false);
        notice->setMouseChildren(false);
        notice->setY(y);
        auto field = child<rt::TextField>(notice, "txtNoPlayerYet");
        screenkit::setHtmlToFit(field, text("txtNoPlayerYet"));
        if (auto bg = child<rt::MovieClip>(notice, "mcBG")) bg->gotoAndStop(4);
        content.addChild(notice);
        c = -1;
    }
    int z = y + addMarge(content, 0, y);
    z += addMarge(content, 0, z);
    if (vChars.empty()) {
        for (int i = 0; i < 20; ++i) {
            addMarge(content, 0, z);
            z += M;
        }
    }

    int Y = c == -2 ? z - 150 : z;
    int r = -1;
    std::string lastCateg;
    double lastSlotHeight = 0;
    int level = user ? user->vLevel : 0;
    for (const auto& offer : vChars) {
        auto piece = offerPiece(offer);
        int required = intAt(offer.vProperties, "XPLevel");
        if (piece->vCategory != lastCateg) {
            lastCateg = piece->vCategory;
            if (r >= 0) {
                r = -1;
                Y += 275;
            }
            auto categTitle = teamui::art("ListTitle");
            categTitle->setName("title_" + piece->vCategory);
            screenkit::setHtml(child<rt::TextField>(categTitle, "txtListTitle"),
                               screenkit::bold(text("txtPlayerCateg" + piece->vCategory)));
            categTitle->setY(Y + categTitle->height() * 0.5);
            categTitle->addEventListener(input::pressType(), this, [this](rt::Event& e) { cancelForm(&e); });
            content.addChild(categTitle);
            auto card = rt::make<Card>("Card", "P" + piece->vCategory, 0, true);
            card->setMouseEnabled(false);
            card->setMouseChildren(false);
            teamui::placeOnTitle(*card, *categTitle);
            content.addChild(card);
            Y = rt::toInt(Y + categTitle->height());
            Y += addMarge(content, 0, Y);
        }
        auto slot = teamui::art("RecruitSlot");
        double slotHeight = slot->height();
        lastSlotHeight = slotHeight;
        rt::Point place(r * 200, Y + slotHeight * 0.5);
        r += 1;
        if (r == 2) {
            Y = rt::toInt(Y + slotHeight);
            Y += addMarge(content, 0, Y);
            r = -1;
        }
        auto form = rt::make<PersoForm>(piece, nullptr, false, 0);
        rt::Point formAt = screenkit::posOf(slot->getChildByName("mcForm"));
        form->setX(formAt.x);
        form->setY(formAt.y);
        slot->addChild(form);
        bool available = true;
        if (level < required) {
            slot->gotoAndStop("Locked");
            screenkit::setHtmlToFit(
                child<rt::TextField>(slot, "txtInfo"),
                screenkit::bold(Global::fillText(text("txtLevelRequired"), {{"#", std::to_string(required)}})));
            available = false;
        } else {
            rt::Point costAt = screenkit::posOf(slot->getChildByName("mcCost"));
            slot->addChild(
                rt::make<CostBar>(user ? user->getCards(piece->vCardPrice) : 0, piece->vCardNb, costAt.x, costAt.y));
            auto time = rt::make<Countdown>(nullptr, intAt(offer.vProperties, "Time") * 60.0, false);
            rt::Point timeAt = screenkit::posOf(slot->getChildByName("mcTime"));
            time->setX(timeAt.x);
            time->setY(timeAt.y);
            // The slot is drawn into a bitmap right away: the still clock is built now.
            time->init();
            slot->addChild(time);
        }
        auto holder = rt::make<RecruitButton>();
        holder->setName("slot_" + piece->vCharId);
        holder->vChar = piece;
        holder->vIsAvailable = available;
        holder->setProperty("vIsAvailable", available);
        teamui::onTap(*holder, this, [this](rt::Event& e) { buyChar(e); });
        holder->addChild(teamui::bitmapOf(slot));
        holder->setX(place.x);
        holder->setY(place.y);
        content.addChild(holder);
    }
    if (r >= 0) {
        addMarge(content, 0, rt::toInt(Y + lastSlotHeight * 0.5));
    } else {
        addMarge(content, 0, Y);
    }

    vPanel = teamui::listPanel(*layerMenu, vContent, 450, 125);
}

// ---- offers -----------------------------------------------------------------------------

void TeamManager::loadChars() {
    Online* s = screenkit::server();
    if (!s) return;
    s->getCharsAvailable(OnlineCallback<void(const std::shared_ptr<Json>&, const std::vector<Online_Good>&)>(
                             rt::Owner(this), [this](const std::shared_ptr<Json>&,
                                                     const std::vector<Online_Good>& list) { onChars(&list); }),
                         "");
}

void TeamManager::onChars(const std::vector<Online_Good>* list) {
    if (!list) {
        Global::addLogTrace("onChars NULL");
        return;
    }
    vChars = *list;
    refreshList();
}

// ---- selection --------------------------------------------------------------------------

void TeamManager::onClickForm(PersoForm& tapped) {
    if (vPanel && vPanel->isSlideDone) return;
    screenkit::sound(&SoundList::onButton);
    auto form = std::dynamic_pointer_cast<PersoForm>(tapped.shared());
    if (!form || !form->vChar) return;
    auto& piece = *form->vChar;
    if (vCurForm) {
        int pos = piece.vPosition;
        if (pos >= 1 && pos <= 3 && vCurForm->vChar && pos != vCurForm->vChar->vPosition) modifyPosition(pos);
        cancelForm();
        return;
    }
    if ((piece.vStatus == "recruit" || piece.vStatus == "training" || piece.vStatus == "injury") && form->vCountdown) {
        form->vCountdown->askSpeedUp();
        return;
    }
    if (vPanel) vPanel->vPause = true;
    vCurForm = form;
    // A form of the list is brought inside the visible window of the list. (A form of the
    // team positions is not in the list: the list stays where it is.)
    if (vPanel && vContent && form->parent() == vContent.get()) {
        double contentY = vPanel->vContent->y();
        double upper = 340 + extraHeight();
        if (contentY + form->y() < 64) contentY = 64 - form->y();
        if (contentY + form->y() > upper) contentY = upper - form->y();
        vPanel->vContent->setY(contentY);
    }
    rt::Point at = form->parent() ? form->parent()->localToGlobal(rt::Point(form->x(), form->y()))
                                  : rt::Point(form->x(), form->y());
    at = layerMenu->globalToLocal(at);
    vFormOver = teamui::art("PersoFormOverGraf");
    vFormOver->setName("mcFormOver");
    vFormOver->setX(at.x);
    vFormOver->setY(at.y);
    layerMenu->addChild(vFormOver);
    vFormOver->addEventListener(input::pressType(), this, [this](rt::Event& e) { goDetails(&e); });
    blinkPositions(piece.vPosition);

    Online_User* user = screenkit::user();
    bool training = piece.isActive() && piece.canUpgrade() && user && user->vLevel >= 3;
    auto button = training ? rt::make<ButtonTextBitmap>("Menu_TextButtonMiniGreen", text("txtMenuTraining"))
                           : rt::make<ButtonTextBitmap>("Menu_TextButtonMini", text("txtMenuDetails"));
    auto holder = addButton(*vFormOver, button, screenkit::posOf(vFormOver->getChildByName("mcButton")),
                            [this](rt::Event& e) { goDetails(&e); });
    holder->setName("btDetails");
    auto copy = rt::make<PersoForm>(form->vChar, nullptr, false, 0);
    copy->setName("mcSelected");
    vFormOver->addChild(copy);
    if (copy->vCountdown) copy->vCountdown->setVisible(false);
    if (form->vCountdown) form->vCountdown->setVisible(false);
}

void TeamManager::cancelForm(rt::Event*) {
    if (vPanel) vPanel->vPause = false;
    if (vCurForm) {
        if (vCurForm->vCountdown) vCurForm->vCountdown->setVisible(true);
        vCurForm = nullptr;
    }
    blinkPositionOn(false);
    if (vFormOver) {
        if (vFormOver->parent() == layerMenu.get()) layerMenu->removeChild(vFormOver);
        vFormOver = nullptr;
    }
}

void TeamManager::blinkPositions(int pos) {
    vPositionFrom = pos - 1;
    vBlinkRunning = true;
    blinkPositionOff();
}

void TeamManager::blinkPositionOff() {
    if (!vBlinkRunning) return;
    for (size_t i = 0; i < vFormInPosition.size(); ++i) {
        if (static_cast<int>(i) == vPositionFrom) continue;
        rt::Tween::to(rt::TweenTarget(vFormInPosition[i]), 0.3,
                      rt::TweenVars().set("alpha", 0.3).withEase(rt::Ease::quadIn));
    }
    rt::Tween::delayedCall(0.3, this, [this] { blinkPositionOn(true); });
}

void TeamManager::blinkPositionOn(bool repeat) {
    if (!vBlinkRunning) return;
    for (size_t i = 0; i < vFormInPosition.size(); ++i) {
        if (static_cast<int>(i) == vPositionFrom) continue;
        rt::Tween::to(rt::TweenTarget(vFormInPosition[i]), 0.3,
                      rt::TweenVars().set("alpha", 1).withEase(rt::Ease::quadIn));
    }
    if (repeat && vCurForm) {
        rt::Tween::delayedCall(0.3, this, [this] { blinkPositionOff(); });
    } else if (!repeat) {
        vBlinkRunning = false;
    }
}

// ---- swaps ------------------------------------------------------------------------------

void TeamManager::showSpinner() {
    vWaitingGraf = rt::make<Waiting>(0, 0);
    vWaitingGraf->setName("mcWaiting");
    layerMenu->addChild(vWaitingGraf);
}

void TeamManager::removeSpinner() {
    if (vWaitingGraf && vWaitingGraf->parent() == layerMenu.get()) layerMenu->removeChild(vWaitingGraf);
    vWaitingGraf = nullptr;
}

void TeamManager::modifyPosition(int pos) {
    if (!vCurForm || !vCurForm->vChar || vCurForm->vChar->vPosition == pos) return;
    Online_User* user = screenkit::user();
    Online* s = screenkit::server();
    auto other = user ? user->getCharAtPosition(pos) : nullptr;
    if (!other || !s) return;
    showSpinner();
    vWaiting += 1;
    s->swapPosition(OnlineCallback<void(bool)>(rt::Owner(this), [this](bool ok) { onPositionSet(ok); }),
                    *vCurForm->vChar, *other);
    screenkit::sound(&SoundList::onSlide);
}

void TeamManager::doSwap(int a, int b) {
    if (vCurForm) {
        cancelForm();
        return;
    }
    Online_User* user = screenkit::user();
    Online* s = screenkit::server();
    auto first = user ? user->getCharAtPosition(a) : nullptr;
    auto second = user ? user->getCharAtPosition(b) : nullptr;
    if (!first || !second || !s) return;
    showSpinner();
    vWaiting += 1;
    s->swapPosition(OnlineCallback<void(bool)>(rt::Owner(this), [this](bool ok) { onPositionSet(ok); }), *first,
                    *second);
}

void TeamManager::onPositionSet(bool swapped) {
    vWaiting -= 1;
    vSwapRefused = vSwapRefused || !swapped;
    if (vWaiting > 0) return;
    vWaiting = 0;
    refreshTeamPreview(false);
    refreshList();
    removeSpinner();
    // A refused swap: the team shows the positions the backend holds, and the player is told.
    if (vSwapRefused) screenkit::message(screenkit::currentScreen(), text("txtErrorOccured"));
    vSwapRefused = false;
}

// ---- details and training ---------------------------------------------------------------

void TeamManager::goDetails(rt::Event*) {
    if (!vCurForm) return;
    screenkit::sound(&SoundList::onButton);
    Online_User* user = screenkit::user();
    if (!user || user->vLevel <= 2) {
        screenkit::message(screenkit::currentScreen(), text("txtUpgradeNeedLevel3"));
        cancelForm();
        return;
    }
    rt::Point origin = vCurForm->localToGlobal(rt::Point(0, 0));
    if (Global::vScreenDelta) {
        origin.x -= Global::vScreenDelta->x;
        origin.y -= Global::vScreenDelta->y;
    }
    origin.x /= Global::vResolution;
    origin.y /= Global::vResolution;
    UpgradeChar::vChar = vCurForm->vChar;
    UpgradeChar::vTeamManager = weakSelf();
    std::weak_ptr<void> alive = lifetimeToken();
    if (Global::vRoot)
        Global::vRoot->launchPopup("UpgradeChar", origin, [this, alive] {
            if (!alive.expired()) onPopupClosed();
        });
    cancelForm();
    if (vPanel) vPanel->vPause = true;
}

// ---- recruiting -------------------------------------------------------------------------

void TeamManager::buyChar(rt::Event& event) {
    if (vPanel && vPanel->isSlideDone) return;
    auto holder = dynamic_cast<RecruitButton*>(event.currentTarget());
    if (!holder || !holder->vIsAvailable || !holder->vChar) return;
    auto piece = holder->vChar;
    Online_User* user = screenkit::user();
    int balance = (user ? user->getCards(piece->vCardPrice) : 0) - piece->vCardNb;
    if (vPanel) vPanel->vPause = true;
    std::weak_ptr<TeamManager> weak = weakSelf();
    if (balance >= 0) {
        std::string html = Global::fillText(
            text("txtBuyConfirmCard"),
            {{"#", std::to_string(piece->vCardNb)}, {"µ", text("txtCard" + piece->vCardPrice)}}, false);
        std::string code = piece->vCharId;
        screenkit::message(
            this, html,
            [weak, code](bool yes, const MsgBox::ArgsPtr&) {
                if (auto self = weak.lock()) self->buyConfirm(yes, code);
            },
            MsgBox::TYPE_YESNO);
        return;
    }
    showNotEnoughCards(-balance, [weak] {
        if (auto self = weak.lock()) self->restartPanel();
    });
}

void TeamManager::buyConfirm(bool answer, const std::string& code) {
    if (vPanel) vPanel->vPause = false;
    if (!answer) return;
    cleanMenu();
    vPanel = nullptr;
    if (Online* s = screenkit::server())
        s->recruitChar(OnlineCallback<void(bool)>(rt::Owner(this), [this](bool ok) { afterRecruit(ok); }), code);
}

void TeamManager::restartPanel() {
    if (vPanel) vPanel->vPause = false;
}

void TeamManager::afterRecruit(bool ok) {
    if (ok) {
        screenkit::sound(&SoundList::onGift);
        screenkit::launch("TeamManager");
        return;
    }
    // The backend refused (or the account could not be read back): the screen is built again
    // from the account as it stands, and the player is told over the new one.
    screenkit::launchWithMessage("TeamManager", text("txtErrorOccured"));
}

void TeamManager::goHelp(rt::Event*) {
    screenkit::sound(&SoundList::onButton);
    if (Global::vRoot) Global::vRoot->launchPopup("HelpChar");
}

void TeamManager::goBack() {
    if (Global::vRoot) Global::vRoot->goMainMenu();
}

int TeamManager::sortCards(const Json& a, const Json& b) {
    std::string ta = textAt(a, "type"), tb = textAt(b, "type");
    if (ta < tb) return -1;
    if (ta > tb) return 1;
    return 0;
}
