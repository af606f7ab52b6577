/*
 * Manages a player's squad: recruiting, training, injuries and positions. A piece at work has a
 * status other than "active" and a `job` with its start and duration. `endJob` closes a job,
 * whether `settle` finds its time is up, `speedUp` is paid for it or `finishJob` asks for it, and
 * leaves a `finishNote` for `finishJob` to hand out. Request handlers edit a copy and commit it,
 * while `settle` changes the account in place and leaves the saving to its caller, through
 * `store`.
 */
#include "server/SquadService.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace srv {
namespace {

// The card that pays for training an attribute.
std::string trainingCard(const std::string& attribute) {
    // An attribute outside these three yields an empty code, which `train` answers as INVALID;
    // this is its check of the client's attribute name.
    if (attribute == "Force") return "AF";
    if (attribute == "Speed") return "AS";
    if (attribute == "Vitality") return "AV";
    return "";
}

// The kind of a job as the finish notification names it.
std::string jobKind(const std::string& status) {
    if (status == "injury") return "Injury";
    if (status == "training") return "Training";
    if (status == "recruit") return "Recruit";
    return "";
}

// Category "A" and number 7 give "PA_007". The buffer has room for a category of ten characters
// with a three-digit number; a longer one would be cut off.
std::string pieceCode(const std::string& categ, int n) {
    char code[16];
    std::snprintf(code, sizeof code, "P%s_%03d", categ.c_str(), n);
    return code;
}

Reply noPiece() { return Reply::fail({{"cCode", "UNKNOWN"}}); }
// The piece plays in a match of its player that has not ended.
Reply inMatch(const char* field) { return Reply::fail({{field, "IN_MATCH"}}); }

}  // namespace

SquadService::SquadService(Backend& backend, Rewards::Roll roll) : vBackend(backend), vRoll(std::move(roll)) {
    vBackend.addEvent("Char_GetList", [this](Call& c) { return offers(c); });
    vBackend.addEvent("Char_Recruit", [this](Call& c) { return recruit(c); });
    vBackend.addEvent("Char_UpgradeAttribute", [this](Call& c) { return train(c); });
    vBackend.addEvent("Char_SpeedUpJob", [this](Call& c) { return speedUp(c); });
    vBackend.addEvent("Char_FinishJob", [this](Call& c) { return finishJob(c); });
    vBackend.addEvent("Char_SwapPos", [this](Call& c) { return swapPositions(c); });
    vBackend.addEvent("Temp_Update", [this](Call& c) { return devUpdate(c); });
    // Saves only when a job has really ended, so settling an account with nothing due costs no
    // write.
    vBackend.onSettle([this](Account& a) {
        if (settle(a)) store(a);
    });
    vBackend.onEachTick([this] { tick(); });
}

// The queued write captures the id and a copy rather than the reference, which could dangle by the
// time the write runs.
void SquadService::store(Account& account) {
    std::string id = account.userId;
    Account snapshot = account;
    // The live account is written (it is kept in memory until then); a copy read for
    // display only is written as it stands.
    vBackend.persist("jobs of " + id,
                     [this, id, snapshot](Storage& db) {
                         Account* live = vBackend.cached(id);
                         db.saveAccount(live ? *live : snapshot);
                     },
                     {id});
}

// Ends the job without looking at the clock; the callers decide whether it is due or paid for. `p`
// must be a piece of `a`, since the piece gets the result and the account the experience and the
// card. The kind and the attribute are read first because status and job are reset on the way.
Json SquadService::endJob(Account& a, Piece& p) {
    const GameConfig& c = vBackend.config();
    std::string kind = p.status;
    if (kind == "training") {
        std::string attribute = p.job.is_object() ? p.job.value("Attribute", "") : "";
        int* value = attribute == "Force"      ? &p.force
                     : attribute == "Speed"    ? &p.speed
                     : attribute == "Vitality" ? &p.vitality
                                               : nullptr;
        // Both the attribute and the number of upgrades stop at 10, the same limits at which
        // `train` refuses a new training.
        if (value) *value = std::min(10, *value + 1);
        p.nbUpgrades = std::min(10, p.nbUpgrades + 1);
    }
    p.status = "active";
    p.job = Json();
    auto xp = c.jobXP.find(kind);
    // A kind of job that the configuration does not list earns 0 points but still ends normally.
    int gained = a.addXP(xp == c.jobXP.end() ? 0 : xp->second, c.xpLevels());
    Json note = {{"NewXP", {{"level", a.level}, {"points", a.xp}}}};
    if (gained > 0 && !c.levelUpCards.empty()) {
        // One card is drawn however large `gained` is. The index is held inside the list: with 4
        // cards a roll of 1.0 would give 4 and becomes 3.
        std::size_t i = std::min(c.levelUpCards.size() - 1,
                                 static_cast<std::size_t>(vRoll() * static_cast<double>(c.levelUpCards.size())));
        a.addGood(c.levelUpCards[i], 1);
        note["GivenCard"] = c.levelUpCards[i];
    }
    // Kept on the piece as well as returned, because `settle` and `speedUp` ignore the returned
    // note and the player fetches it later with `Char_FinishJob`.
    p.finishNote = note;
    return note;
}

// Ends the jobs whose time is up and tells whether there were some; the caller must then store the
// account. With `injuriesOnly`, trainings and recruits are left for a later full settle or for
// `finishJob`.
bool SquadService::settle(Account& a, bool injuriesOnly) {
    int64_t now = vBackend.now();
    bool changed = false;
    for (Piece& p : a.squad) {
        if (p.active() || !p.job.is_object()) continue;
        if (injuriesOnly && p.status != "injury") continue;
        if (p.jobEnd() > now) continue;
        // Taken before `endJob`, which sets the status back to "active" and would leave no kind to
        // report.
        std::string kind = jobKind(p.status);
        endJob(a, p);
        changed = true;
        // A connected player learns at once that a piece is back from its injury.
        if (kind == "Injury") vBackend.pushScript(a.userId, {{"FinishNotification", kind}, {"Code", p.code}});
    }
    return changed;
}

void SquadService::tick() {
    int64_t now = vBackend.now();
    // Sweeps at most once a second. The second condition covers a clock that was set back: with a
    // last sweep at 10000, a tick at 10400 is skipped, but one at 4000 sweeps at once instead of
    // waiting for the clock to catch up.
    if (now - vLastSweep < 1000 && now >= vLastSweep) return;
    vLastSweep = now;
    vBackend.forEachOnline([this](Account& a) {
        if (settle(a, true)) store(a);
    });
}

// The list follows from the squad and the configuration alone, with no draw and no stored state,
// so `recruit` can rebuild what the player was shown as long as neither has changed.
Json SquadService::offerList(const Account& a) const {
    const GameConfig& c = vBackend.config();
    Json chars = Json::array();
    // A recruit is named unlike every piece of the squad (and, while the names last, unlike the
    // other offers): recruited, it is the only one of its name in the squad.
    std::vector<std::string> squadNames, offerNames;
    for (const Piece& p : a.squad) squadNames.push_back(p.name);
    for (const RecruitCategory& cat : c.recruits) {
        int shown = 0;
        // Numbers whose piece is already in the squad are passed over and the next ones move up:
        // with 3 offers and numbers 1 and 3 owned, 2, 4 and 5 are shown. Past 15 a category may
        // show fewer than `offers`.
        for (int n = 1; n <= 15 && shown < cat.offers; ++n) {
            std::string code = pieceCode(cat.categ, n);
            if (a.piece(code)) continue;
            std::string name = c.pieceName(static_cast<std::size_t>(n - 1), squadNames, offerNames);
            offerNames.push_back(name);
            chars.push_back(
                {{"Code", code},
                 {"Name", name},
                 {"Attributes", {{"Force", cat.attributes}, {"Speed", cat.attributes}, {"Vitality", cat.attributes}}},
                 {"Categ", cat.categ},
                 {"Card", cat.card},
                 {"Price", cat.price},
                 {"XPLevel", cat.level},
                 {"Time", cat.minutes}});
            ++shown;
        }
    }
    return chars;
}

Reply SquadService::offers(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    std::string categories;
    // The categories are joined without a separator, such as "AB" for "A" and "B".
    for (const RecruitCategory& cat : vBackend.config().recruits) categories += cat.categ;
    return Reply::data({{"categ", categories}, {"chars", offerList(*a)}});
}

Reply SquadService::recruit(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    std::string code = textOf(call.msg, "cCode");
    // The client sends just a code; name, category and price are taken from the list rebuilt here.
    // A code already in the squad is not on it, so a repeated request ends as NOT_OFFERED.
    const Json offersNow = offerList(*a);
    auto offer = std::find_if(offersNow.begin(), offersNow.end(), [&](const Json& o) { return o["Code"] == code; });
    if (offer == offersNow.end()) return Reply::fail({{"cCode", "NOT_OFFERED"}});
    const RecruitCategory* cat = vBackend.config().recruitCategory((*offer)["Categ"].get<std::string>());
    if (!cat) return Reply::fail({{"cCode", "NOT_OFFERED"}});
    if (a->level < cat->level) return Reply::fail({{"level", "TOO_LOW"}});
    if (static_cast<int>(a->squad.size()) >= vBackend.config().maxSquad) return Reply::fail({{"squad", "FULL"}});
    if (a->goodCount(cat->card) < cat->price) return Reply::fail({{"cards", "NOT_ENOUGH"}});
    Account changed = *a;
    changed.addGood(cat->card, -cat->price);
    Piece p;
    p.code = code;
    p.name = (*offer)["Name"].get<std::string>();
    p.category = cat->categ;
    p.force = p.speed = p.vitality = cat->attributes;
    p.position = 0;
    p.status = "recruit";
    // `Started` is in the clock's milliseconds but `Duration` in seconds: 30 minutes are stored as
    // 1800.
    p.job = {{"Started", vBackend.now()}, {"Duration", cat->minutes * 60}};
    // The piece joins the squad at once, with its job still running, so it counts towards
    // `maxSquad` from now on.
    changed.squad.push_back(p);
    vBackend.commit(*a, std::move(changed));
    return Reply();
}

Reply SquadService::train(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    // Must come before the copy below: jobs ended on the live account after it would be undone
    // when the older copy is committed.
    vBackend.settle(*a);
    std::string attribute = textOf(call.msg, "cAttribute");
    std::string card = trainingCard(attribute);
    if (card.empty()) return Reply::fail({{"cAttribute", "INVALID"}});
    Account changed = *a;
    // Points into `changed`, so it may be used only until that account is moved into `commit`.
    Piece* p = changed.piece(textOf(call.msg, "cCode"));
    if (!p) return noPiece();
    if (vBackend.inPlay(call.userId, p->code)) return inMatch("cCode");
    const GameConfig& c = vBackend.config();
    if (changed.level < c.trainingMinLevel) return Reply::fail({{"level", "TOO_LOW"}});
    if (!p->active()) return Reply::fail({{"cCode", "BUSY"}});
    if (p->nbUpgrades >= 10) return Reply::fail({{"cCode", "NO_MORE_TRAINING"}});
    if (p->attribute(attribute) >= 10) return Reply::fail({{"cAttribute", "MAXIMUM"}});
    // The price depends on the sum of the attributes before this training, while the duration
    // below depends on the number of upgrades done.
    int price = c.upgradePrice(p->attributeSum());
    if (changed.goodCount(card) < price) return Reply::fail({{"cards", "NOT_ENOUGH"}});
    changed.addGood(card, -price);
    p->status = "training";
    // Drops an unfetched note of an earlier job. Its points and card were credited when that job
    // ended, so only the message is lost.
    p->finishNote = Json();
    p->job = {{"Started", vBackend.now()}, {"Duration", c.upgradeSeconds(p->nbUpgrades)}, {"Attribute", attribute}};
    vBackend.commit(*a, std::move(changed));
    return Reply();
}

Reply SquadService::speedUp(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    vBackend.settle(*a);
    Account changed = *a;
    Piece* p = changed.piece(textOf(call.msg, "cCode"));
    if (!p) return noPiece();
    // A job that was due has just been settled, so it is answered as NO_JOB and costs nothing.
    if (p->active() || !p->job.is_object()) return Reply::fail({{"cCode", "NO_JOB"}});
    // The price comes from the table the game shows, on the time left now; an injury
    // costs one recovery card instead.
    int left = static_cast<int>(
        std::llround(static_cast<double>(std::max<int64_t>(0, p->jobEnd() - vBackend.now())) / 1000.0));
    Json data;
    if (p->status == "injury") {
        if (changed.goodCount("BV") < 1) return Reply::fail({{"cards", "NOT_ENOUGH"}});
        changed.addGood("BV", -1);
        data["Card"] = "BV";
    } else {
        int cost = vBackend.config().speedUpCost(left);
        if (changed.gold < cost) return Reply::fail({{"gold", "NOT_ENOUGH"}});
        changed.gold -= cost;
        data["Cost"] = cost;
    }
    // Runs on the copy after the payment, so the payment and the result are committed together.
    // The points and a possible card are not in this answer; they wait in `finishNote`.
    endJob(changed, *p);
    data["NewBalance"] = changed.gold;
    vBackend.commit(*a, std::move(changed));
    return Reply::data(data);
}

Reply SquadService::finishJob(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    vBackend.settle(*a);
    Account changed = *a;
    Piece* p = changed.piece(textOf(call.msg, "cCode"));
    if (!p) return noPiece();
    Json note;
    if (!p->active()) {
        // Accepts a request that comes up to `FINISH_TOLERANCE_MS` before the end, so a client
        // whose countdown runs slightly ahead is not turned away.
        if (p->jobEnd() - vBackend.now() > FINISH_TOLERANCE_MS) return Reply::fail({{"job", "NOT_DONE"}});
        note = endJob(changed, *p);
    } else {
        // Ended already (by time or a speed-up): what it gave is answered once.
        note = p->finishNote.is_object() ? p->finishNote
                                         : Json{{"NewXP", {{"level", changed.level}, {"points", changed.xp}}}};
    }
    // Cleared on both paths, as `endJob` has just set it again on the first. A repeated call then
    // gets the present level and points without `GivenCard`.
    p->finishNote = Json();
    vBackend.commit(*a, std::move(changed));
    return Reply::data(note);
}

Reply SquadService::swapPositions(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    Account changed = *a;
    Piece* first = changed.piece(textOf(call.msg, "cCode1"));
    Piece* second = changed.piece(textOf(call.msg, "cCode2"));
    if (!first || !second) return noPiece();
    // Both codes would lead to the same piece and the swap would change nothing.
    if (first == second) return Reply::fail({{"cCode2", "SAME_PIECE"}});
    if (vBackend.inPlay(call.userId, first->code)) return inMatch("cCode1");
    if (vBackend.inPlay(call.userId, second->code)) return inMatch("cCode2");
    // Exchanging the two values keeps the set of positions in the squad as it was, so no position
    // is lost or doubled.
    std::swap(first->position, second->position);
    vBackend.commit(*a, std::move(changed));
    return Reply();
}

Reply SquadService::devUpdate(Call& call) {
    Account* a = vBackend.account(call.userId);
    if (!a) return Reply::fail({{"authentication", "NOTAUTHORIZED"}});
    // Test gifts exist only in developer mode and only for developer accounts.
    if (!vBackend.options().dev || a->devUser.empty()) return Reply::fail({{"todo", "NOT_ALLOWED"}});
    std::string todo = textOf(call.msg, "todo");
    // A missing value counts as 0, which "xp" raises to level 1 and "money" refuses.
    int64_t value = integerOf(call.msg, "value").value_or(0);
    Account changed = *a;
    const GameConfig& c = vBackend.config();
    if (todo == "xp") {
        int top = std::max<int>(1, static_cast<int>(c.xpLevels().size()));
        // The number of entries in the level table is the highest level: with 20 entries a value
        // of 99 gives level 20. Clamping happens in 64 bits, before the cast could cut off a large
        // value.
        changed.level = static_cast<int>(std::clamp<int64_t>(value, 1, top));
        changed.xp = 0;
    } else if (todo == "money") {
        if (value < 1 || value > 1000000) return Reply::fail({{"value", "INVALID"}});
        changed.addGold(value);
    } else if (todo == "fullcards") {
        // Adds 50 of each listed card to what the account already has, so repeated calls add up.
        for (const Json& code : c.clientConfig()["cards_availability"]["cards"]) {
            if (code.is_string()) changed.addGood(code.get<std::string>(), 50);
        }
    } else {
        return Reply::fail({{"todo", "UNKNOWN"}});
    }
    vBackend.commit(*a, std::move(changed));
    return Reply();
}

}  // namespace srv
