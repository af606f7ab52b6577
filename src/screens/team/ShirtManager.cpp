#include "screens/team/ShirtManager.h"

#include <algorithm>

#include "app/ButtonGrafBitmap.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/SlidePanel.h"
#include "app/TopBar.h"
#include "display/Toolz.h"
#include "match/perso/PersoGrafMain.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/team/Card.h"
#include "screens/team/CostBar.h"
#include "screens/team/PersoForm.h"
#include "screens/team/TeamUi.h"

using screenkit::text;
using teamui::child;
using Json = nlohmann::json;
using screenkit::has;
using screenkit::intAt;
using screenkit::textAt;

namespace {

// The platform's "<" on two values as the backend sends them: numbers with numbers, texts
// with texts; nothing else is ordered.
bool lessThan(const Json* a, const Json* b) {
    if (!a || !b) return false;
    if (a->is_number() && b->is_number()) return a->get<double>() < b->get<double>();
    if (a->is_string() && b->is_string()) return a->get_ref<const std::string&>() < b->get_ref<const std::string&>();
    return false;
}

}  // namespace

// ---- the shirt figure -------------------------------------------------------------------

Shirt::Shirt(const std::string& code, bool bitmap) {
    Online_User* user = screenkit::user();
    auto piece = user ? user->getCharAtPosition(1) : nullptr;
    if (!piece) return;
    auto figure = PersoForm::makeFigure(piece->vCharId, code);
    if (!figure) return;
    figure->setScaleX(1.8);
    figure->setScaleY(1.8);
    if (auto perso = std::dynamic_pointer_cast<match::PersoGrafMain>(figure)) perso->setOrientation(0);
    if (bitmap) {
        addChild(teamui::bitmapOf(figure));
    } else {
        addChild(figure);
    }
}

// ---- the screen -------------------------------------------------------------------------

void ShirtManager::init() {
    initMenu();
    vShirts = Json::array();
    showMenu(0);
    loadShirts();
    screenkit::pageView("ShirtManager");
}

void ShirtManager::loadShirts() {
    if (Online* s = screenkit::server())
        s->getShirtList(OnlineCallback<void(const std::shared_ptr<Json>&)>(
            rt::Owner(this), [this](const std::shared_ptr<Json>& data) { onList(data); }));
}

void ShirtManager::onList(const std::shared_ptr<Json>& data) {
    if (data && data->is_object() && data->contains("shirts") && (*data)["shirts"].is_array()) {
        std::vector<Json> list((*data)["shirts"].begin(), (*data)["shirts"].end());
        std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) { return sortShirts(a, b) < 0; });
        vShirts = Json(list);
        showMenu(0);
        return;
    }
    Global::addLogTrace("getShirtList NULL");
    if (Global::vRoot) Global::vRoot->reconnectServer();
}

int ShirtManager::sortShirts(const Json& a, const Json& b) {
    for (const char* key : {"Categ", "XPLevel", "Price", "Code"}) {
        const Json* x = a.is_object() && a.contains(key) ? &a[key] : nullptr;
        const Json* y = b.is_object() && b.contains(key) ? &b[key] : nullptr;
        if (lessThan(x, y)) return -1;
        if (lessThan(y, x)) return 1;
    }
    return 0;
}

void ShirtManager::showActiveShirt() {
    if (vCurShirt && vCurShirt->parent() == layerMenu.get()) layerMenu->removeChild(vCurShirt);
    Online_User* user = screenkit::user();
    // Drawn at the size it is shown; the shared resolution comes back exactly as it was.
    const double resolution = Global::vResolution;
    Global::vResolution = resolution * 1.8;
    vCurShirt = rt::make<Shirt>(user ? user->getCurShirt() : "", true);
    Global::vResolution = resolution;
    vCurShirt->setName("mcActiveShirt");
    vCurShirt->setScaleX(1.8);
    vCurShirt->setScaleY(1.8);
    vCurShirt->setY(-215);
    layerMenu->addChild(vCurShirt);
    Global::adjustPos(*vCurShirt, 0, -1);
}

std::shared_ptr<rt::MovieClip> ShirtManager::newMyShirtSlot(const std::string& code) {
    auto slot = teamui::art("ShirtSlot");
    auto shirt = rt::make<Shirt>(code, false);
    rt::Point at = screenkit::posOf(slot->getChildByName("mcShirt"));
    shirt->setX(at.x);
    shirt->setY(at.y);
    slot->addChild(shirt);
    auto button = teamui::art("Menu_TextButtonMini");
    screenkit::setHtmlToFit(child<rt::TextField>(button, "txtLabel"), text("txtShirtsActivate"));
    rt::Point buttonAt = screenkit::posOf(slot->getChildByName("mcButton"));
    button->setX(buttonAt.x);
    button->setY(buttonAt.y);
    button->setScaleX(0.7);
    button->setScaleY(0.7);
    slot->addChild(button);
    // The places of the art are markers only.
    for (const char* marker : {"mcShirt", "mcCard", "mcCost", "mcButton"})
        if (auto m = slot->getChildByName(marker)) m->setVisible(false);
    auto clip = rt::make<rt::MovieClip>();
    clip->addChild(teamui::bitmapOf(slot));
    return clip;
}

std::shared_ptr<rt::MovieClip> ShirtManager::addOwnedButton(rt::DisplayObjectContainer& parent, const std::string& code,
                                                            rt::Point at) {
    auto button = addButton(
        parent, newMyShirtSlot(code), at, [this](rt::Event& e) { selectShirt(e); }, 1, code);
    button->setName("owned_" + code);
    return button;
}

void ShirtManager::showMenu(int) {
    cleanMenu();
    vPanel = nullptr;
    vCurShirt = nullptr;
    auto content = rt::make<rt::Sprite>();
    int y = 260 + addMarge(*content, 0, 260);
    showActiveShirt();
    Online_User* user = screenkit::user();

    auto title = teamui::art("ListTitle");
    screenkit::setHtml(child<rt::TextField>(title, "txtListTitle"), screenkit::bold(text("txtShirtsMyStock")));
    title->setY(y + title->height() * 0.5);
    content->addChild(title);
    y = rt::toInt(y + title->height());
    y += addMarge(*content, 0, y);

    std::vector<std::string> owned;
    std::string active = user ? user->getCurShirt() : "";
    if (user)
        for (const auto& code : user->getMyShirts())
            if (code != active) owned.push_back(code);
    int c = -1;
    if (owned.empty()) {
        auto notice = teamui::art("RecruitNoPlayerYet");
        notice->setName("mcNoShirtYet");
        notice->setMouseEnabled(false);
        notice->setMouseChildren(false);
        screenkit::setHtmlToFit(child<rt::TextField>(notice, "txtNoPlayerYet"), "<b>" + text("txtNoShirtYet") + "</b>");
        if (auto bg = child<rt::MovieClip>(notice, "mcBG")) bg->gotoAndStop(4);
        notice->setY(y + notice->height() * 0.5);
        content->addChild(notice);
        y = rt::toInt(y + notice->height());
        y += addMarge(*content, 0, y);
    } else {
        for (const auto& code : owned) {
            addOwnedButton(*content, code, rt::Point(200 * c, y + vSlotHeight / 2.0));
            if (c == 1) {
                y += vSlotHeight;
                y += addMarge(*content, 0, y);
                c = -1;
            } else {
                c += 1;
            }
        }
    }
    if (vShirts.empty()) {
        for (int i = 0; i < 20; ++i) y += addMarge(*content, 0, y);
    }

    std::string previous;
    int level = user ? user->vLevel : 0;
    int goldHeld = user ? user->vHardCurrency : 0;
    for (const Json& entry : vShirts) {
        std::string code = textAt(entry, "Code");
        if (user && user->hasShirt(code)) continue;
        std::string categ = textAt(entry, "Categ");
        if (categ != previous) {
            previous = categ;
            if (c >= 0) {
                y += vSlotHeight;
                y += addMarge(*content, 0, y);
                c = -1;
            }
            auto categTitle = teamui::art("ListTitle");
            screenkit::setHtml(child<rt::TextField>(categTitle, "txtListTitle"),
                               screenkit::bold(text("txtShirtCateg" + categ)));
            categTitle->setY(y + categTitle->height() * 0.5);
            content->addChild(categTitle);
            if (categ == "A" || categ == "B") {
                auto card = rt::make<Card>("Card", "S" + categ);
                teamui::placeOnTitle(*card, *categTitle);
                content->addChild(card);
            }
            y = rt::toInt(y + categTitle->height());
            y += addMarge(*content, 0, y);
        }
        auto slot = teamui::art("ShirtSlot");
        auto shirt = rt::make<Shirt>(code, false);
        rt::Point shirtAt = screenkit::posOf(slot->getChildByName("mcShirt"));
        shirt->setX(shirtAt.x);
        shirt->setY(shirtAt.y);
        slot->addChild(shirt);
        double slotHeight = slot->height();
        rt::Point place(200 * c, y + slotHeight * 0.5);
        if (c == 1) {
            y = rt::toInt(y + slotHeight);
            y += addMarge(*content, 0, y);
            c = -1;
        } else {
            c += 1;
        }
        int required = intAt(entry, "XPLevel");
        int price = intAt(entry, "Price");
        bool available = true, canBuy = false;
        if (level < required) {
            slot->gotoAndStop("Locked");
            screenkit::setHtmlToFit(
                child<rt::TextField>(slot, "txtInfo"),
                screenkit::bold(Global::fillText(text("txtLevelRequired"), {{"#", std::to_string(required)}})));
            available = false;
        } else if (textAt(entry, "Currency") == "Currency1") {
            slot->gotoAndStop("Gold");
            auto field = child<rt::TextField>(slot, "txtGold");
            screenkit::setHtml(field, screenkit::bold(std::to_string(price)));
            canBuy = price <= goldHeld;
            if (!canBuy && field) field->setTextColor(0xFF0000);
        } else if (has(entry, "Card")) {
            slot->gotoAndStop("Card");
            rt::Point costAt = screenkit::posOf(slot->getChildByName("mcCost"));
            slot->addChild(
                rt::make<CostBar>(user ? user->getCards(textAt(entry, "Card")) : 0, price, costAt.x, costAt.y));
            canBuy = true;
        }
        for (const char* marker : {"mcShirt", "mcCard", "mcCost", "mcButton"})
            if (auto m = slot->getChildByName(marker)) m->setVisible(false);
        auto holder = rt::make<ShirtButton>();
        holder->setName("sale_" + code);
        holder->vShirt = entry;
        holder->vCanBuy = canBuy;
        holder->vIsAvailable = available;
        holder->addChild(teamui::bitmapOf(slot));
        teamui::onTap(*holder, this, [this](rt::Event& e) { buyShirt(e); });
        holder->setX(place.x);
        holder->setY(place.y);
        content->addChild(holder);
    }
    if (c >= 0) y += vSlotHeight;
    addMarge(*content, 0, y);

    vPanel = teamui::listPanel(*layerMenu, content, 520, 90);
}

void ShirtManager::selectShirt(rt::Event& event) {
    if (vPanel && vPanel->isSlideDone) return;
    screenkit::sound(&SoundList::onSlide);
    auto button = std::dynamic_pointer_cast<rt::MovieClip>(
        event.currentTarget() ? static_cast<rt::DisplayObject*>(event.currentTarget())->shared() : nullptr);
    if (!button) return;
    std::string code = button->getProperty("vArgs").toString();
    vShirtSelected = button;
    Online_User* user = screenkit::user();
    vShirtPreviousCode = user ? user->getCurShirt() : "";
    if (Online* s = screenkit::server())
        s->selectShirt(OnlineCallback<void(bool)>(rt::Owner(this), [this](bool ok) { onSelectShirt(ok); }), code);
}

void ShirtManager::onSelectShirt(bool ok) {
    if (Global::vTopBar) Global::vTopBar->refreshTeamIcon();
    if (!ok || !vShirtSelected || !vShirtSelected->parent()) {
        // The backend kept the shirt it had: the screen shows the account as it stands.
        showMenu(0);
        if (!ok) screenkit::message(screenkit::currentScreen(), text("txtErrorOccured"));
        return;
    }
    auto parent = vShirtSelected->parent();
    if (!vShirtPreviousCode.empty())
        addOwnedButton(*parent, vShirtPreviousCode, rt::Point(vShirtSelected->x(), vShirtSelected->y()));
    parent->removeChild(vShirtSelected.get());
    vShirtSelected = nullptr;
    showActiveShirt();
}

void ShirtManager::buyShirt(rt::Event& event) {
    if (vPanel && vPanel->isSlideDone) return;
    auto button = dynamic_cast<ShirtButton*>(event.currentTarget());
    if (!button || !button->vIsAvailable) return;
    screenkit::sound(&SoundList::onButton);
    const Json& entry = button->vShirt;
    Online_User* user = screenkit::user();
    int gold = user ? user->vHardCurrency : 0;
    int price = intAt(entry, "Price");
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    if (!button->vCanBuy) {
        std::string html = Global::fillText(text("txtNotEnoughGold"), {{"#", std::to_string(price - gold)}}) +
                           "<br><br>" + text("txtAskGoShop");
        screenkit::message(
            this, html,
            [weak](bool yes, const MsgBox::ArgsPtr&) {
                if (auto self = std::dynamic_pointer_cast<ShirtManager>(weak.lock())) self->goShop(yes);
            },
            MsgBox::TYPE_YESNO);
        return;
    }
    std::string html;
    if (has(entry, "Currency")) {
        html = Global::fillText(text("txtBuyConfirmGold"), {{"µ", std::to_string(price)}, {"#", text("txtThisShirt")}},
                                false);
    } else if (has(entry, "Card")) {
        std::string card = textAt(entry, "Card");
        int held = user ? user->getCards(card) : 0;
        if (held < price) {
            if (vPanel) vPanel->vPause = true;
            showNotEnoughCards(price - held, [weak] {
                if (auto self = std::dynamic_pointer_cast<ShirtManager>(weak.lock())) self->restartPanel();
            });
            return;
        }
        html = Global::fillText(text("txtBuyConfirmCard"),
                                {{"#", std::to_string(price)}, {"µ", text("txtCard" + card)}}, false);
    } else {
        Global::addLogTrace("buyShirt error : " + entry.dump(-1, ' ', false, Json::error_handler_t::replace));
        return;
    }
    if (vPanel) vPanel->vPause = true;
    std::string code = textAt(entry, "Code");
    screenkit::message(
        this, html,
        [weak, code](bool yes, const MsgBox::ArgsPtr&) {
            if (auto self = std::dynamic_pointer_cast<ShirtManager>(weak.lock())) self->buyShirtConfirm(yes, code);
        },
        MsgBox::TYPE_YESNO);
}

void ShirtManager::buyShirtConfirm(bool yes, const std::string& code) {
    if (vPanel) vPanel->vPause = false;
    if (!yes) return;
    cleanMenu();
    vPanel = nullptr;
    if (Online* s = screenkit::server())
        s->buyShirt(OnlineCallback<void(bool)>(rt::Owner(this), [this](bool ok) { onBuyShirt(ok); }), code);
}

void ShirtManager::onBuyShirt(bool ok) {
    if (Global::vTopBar) Global::vTopBar->refresh();
    if (ok) screenkit::sound(&SoundList::onGift);
    showMenu(0);
    if (!ok) screenkit::message(screenkit::currentScreen(), text("txtErrorOccured"));
}

void ShirtManager::goShop(bool yes) {
    if (yes) screenkit::launch("Shop");
}

void ShirtManager::restartPanel() {
    if (vPanel) vPanel->vPause = false;
}
