/*
 * Turns a JSON team description into three bodies, a shirt code and a booster list. parseTeam
 * checks the size, the syntax and the presence of all three players before it reads any field, and
 * fromDescription wraps it to return either a filled team or null. Wrong or missing fields inside
 * a player do not refuse the team: texts become empty and attributes 0.
 */
#include "match/core/VRN_Team.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "match/core/Numbers.h"

namespace match {

namespace {

using nlohmann::json;

std::string textOf(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return "";
    return it->get<std::string>();
}

// The integer conversion of an attribute, within the game's range: a number or numeric text,
// truncated; missing, NaN or negative gives 0, huge gives the maximum.
int attributeOf(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return 0;
    double v = 0;
    if (it->is_number()) v = it->get<double>();
    else if (it->is_string()) v = rt::toNumber(it->get<std::string>());
    else if (it->is_boolean()) v = it->get<bool>() ? 1 : 0;
    // Written as a negation so that NaN, for which v > 0 is false, also ends here and does not
    // reach the integer cast.
    if (!(v > 0)) return 0;
    // Must precede the cast, since converting a double beyond the range of int is undefined; 250
    // becomes 100.
    if (v > VRN_Team::MAX_ATTRIBUTE) return VRN_Team::MAX_ATTRIBUTE;
    return static_cast<int>(std::trunc(v));
}

bool fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

}  // namespace

bool VRN_Team::parseTeam(int side, std::string_view description, std::string* error) {
    vBrobs.clear();
    vBoosters.clear();
    if (description.size() > MAX_DESC) return fail(error, "team description too long");
    // The last argument turns parse exceptions off: malformed text yields a discarded value,
    // tested next.
    json d = json::parse(description.begin(), description.end(), nullptr, false);
    if (d.is_discarded() || !d.is_object()) return fail(error, "team description is not a JSON object");
    for (int i = 1; i <= 3; ++i) {
        auto it = d.find("player" + std::to_string(i));
        if (it == d.end() || !it->is_object()) return fail(error, "team description lacks player" + std::to_string(i));
    }
    vDesc = std::string(description);
    vShirtCode = textOf(d, "shirt");
    auto boosters = d.find("boosters");
    if (boosters != d.end() && boosters->is_array())
        for (const json& b : *boosters) {
            if (b.is_string()) vBoosters.push_back(Booster{b.get<std::string>(), 0, true});
            else vBoosters.push_back(Booster{"", 1, false});
        }
    for (int i = 1; i <= 3; ++i) {
        // On a mutable json, operator[] would insert a null for an absent key; the earlier loop
        // has established that this player exists.
        const json& p = d["player" + std::to_string(i)];
        auto b = std::make_shared<VRN_Brob>(side, attributeOf(p, "force"), attributeOf(p, "speed"),
                                            attributeOf(p, "vitality"));
        b->vCategory = textOf(p, "category");
        b->vCharCode = textOf(p, "code");
        b->vShirtCode = vShirtCode;
        b->vName = textOf(p, "name");
        b->vPosition = i;
        // Player 1 lands at index 0, so vPosition is one more than the index in vBrobs.
        vBrobs.push_back(b);
    }
    return true;
}

std::shared_ptr<VRN_Team> VRN_Team::fromDescription(int side, std::string_view description, std::string* error) {
    auto t = std::make_shared<VRN_Team>();
    if (!t->parseTeam(side, description, error)) return nullptr;
    return t;
}

}  // namespace match
