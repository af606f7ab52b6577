/*
 * Fills the account record from a backend response and answers questions about squad, cards and
 * shirts from it. parseDetails builds the pieces and counts aside, then replaces the old values in
 * one go, so a rejected response changes nothing. Squad queries search vChars by code or by
 * position, where 1 to 3 are the team. Card counts pass through addCards both when loading and
 * when the shell adds some, so the same exclusions hold for both.
 */
#include "online/Online_User.h"

#include "app/Global.h"
#include "backend/api/responses/BackendResponses.h"
#include "online/Online.h"
#include "runtime/display/Sprite.h"
#include "runtime/value/Numbers.h"

using backend::Json;

namespace {

// An absent member counts as 0, so optional numbers in the details need no test at the call.
int intOf(const Json* v) { return v ? rt::toInt(backend::BackendData::numberOf(*v)) : 0; }

std::optional<std::string> textAt(const Json& o, const char* key) {
    const Json* v = backend::BackendData::memberOf(o, key);
    return v ? backend::BackendData::textOf(*v) : std::nullopt;
}

}  // namespace

Online_User::Online_User(std::string userId, const Online* session) : vUserId(std::move(userId)), vSession(session) {
    // The raw session pointer cannot tell whether its object still exists; the token expires with
    // the session, and session() tests it before giving the pointer out.
    if (session) vSessionAlive = session->lifetimeToken();
}

const Online* Online_User::session() const {
    if (vSession && !vSessionAlive.expired()) return vSession;
    return nullptr;
}

// Returns nothing on success and the reason on failure. New checks that can reject the response
// belong above the first assignment to a member, or a failure would leave the record half changed.
std::optional<std::string> Online_User::parseDetails(const backend::AccountDetailsResponse& details) {
    backend::JsonPtr data = details.getScriptData();
    if (!data || !data->is_object()) return std::string("the details have no script data");
    const Json& sd = *data;

    // Everything is read into new values first; the record changes only once all of it read.
    std::vector<std::shared_ptr<Online_Char>> chars;
    if (const Json* list = backend::BackendData::memberOf(sd, "Characters")) {
        if (!list->is_object()) return std::string("Characters is not an object");
        for (auto it = list->begin(); it != list->end(); ++it) {
            const Json& entry = it.value();
            if (!entry.is_object()) return "the piece " + it.key() + " is not an object";
            const Json* attributes = backend::BackendData::memberOf(entry, "Attributes");
            if (!attributes || !attributes->is_object()) return "the piece " + it.key() + " has no attributes";
            // The piece gets this account as its owner before its vitality is set, because
            // setVitality reads the hit point bases from the owner's session.
            auto piece = std::make_shared<Online_Char>(this, it.key(), textAt(entry, "Name").value_or(""));
            piece->setForce(intOf(backend::BackendData::memberOf(*attributes, "Force")));
            piece->setSpeed(intOf(backend::BackendData::memberOf(*attributes, "Speed")));
            piece->setVitality(intOf(backend::BackendData::memberOf(*attributes, "Vitality")));
            piece->vPosition = intOf(backend::BackendData::memberOf(entry, "Position"));
            piece->vNbUpgrades = intOf(backend::BackendData::memberOf(entry, "NbUpgrades"));
            piece->vCategory = textAt(entry, "Categ").value_or("");
            piece->vStatus = textAt(entry, "Status").value_or("");
            if (const Json* job = backend::BackendData::memberOf(entry, "Job")) {
                if (!job->is_object()) return "the job of " + it.key() + " is not an object";
                piece->vJob = *job;
            }
            chars.push_back(piece);
        }
    }
    const Json* xp = backend::BackendData::memberOf(sd, "XP");
    if (xp && !xp->is_object()) return std::string("XP is not an object");
    const Json* shirts = backend::BackendData::memberOf(sd, "Shirts");
    if (shirts && !shirts->is_object()) return std::string("Shirts is not an object");
    // Counts wait here because a later check could still reject the response; they enter vCards at
    // the very end.
    std::map<std::string, int> goods;
    backend::JsonPtr vg = details.getVirtualGoods();
    if (vg && !vg->is_null()) {
        if (!vg->is_object()) return std::string("virtualGoods is not an object");
        for (auto it = vg->begin(); it != vg->end(); ++it) goods[it.key()] = intOf(&it.value());
    }

    auto location = details.getLocation();
    vCountry = location ? location->getCountry() : std::nullopt;
    vTrophy = intOf(backend::BackendData::memberOf(sd, "trophies"));
    double gold = details.getCurrency1();
    vHardCurrency = rt::toInt(gold);
    vChars = std::move(chars);
    // Without an XP block the earlier points and level stay, whereas trophies fall back to 0 when
    // their member is absent.
    if (xp) {
        vXP = intOf(backend::BackendData::memberOf(*xp, "points"));
        vLevel = intOf(backend::BackendData::memberOf(*xp, "level"));
    }
    if (const Json* next = backend::BackendData::memberOf(sd, "NextRegCardTime")) {
        // The value is divided by 1000 and rounded to a whole number: 1499 becomes 1 and 1500
        // becomes 2. When the member is absent, the earlier value stays, which is -1 before the
        // first load.
        vNextRegCardTime = rt::roundHalfUp(backend::BackendData::numberOf(*next) / 1000);
    }
    // Absent shirts are stored as JSON null, which clears those of the previous load; hasShirt
    // then answers false and getMyShirts gives an empty list.
    parseShirts(shirts ? *shirts : Json());
    vCurShirt = textAt(sd, "ActiveShirt");
    // Starting from an empty map makes the load replace the counts; adding to the old map would
    // double them on every reload.
    vCards = std::map<std::string, int>();
    for (const auto& [code, count] : goods) addCards(code, count);
    return std::nullopt;
}

std::shared_ptr<Online_Char> Online_User::getChar(const std::string& code) const {
    for (const auto& c : vChars) {
        if (c->vCharId == code) return c;
    }
    return nullptr;
}

// The first piece in squad order wins, and null means that the position is empty.
std::shared_ptr<Online_Char> Online_User::getCharAtPosition(int position) const {
    for (const auto& c : vChars) {
        if (c->vPosition == position) return c;
    }
    return nullptr;
}

bool Online_User::isTeamComplete() const {
    for (int p = 1; p <= 3; ++p) {
        if (!getCharAtPosition(p)) return false;
    }
    return true;
}

// Stricter than isTeamComplete: a piece that is training or injured fills its position but keeps
// the team from being ready.
bool Online_User::isTeamReady() const {
    for (int p = 1; p <= 3; ++p) {
        auto c = getCharAtPosition(p);
        if (!c || !c->isActive()) return false;
    }
    return true;
}

std::string Online_User::getCharIdAtPosition(int position) const {
    auto piece = getCharAtPosition(position);
    return piece ? piece->vCharId : "";
}

std::shared_ptr<rt::DisplayObject> Online_User::getPersoGraf(int position, bool menu) {
    auto sprite = rt::make<rt::Sprite>();
    for (const auto& c : vChars) {
        // Pieces elsewhere are skipped, and so are all of them while no figure maker is bound. The
        // caller still gets a sprite, never null, so it can be placed without a test.
        if (c->vPosition != position || !vFigureMaker) continue;
        if (auto figure = vFigureMaker(*c, vCurShirt.value_or(""), menu)) sprite->addChild(figure);
    }
    sprite->setScaleX(1.3);
    sprite->setScaleY(1.3);
    return sprite;
}

std::string Online_User::getTeamDesc() const {
    Json desc = Json::object();
    // With no shirt chosen the key is still written, with a JSON null, so the description has the
    // same keys either way.
    desc["shirt"] = vCurShirt ? Json(*vCurShirt) : Json();
    desc["boosters"] = getBoostersPlayable();
    for (int p = 1; p <= 3; ++p) {
        bool found = false;
        for (const auto& c : vChars) {
            if (c->vPosition != p) continue;
            found = true;
            desc["player" + std::to_string(p)] = {{"code", c->vCharId},           {"name", c->vName},
                                                  {"force", c->getForce()},       {"speed", c->getSpeed()},
                                                  {"vitality", c->getVitality()}, {"category", c->vCategory}};
        }
        if (!found) {
            Global::myTrace("Not enough player in team");
            // One empty position discards the whole description, so a caller can take "" as the
            // sign that no match can start with this team.
            return "";
        }
    }
    return desc.dump();
}

std::vector<std::string> Online_User::getBoostersPlayable() const {
    std::vector<std::string> list;
    if (getCards("BA") > 0) list.push_back("BA");
    while (list.size() > 3) list.pop_back();
    return list;
}

int Online_User::getCards(const std::string& code) const {
    if (!vCards) return 0;
    auto it = vCards->find(code);
    return it == vCards->end() ? 0 : it->second;
}

// Stores the count as given, even 0 or less, and does not apply the exclusions of addCards.
// Nothing happens while vCards holds no map.
void Online_User::setCards(const std::string& code, int count) {
    if (vCards) (*vCards)[code] = count;
}

void Online_User::addCards(const std::string& code, int count) {
    // The codes G5 and G10 are not kept as cards, so getCards gives 0 for them unless setCards
    // stored a count.
    if (!vCards || code == "G5" || code == "G10") return;
    auto it = vCards->find(code);
    if (it != vCards->end()) {
        int sum = it->second + count;
        // Only a sum below zero removes the entry: 3 cards with -3 added stay listed with count 0,
        // while -4 erases the code. getCards answers 0 in both cases.
        if (sum < 0) vCards->erase(it);
        else it->second = sum;
        return;
    }
    // A code not yet held is added only with a positive count, so taking away cards that are not
    // there leaves no negative entry.
    if (count > 0) (*vCards)[code] = count;
}

bool Online_User::hasShirt(const std::string& code) const {
    if (!vShirts.is_object()) return false;
    auto it = vShirts.find(code);
    // A shirt code whose value is null counts as not owned.
    return it != vShirts.end() && !it->is_null();
}

std::vector<std::string> Online_User::getMyShirts() const {
    std::vector<std::string> out;
    if (!vShirts.is_object()) return out;
    // The codes come out sorted, since a JSON object of this library keeps its keys in order.
    for (auto it = vShirts.begin(); it != vShirts.end(); ++it) out.push_back(it.key());
    return out;
}
