#include "server/Match.h"

#include "server/OrderRules.h"

namespace srv {

Match::Match(std::string id, std::string shortCode, std::string group, const std::string& userA,
             const std::string& nameA, const std::string& userB, const std::string& nameB, int goalsToWin,
             int matchSeconds, int64_t nowMs)
    : vId(std::move(id)),
      vShortCode(std::move(shortCode)),
      vGroup(std::move(group)),
      vGoalsToWin(goalsToWin),
      vMatchSeconds(matchSeconds),
      vCreatedAt(nowMs) {
    bool aFirst = userA < userB;
    vSides[0].userId = aFirst ? userA : userB;
    vSides[0].name = aFirst ? nameA : nameB;
    vSides[1].userId = aFirst ? userB : userA;
    vSides[1].name = aFirst ? nameB : nameA;
}

const char* Match::stateName(State s) {
    switch (s) {
        case State::Found:
            return "found";
        case State::Created:
            return "created";
        case State::Started:
            return "started";
        case State::Finished:
            return "finished";
        case State::Aborted:
            return "aborted";
    }
    return "aborted";
}

int Match::seatOf(const std::string& userId) const {
    if (vSides[0].userId == userId) return 1;
    if (vSides[1].userId == userId) return 2;
    return 0;
}

bool Match::setReady(int seat, const Json& team, int64_t nowMs) {
    Side& s = side(seat);
    s.ready = true;
    s.readySince = nowMs;
    s.team = team;
    s.boosters.clear();
    for (const Json& b : team.value("boosters", Json::array())) s.boosters.push_back(b.get<std::string>());
    s.boosterUsed.assign(s.boosters.size(), false);
    if (vSides[0].ready && vSides[1].ready) {
        vState = State::Started;
        vWaitingSince = nowMs;
        return true;
    }
    return false;
}

bool Match::boosterAvailable(int seat, const std::string& code) const {
    const Side& s = side(seat);
    int brought = 0;
    for (const std::string& b : s.boosters) brought += b == code ? 1 : 0;
    return s.boostersPaid < brought;
}

void Match::finish(int winnerSeat) {
    vWinner = winnerSeat;
    vState = State::Finished;
}

Match::Outcome Match::fatal(const std::string& why) {
    vState = State::Aborted;
    return {Outcome::Kind::Fatal, why};
}

Match::Outcome Match::submit(int seat, long round, const std::string& text, int64_t nowMs) {
    using K = Outcome::Kind;
    if (vState != State::Started) return {K::Rejected, "match not running"};
    if (round != vRound) return {K::Rejected, "unexpected exchange number"};
    Side& me = side(seat);
    if (me.pending) return {K::Rejected, "exchange already sent"};
    if (text == "gameover") {
        // checked when both sides have sent it
    } else if (text.rfind("goal", 0) == 0) {
        if (text != "goal:1" && text != "goal:2" && text != "goal:3") return {K::Rejected, "bad goal exchange"};
    } else {
        if (vWinner != 0) return {K::Rejected, "match decided: only the game over is expected"};
        SideOrders orders = OrderRules::check(text, seat, vMatchSeconds, me.boosterUsed, me.boostersPaid);
        if (!orders.ok) return {K::Rejected, orders.error};
    }
    me.pending = text;
    Side& other = side(3 - seat);
    if (!other.pending) {
        vWaitingSince = nowMs;
        return {K::Waiting, ""};
    }

    std::string a = *vSides[0].pending;
    std::string b = *vSides[1].pending;
    vSides[0].pending.reset();
    vSides[1].pending.reset();
    vWaitingSince = nowMs;
    bool aGoal = a.rfind("goal", 0) == 0, bGoal = b.rfind("goal", 0) == 0;
    bool aOver = a == "gameover", bOver = b == "gameover";
    if (aOver || bOver) {
        if (!(aOver && bOver)) return fatal("The two sides disagree on the end of the match.");
        bool suddenDeath = vSides[0].timedOut && vSides[1].timedOut && vScore[0] != vScore[1];
        if (vWinner == 0 && !suddenDeath) return fatal("Game over announced before the match was decided.");
        if (vWinner == 0) vWinner = vScore[0] > vScore[1] ? 1 : 2;
        ++vRound;
        finish(vWinner);
        return {K::GameOver, "gameover"};
    }
    if (aGoal || bGoal) {
        if (a != b) return fatal("The two sides disagree on the goal.");
        if (!vTurnSinceGoal || vWinner != 0) return fatal("Goal exchange without a turn played.");
        int scorer = a.back() - '0';
        if (scorer == 1 || scorer == 2) ++vScore[static_cast<std::size_t>(scorer - 1)];
        for (int s = 1; s <= 2; ++s) {
            if (vScore[static_cast<std::size_t>(s - 1)] >= vGoalsToWin) vWinner = s;
        }
        vTurnSinceGoal = false;
        ++vRound;
        return {K::Goal, a};
    }
    // Both are turn orders (each checked on arrival); side 1 comes first.
    for (int s = 1; s <= 2; ++s) {
        SideOrders o = OrderRules::check(s == 1 ? a : b, s, vMatchSeconds, side(s).boosterUsed, side(s).boostersPaid);
        for (int j : o.boostersPlayed) side(s).boosterUsed[static_cast<std::size_t>(j)] = true;
        if (o.secondsLeft == 0) side(s).timedOut = true;
    }
    vTurnSinceGoal = true;
    ++vRound;
    return {K::Orders, a + "_" + b};
}

}  // namespace srv
