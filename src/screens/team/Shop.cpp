#include "screens/team/Shop.h"

#include <algorithm>
#include <cctype>

#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/SlidePanel.h"
#include "app/TopBar.h"
#include "display/Toolz.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/team/Card.h"
#include "screens/team/Countdown.h"
#include "screens/team/TeamUi.h"

using screenkit::text;
using teamui::child;
using Json = nlohmann::json;

namespace {

int gold() {
    Online_User* user = screenkit::user();
    return user ? user->vHardCurrency : 0;
}

}  // namespace

// ---- the screen -------------------------------------------------------------------------

void Shop::init() {
    if (Global::vTopBar) Global::vTopBar->setTab(1);
    initMenu();
    loadStore();
    screenkit::pageView("Shop");
}

void Shop::loadStore() {
    showLoading();
    loadItemsToBuy();
}

void Shop::loadItemsToBuy() {
    if (Online* s = screenkit::server())
        s->getShopVirtualGoods(OnlineCallback<void(const Json&)>(
            rt::Owner(this), [this](const Json& goods) { onShopVirtualGoods(goods); }));
}

void Shop::onShopVirtualGoods(const Json& goods) {
    vGoods = goods.is_array() ? goods : Json::array();
    showMenu(0);
}

double Shop::addTitle(rt::DisplayObjectContainer& container, const std::string& key, double y) {
    auto title = teamui::art("ListTitle");
    screenkit::setHtml(child<rt::TextField>(title, "txtListTitle"), screenkit::bold(text(key)));
    title->setY(y + title->height() * 0.5);
    container.addChild(title);
    return y + title->height();
}

bool Shop::checkSlideDone() const { return !vPanel || !vPanel->isSlideDone; }

void Shop::showMenu(int) {
    cleanMenu();
    vPanel = nullptr;
    auto content = rt::make<rt::Sprite>();
    int y0 = addMarge(*content, 0, 0);
    int y = rt::toInt(addTitle(*content, "txtShopCards", y0 - 30));
    int c = -1;
    double lastHeight = 0;
    std::weak_ptr<void> alive = lifetimeToken();
    for (const Json& good : vGoods) {
        std::string type = screenkit::textAt(good, "type");
        std::string code = screenkit::textAt(good, "code");
        std::string price = std::to_string(rt::toInt(screenkit::intAt(good, "price")));
        auto item = rt::make<Buyable>(this, type, code, price, rt::toInt(screenkit::intAt(good, "nb")),
                                      std::max(0.0, screenkit::numberAt(good, "time")));
        item->setName("good_" + code);
        item->setActionCondition([this, alive] { return alive.expired() ? false : checkSlideDone(); });
        lastHeight = item->height();
        item->setX(200 * c);
        item->setY(y + lastHeight * 0.5);
        content->addChild(item);
        if (c == 1) {
            y = rt::toInt(y + lastHeight + 20);
            c = -1;
        } else {
            c += 1;
        }
    }
    if (c != -1) y = rt::toInt(y + lastHeight + 50);
    addMarge(*content, 0, y);
    vPanel = teamui::listPanel(*layerMenu, content, 740, -20);
}

void Shop::buyGood(const std::string& code, bool direct) {
    vDirectBuy = direct;
    if (Online* s = screenkit::server())
        s->buyVirtualGood(
            OnlineCallback<void(bool, const std::shared_ptr<Json>&)>(
                rt::Owner(this), [this](bool ok, const std::shared_ptr<Json>& goods) { afterBuyVG(ok, goods); }),
            code);
}

void Shop::afterBuyVG(bool success, const std::shared_ptr<Json>& goods) {
    if (Global::vTopBar) Global::vTopBar->refresh();
    if (!success) {
        screenkit::message(this, "Buy Error", [](bool, const MsgBox::ArgsPtr&) { reloadStore(); });
        return;
    }
    showMenu(0);
    if (!goods || !goods->is_array() || goods->empty()) return;
    auto args = std::make_shared<MsgBox::Args>();
    args->direct = vDirectBuy;
    Online_User* user = screenkit::user();
    for (const Json& g : *goods) {
        if (!g.is_string()) continue;
        const std::string& code = g.get_ref<const std::string&>();
        args->cards.push_back(code);
        // The box credits each card as it reveals it, once. Gold cards are already in the
        // balance the backend answered: their gold is held back here and the reveal brings
        // it, so that it is counted once too (a direct box shows one card and adds no gold).
        if (user && !vDirectBuy && (code == "G5" || code == "G10")) user->vHardCurrency -= code == "G5" ? 5 : 10;
    }
    if (Global::vTopBar) Global::vTopBar->refresh();
    MsgBox::Callback closed = nullptr;
    if (vDirectBuy) closed = [](bool, const MsgBox::ArgsPtr&) { reloadStore(); };
    screenkit::message(this, text("txtNewCardBought"), closed, MsgBox::TYPE_NEWCARD, args);
}

void Shop::goBack() {
    if (Global::vRoot) Global::vRoot->goMainMenu();
}

void Shop::reloadStore() {
    if (Global::vTopBar) Global::vTopBar->refresh();
    screenkit::launch("Shop");
}

// ---- one good ---------------------------------------------------------------------------

int Buyable::priceValue(const std::string& price) {
    size_t i = 0;
    while (i < price.size() && std::isdigit(static_cast<unsigned char>(price[i]))) ++i;
    if (i == 0) return 0;
    return rt::toInt(rt::toNumber(price.substr(0, i)));
}

Buyable::Buyable(Shop* shop, std::string type, std::string code, std::string price, int nb, double time)
    : vShop(shop), vType(std::move(type)), vCode(std::move(code)), vNb(nb) {
    if (shop) vShopAlive = shop->lifetimeToken();
    vItem = teamui::art("ShopItem");
    addChild(vItem);
    auto place = vItem->getChildByName("mcCard");
    rt::Point at = screenkit::posOf(place);
    double scale = place ? place->scaleX() : 1;
    if (vType == "Card") {
        auto card = rt::make<Card>("Card", vCode);
        card->setX(at.x);
        card->setY(at.y);
        card->setScaleX(scale);
        card->setScaleY(place ? place->scaleY() : 1);
        vItem->addChild(card);
        vTitle = text("txtCard" + vCode);
    } else if (vType == "Pack") {
        // Card backs 10 apart and turned 4 degrees further each, the whole fan a little smaller
        // per card. A large pack keeps within the fan of MAX_FAN_CARDS (closer cards, smaller
        // turns) and never shrinks below half the place's scale, so it stays in its item and
        // in sight.
        double gaps = vNb - 1;
        double wide = MAX_FAN_CARDS - 1;
        double step = gaps > wide ? 10 * wide / gaps : 10;
        double turn = gaps > wide ? 4 * wide / gaps : 4;
        double s = std::max(scale - 0.04 * gaps, scale * MIN_PACK_SCALE);
        for (int i = 0; i < vNb; ++i) {
            auto card = rt::make<Card>("Card", "?");
            card->setX(at.x + step * i - step * gaps / 2);
            card->setY(at.y);
            card->setScaleX(s);
            card->setScaleY(s);
            card->setRotation(turn * i - turn * gaps / 2);
            vItem->addChild(card);
        }
        vTitle = vNb == 1 ? text("txtPack1") : Global::fillText(text("txtPackN"), {{"#", std::to_string(vNb)}});
    } else {
        Global::myTrace("Buyable unknown type=" + vType);
    }
    screenkit::setHtmlToFit(child<rt::TextField>(vItem, "txtTitle"), screenkit::bold(vTitle));
    vCanBuy = priceValue(price) <= gold();
    setPrice(price);
    teamui::onTap(*this, this, [this](rt::Event& e) { buyGood(e); });
    if (!vCanBuy)
        if (auto field = child<rt::TextField>(vItem, "txtGold")) field->setTextColor(0xFF0000);
    if (time >= 1) {
        vBuyDirect = true;
        std::weak_ptr<void> alive = lifetimeToken();
        vCountdown = rt::make<Countdown>(
            [this, alive] {
                if (!alive.expired()) reloadStore();
            },
            time, true);
        vCountdown->setRefreshIcon();
        rt::Point clockAt = screenkit::posOf(vItem->getChildByName("mcCountDown"));
        vCountdown->setX(clockAt.x);
        vCountdown->setY(clockAt.y);
        vItem->addChild(vCountdown);
    }
}

void Buyable::setPrice(const std::string& price) {
    vPrice = price;
    screenkit::setHtmlToFit(child<rt::TextField>(vItem, "txtGold"), screenkit::bold(price));
}

void Buyable::buyGood(rt::Event&) {
    // A tap that ends a drag of the list is no tap on a good: no box of any kind.
    if (vActionCondition && !vActionCondition()) return;
    screenkit::sound(&SoundList::onButton);
    if (!vCanBuy) {
        int missing = priceValue(vPrice) - gold();
        screenkit::message(this, Global::fillText(text("txtNotEnoughGold"), {{"#", std::to_string(missing)}}));
        return;
    }
    std::string html = Global::fillText(text("txtBuyConfirmGold"),
                                        {{"µ", Global::escapeHtml(vPrice)}, {"#", "'" + vTitle + "'"}}, false);
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::message(
        screenkit::currentScreen(), html,
        [weak](bool yes, const MsgBox::ArgsPtr&) {
            auto self = std::dynamic_pointer_cast<Buyable>(weak.lock());
            if (!yes || !self) return;
            if (Shop* shop = self->shop()) shop->buyGood(self->vCode, self->vBuyDirect);
        },
        MsgBox::TYPE_YESNO);
}

void Buyable::reloadStore() { Shop::reloadStore(); }
