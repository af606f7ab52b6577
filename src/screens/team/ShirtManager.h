#pragma once
// The shirt manager: the active shirt in large at the top; the shirts the player owns (a tap
// wears one); the shirts for sale by category, priced in gold or shirt cards, or locked until
// a level. Shirts are shown on the figure of the piece at team position 1. Shirt is the
// figure widget of one shirt.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/MenuXXX.h"
#include "runtime/display/Sprite.h"

class SlidePanel;

// A button of the sale list: its catalogue entry and whether it can be bought.
class ShirtButton : public rt::MovieClip {
public:
    nlohmann::json vShirt;
    bool vCanBuy = false;
    bool vIsAvailable = false;
};

class Shirt : public rt::Sprite {
public:
    explicit Shirt(const std::string& code, bool bitmap = true);
};

class ShirtManager : public MenuXXX {
public:
    ShirtManager() = default;

    nlohmann::json vShirts = nlohmann::json::array();
    std::shared_ptr<SlidePanel> vPanel;
    int vSlotHeight = 208;
    std::shared_ptr<rt::DisplayObject> vCurShirt;
    std::shared_ptr<rt::MovieClip> vShirtSelected;
    std::string vShirtPreviousCode;

    void init() override;
    void loadShirts();
    void onList(const std::shared_ptr<nlohmann::json>& data);
    static int sortShirts(const nlohmann::json& a, const nlohmann::json& b);
    void showMenu(int mode = 0);
    void showActiveShirt();
    std::shared_ptr<rt::MovieClip> newMyShirtSlot(const std::string& code);
    void selectShirt(rt::Event& event);
    void onSelectShirt(bool ok = true);
    void buyShirt(rt::Event& event);
    void buyShirtConfirm(bool yes, const std::string& code);
    void onBuyShirt(bool ok = true);
    void goShop(bool yes);
    void restartPanel();

private:
    std::shared_ptr<rt::MovieClip> addOwnedButton(rt::DisplayObjectContainer& parent, const std::string& code,
                                                  rt::Point at);
};
