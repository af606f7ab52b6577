/*
 * Keeps one piece's attributes, derives its hit points from vitality, and decides whether a
 * training is affordable and a timed job is over. Rules, prices and the clock come from the
 * session of the owning account, or from the live session when the piece has none. A training ends
 * in finishCurJob, which raises the attribute named in the job and makes the piece active again.
 */
#include "online/Online_Char.h"

#include <cmath>

#include "app/Global.h"
#include "match/core/VRN_Rules.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/value/Numbers.h"

Online_Char::Online_Char(Online_User* user, std::string code, std::string name)
    : vUser(user), vCharId(std::move(code)), vName(std::move(name)) {}

std::string Online_Char::toString() const {
    return "[Online_Char vCharId=" + vCharId + " vName=" + vName + " Force=" + std::to_string(vForce) +
           " Speed=" + std::to_string(vSpeed) + " Vitality=" + std::to_string(vVitality) +
           " vPosition=" + std::to_string(vPosition) + "]";
}

// Vitality has to change through here: both hit point values are stored, and writing vVitality
// directly would leave them at the old figures.
void Online_Char::setVitality(int v) {
    vVitality = v;
    const Online* s = vUser ? vUser->session() : nullptr;
    vHitPointsMax = getHitPointsMax(v, s ? &s->vRules : nullptr);
    vHitPointsRegen = getHitPointsRegen(v, s ? &s->vRules : nullptr);
}

namespace {
// The given rules win, then those of the live session, then a default set built once. The result
// is a reference, so the caller must not keep it beyond the session it may belong to.
const match::VRN_Rules& rulesOr(const match::VRN_Rules* rules) {
    static const match::VRN_Rules DEFAULTS;
    if (rules) return *rules;
    return Global::vServer ? Global::vServer->vRules : DEFAULTS;
}
}  // namespace

int Online_Char::getHitPointsMax(int v, const match::VRN_Rules* rules) {
    // Half the vitality, rounded up, while the regeneration below rounds down. Each point
    // therefore raises one of the two in turn: vitality 5 adds 3 to the maximum and 2 to the
    // regeneration, vitality 6 adds 3 and 3. Zero or less adds nothing.
    return rulesOr(rules).vHitPoints_Start + (v > 0 ? (v + 1) / 2 : 0);
}

int Online_Char::getHitPointsRegen(int v, const match::VRN_Rules* rules) {
    return rulesOr(rules).vHitPoints_Regen + (v > 0 ? v / 2 : 0);
}

std::string Online_Char::cardForAttribute(int type) {
    switch (type) {
        case 1:
            return "AF";
        case 2:
            return "AS";
        case 3:
            return "AV";
        default:
            return "";
    }
}

const Online* Online_Char::session() const {
    if (vUser && vUser->session()) return vUser->session();
    return Global::vServer.get();
}

bool Online_Char::canUpgradeAttribute(int type) const {
    // A piece with 9 trainings may take one more; at 10 it is refused whatever its attributes are.
    if (vNbUpgrades > MAX_UPGRADES - 1) return false;
    std::string card = cardForAttribute(type);
    if (card.empty()) return false;
    const Online* s = session();
    if (!s || !s->vUpgradePrices.is_array()) return false;
    // The price depends on the total of the three attributes, not on the one being trained: Force
    // 2, Speed 1 and Vitality 0 read entry 3. The clamp keeps a negative total from becoming a
    // huge unsigned index.
    size_t index = static_cast<size_t>(std::max(0, vForce + vSpeed + vVitality));
    // A piece beyond the price table has no price: it cannot be trained (never for free).
    if (index >= s->vUpgradePrices.size()) return false;
    double price = backend::BackendData::numberOf(s->vUpgradePrices[index]);
    if (std::isnan(price)) return false;
    const Online_User* account = vUser ? vUser : s->vUser.get();
    int held = account ? account->getCards(card) : 0;
    if (rt::toInt(price) > held) return false;
    int value = type == 1 ? vForce : type == 2 ? vSpeed : vVitality;
    return value != MAX_ATTRIBUTE;
}

bool Online_Char::canUpgrade() const {
    return canUpgradeAttribute(1) || canUpgradeAttribute(2) || canUpgradeAttribute(3);
}

void Online_Char::finishCurJob() {
    // Any other status, such as an injury, ends without a gain and does not count as a training.
    if (vStatus == "training") {
        std::string attribute;
        if (vJob.is_object()) {
            auto it = vJob.find("Attribute");
            if (it != vJob.end()) attribute = backend::BackendData::textOf(*it).value_or("");
        }
        if (attribute == "Force") vForce += 1;
        if (attribute == "Speed") vSpeed += 1;
        if (attribute == "Vitality") setVitality(vVitality + 1);
        vNbUpgrades += 1;
    }
    vStatus = "active";
}

void Online_Char::addInjury(double started, int duration) {
    vStatus = "injury";
    vJob = {{"Started", started}, {"Duration", duration}};
}

bool Online_Char::isJobFinished() const {
    if (!vJob.is_object()) return false;
    const Online* s = session();
    if (!s) return false;
    auto number = [this](const char* key) {
        auto it = vJob.find(key);
        // A missing field goes to getTimeLeft as NaN instead of as a zero that would look like a
        // real time.
        return it != vJob.end() ? backend::BackendData::numberOf(*it) : rt::NaN;
    };
    return s->getTimeLeft(number("Started"), number("Duration")) <= 0;
}
