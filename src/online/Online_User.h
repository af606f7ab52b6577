#pragma once
// The signed-in player's account between two loads from the backend: the squad, card
// counts, gold, experience and level, trophies, shirts, country and the next free card. The
// session holds one and fills it from the account details; it writes the team description
// that goes to the backend when a match starts.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/OnlineLink.h"
#include "online/Online_Char.h"
#include "runtime/events/Lifetime.h"

namespace backend {
class AccountDetailsResponse;
}
namespace rt {
class DisplayObject;
}
class Online;

class Online_User : public AccountLink {
public:
    explicit Online_User(std::string userId, const Online* session = nullptr);

    std::vector<std::shared_ptr<Online_Char>> vChars;
    std::string vUserId;
    // Good code → count; std::map keeps the codes in a stable order.
    std::optional<std::map<std::string, int>> vCards = std::map<std::string, int>();
    int vXP = 0;
    int vLevel = 0;
    int vHardCurrency = 0;
    double vNextRegCardTime = -1;
    int vTrophy = 0;
    std::optional<std::string> vCurShirt;
    std::optional<std::string> vCountry;
    nlohmann::json vShirts;  // null, or an object keyed by shirt code

    // Fills the record from the account details. The details are read whole first: when
    // they are damaged (no script data, a piece entry that is no object, a value of the
    // wrong type) the record is left as it was and the reason is returned.
    std::optional<std::string> parseDetails(const backend::AccountDetailsResponse& details);
    // Pieces are shared: one kept by a screen stays valid after the next load replaced the
    // squad (it is then no longer the squad's).
    std::shared_ptr<Online_Char> getChar(const std::string& code) const;
    std::shared_ptr<Online_Char> getCharByCode(const std::string& code) const { return getChar(code); }
    bool hasChar(const std::string& code) const { return getChar(code) != nullptr; }
    std::shared_ptr<Online_Char> getCharAtPosition(int position) const;
    bool isTeamComplete() const;
    bool isTeamReady() const;
    // The menu figure of the piece at a position, scaled 1.3; its figures come from the
    // figure maker that the match layer binds (none: an empty sprite).
    std::shared_ptr<rt::DisplayObject> getPersoGraf(int position, bool menu = false) override;
    // The team description as JSON text, or "" when a team position is empty.
    std::string getTeamDesc() const;
    std::vector<std::string> getBoostersPlayable() const;
    int getCards(const std::string& code) const;
    void setCards(const std::string& code, int count);
    void addCards(const std::string& code, int count) override;

    // The account as the shell's top bar reads and animates it.
    int getLevel() const override { return vLevel; }
    void setLevel(int level) override { vLevel = level; }
    int getXP() const override { return vXP; }
    void setXP(int xp) override { vXP = xp; }
    int getTrophy() const override { return vTrophy; }
    void setTrophy(int trophies) override { vTrophy = trophies; }
    int getHardCurrency() const override { return vHardCurrency; }
    void setHardCurrency(int gold) override { vHardCurrency = gold; }
    std::string getCurShirt() const override { return vCurShirt.value_or(""); }
    std::string getCharIdAtPosition(int position) const override;
    void parseShirts(const nlohmann::json& shirts) { vShirts = shirts; }
    bool hasShirt(const std::string& code) const;
    std::vector<std::string> getMyShirts() const;

    // The session this account belongs to (its tables and server clock); null once it is
    // gone or when none was given.
    const Online* session() const;

    // Builds the figure of one piece for getPersoGraf (piece, shirt code, menu flag); bound by
    // the match layer, which owns the piece graphics.
    static inline std::function<std::shared_ptr<rt::DisplayObject>(const Online_Char&, const std::string&, bool)>
        vFigureMaker;

private:
    const Online* vSession = nullptr;
    std::weak_ptr<void> vSessionAlive;
};
