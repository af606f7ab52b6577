#pragma once
// What the shell asks of the online session (`Online`, Global::vServer) and of the signed-in
// account (`Online_User`), both in the layer above the shell. The online layer makes its
// classes implement these and binds Global::vServerFactory and Global::vServerLink at
// start-up; until then the start-up chain stops where it would create the session.
#include <functional>
#include <memory>
#include <string>

namespace rt {
class DisplayObject;
}

class AccountLink {
public:
    virtual ~AccountLink() = default;
    // The counters the top bar shows, and writes step by step while it animates a gain.
    virtual int getLevel() const = 0;
    virtual void setLevel(int level) = 0;
    virtual int getXP() const = 0;
    virtual void setXP(int xp) = 0;
    virtual int getTrophy() const = 0;
    virtual void setTrophy(int trophies) = 0;
    virtual int getHardCurrency() const = 0;
    virtual void setHardCurrency(int gold) = 0;
    // The current shirt code (vCurShirt).
    virtual std::string getCurShirt() const = 0;
    // The piece code (vCharId) at squad position 1, 2 or 3; empty when none is there.
    virtual std::string getCharIdAtPosition(int position) const = 0;
    // A new figure of the piece at that position in the player's shirt; null when none.
    virtual std::shared_ptr<rt::DisplayObject> getPersoGraf(int position, bool small) = 0;
    // Adds count cards of the code to the account's local count (gold packs ignored).
    virtual void addCards(const std::string& code, int count) = 0;
};

class SessionLink {
public:
    virtual ~SessionLink() = default;
    // Connects; onConnect(true) once when the backend is available, onDisconnect() once when an
    // established connection is lost. After the fifth failed attempt the session calls
    // Main::onCantConnect instead.
    virtual void init(std::function<void(bool)> onConnect, std::function<void()> onDisconnect) = 0;
    virtual bool isLogged() const = 0;
    // Stops a running match, closes the connection and the connection check; no callback follows.
    virtual void forceDisconnect() = 0;
    virtual void setCurrentLang(const std::string& code) = 0;
    // The experience that fills the bar below that level (0 when the table has no entry).
    virtual int getXPForLevel(int level) const = 0;
    // The signed-in account, null before login.
    virtual AccountLink* account() = 0;
};
