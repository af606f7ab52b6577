#pragma once
// A developer screen reached from the developer menu: the runtime's version texts, the
// switch of the match's aiming preview, test gifts asked of the backend for the signed-in
// account (levels, gold, cards), and tests of the share sheet and the social sign-in. Its
// labels are fixed texts, partly in French, not language keys.
#include <memory>
#include <string>

#include "app/MenuXXX.h"

class MyShare;

class MenuOptions : public MenuXXX {
public:
    MenuOptions() = default;

    std::shared_ptr<MyShare> vShare;

    void init() override;
    void showMenu(int n = 0);
    void changeAiming();
    void changePerso();
    void tempAddLevel();
    void tempGiveMoney();
    void tempGiveFullCards();
    void goWait();
    void goBack();
    void testShare();
    void testFacebook();
    void onFacebookMsg(const std::string& message);
    void goOptions();
    void rasterizeImages(torvik::mcToBitmapQueue&) override {}

    // The subject of the mail that hands a sign-in answer to the developer.
    static constexpr const char* FACEBOOK_MAIL_SUBJECT = "Brobs - Facebook token";

private:
    void gift(const std::string& todo, int value);
};
