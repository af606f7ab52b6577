#pragma once
// The shop: cards and packs of cards for gold. The catalogue comes from the backend each time
// the screen opens; a purchase goes to the backend and the cards received are revealed in a
// new-card box. Buyable is the widget of one good of the list.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/MenuXXX.h"
#include "runtime/display/Sprite.h"

class SlidePanel;
class Countdown;

class Shop : public MenuXXX {
public:
    Shop() = default;

    nlohmann::json vGoods = nlohmann::json::array();
    std::shared_ptr<SlidePanel> vPanel;
    bool vDirectBuy = false;

    void init() override;
    void loadStore();
    void loadItemsToBuy();
    void onShopVirtualGoods(const nlohmann::json& goods);
    void showMenu(int mode = 0);
    double addTitle(rt::DisplayObjectContainer& container, const std::string& key, double y);
    bool checkSlideDone() const;
    void buyGood(const std::string& code, bool direct = false);
    void afterBuyVG(bool success, const std::shared_ptr<nlohmann::json>& goods = nullptr);
    void goBack();
    static void reloadStore();
};

class Buyable : public rt::Sprite {
public:
    Buyable(Shop* shop, std::string type, std::string code, std::string price, int nb, double time = 0);

    Shop* vShop = nullptr;  // the shop that made it, which holds it (see shop())
    std::string vType;
    std::string vCode;
    std::string vPrice;
    int vNb = 0;
    std::shared_ptr<rt::MovieClip> vItem;
    std::string vTitle;
    bool vCanBuy = false;
    bool vBuyDirect = false;
    std::function<bool()> vActionCondition;
    std::shared_ptr<Countdown> vCountdown;

    void setPrice(const std::string& price);
    void setActionCondition(std::function<bool()> f) { vActionCondition = std::move(f); }
    void buyGood(rt::Event& event);
    void reloadStore();

    // The leading digits of a price text as an integer (0 without any).
    static int priceValue(const std::string& price);
    // The smallest scale of a pack's card backs, as a share of the card place's own, and the
    // number of cards whose fan a larger pack keeps within.
    static constexpr double MIN_PACK_SCALE = 0.5;
    static constexpr int MAX_FAN_CARDS = 7;

private:
    Shop* shop() const { return vShop && !vShopAlive.expired() ? vShop : nullptr; }
    std::weak_ptr<void> vShopAlive;
};
