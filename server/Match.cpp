/*
 * Takes one text from each seat per exchange and turns the pair into a single outcome for the
 * caller to deliver. submit() checks a text and parks it in the side's pending slot; the second
 * arrival empties both slots and hands the pair to resolve(), which updates score, clocks and
 * round. setReady() must have run for both seats before submit() accepts anything. A GameOver
 * outcome leaves the state alone, so the caller records it through decide() or finish(), while a
 * fatal one aborts the match here.
 */
#include "server/Match.h"

namespace srv {
namespace {

// Matches the prefix only, so a malformed text such as "goal:9" is still taken for a goal and
// refused by submit() instead of reaching the order check.
bool isGoal(const std::string& s) { return s.rfind("goal", 0) == 0; }
bool isOver(const std::string& s) { return s == "gameover"; }

}  // namespace

Match::Match(std::string id, std::string shortCode, std::string group, const std::string& userA,
             const std::string& nameA, const std::string& userB, const std::string& nameB, int goalsToWin,
             int matchSeconds, int64_t nowMs)
    : vId(std::move(id)),
      vShortCode(std::move(shortCode)),
      vGroup(std::move(group)),
      vGoalsToWin(goalsToWin),
      vCreatedAt(nowMs) {
    // The ids are compared as strings, so the seats come out the same whichever user is passed
    // first: "b" and "a" put "a" in seat 1.
    bool aFirst = userA < userB;
    vSides[0].userId = aFirst ? userA : userB;
    vSides[0].name = aFirst ? nameA : nameB;
    vSides[1].userId = aFirst ? userB : userA;
    vSides[1].name = aFirst ? nameB : nameA;
    for (Side& s : vSides) s.lastSeconds = matchSeconds;
}

const char* Match::stateName(State s) {
    switch (s) {
        case State::Found:
            return "found";
        case State::Created:
            return "created";
        case State::Started:
            return "started";
        case State::Decided:
        case State::Finished:
            return "finished";
        case State::Aborted:
            return "aborted";
    }
    return "aborted";
}

// Returns 0 for a user who is not in the match. That value must not go on to side(), which
// subtracts 1 and would index outside the array.
int Match::seatOf(const std::string& userId) const {
    if (vSides[0].userId == userId) return 1;
    if (vSides[1].userId == userId) return 2;
    return 0;
}

void Match::create(int64_t nowMs) {
    vState = State::Created;
    vWaitingSince = nowMs;
}

bool Match::setReady(int seat, const Json& team, int64_t nowMs) {
    Side& s = side(seat);
    s.ready = true;
    s.readySince = nowMs;
    s.team = team;
    s.boosters.clear();
    for (const Json& b : team.value("boosters", Json::array())) s.boosters.push_back(b.get<std::string>());
    // boosterUsed runs parallel to boosters: the indexes that resolve() marks are positions in
    // this list, so both are rebuilt together.
    s.boosterUsed.assign(s.boosters.size(), false);
    for (int i = 0; i < 3; ++i) {
        auto player = team.find("player" + std::to_string(i + 1));
        int speed = player != team.end() && player->is_object() ? player->value("speed", 0) : 0;
        s.maxOrder[static_cast<std::size_t>(i)] = OrderRules::maxOrderFor(speed);
    }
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

void Match::decide(int winnerSeat) {
    vWinner = winnerSeat;
    vState = State::Decided;
}

void Match::finish(int winnerSeat) {
    vWinner = winnerSeat;
    vState = State::Finished;
}

Match::Outcome Match::fatal(const std::string& why) {
    vState = State::Aborted;
    return {Outcome::Kind::Fatal, why, 0};
}

Match::Outcome Match::gameOver(int winnerSeat) {
    ++vRound;
    return {Outcome::Kind::GameOver, "gameover", winnerSeat};
}

int Match::suddenDeathLeader() const {
    if (!vSides[0].timedOut || !vSides[1].timedOut || vScore[0] == vScore[1]) return 0;
    return vScore[0] > vScore[1] ? 1 : 2;
}

int Match::winnerIfLeaves(int leaverSeat) const {
    if (vState == State::Decided || vState == State::Finished) return vWinner;
    // A leaver that had announced a game over the tally agrees with keeps its win.
    const Side& leaver = side(leaverSeat);
    int leader = suddenDeathLeader();
    if (leaver.pending && isOver(*leaver.pending) && leader == leaverSeat) return leader;
    return 3 - leaverSeat;
}

SideLimits Match::limitsOf(int seat) const {
    const Side& s = side(seat);
    SideLimits l;
    l.maxSeconds = s.lastSeconds;
    l.maxOrder = s.maxOrder;
    l.boosterUsed = s.boosterUsed;
    l.boostersPaid = s.boostersPaid;
    return l;
}

Match::Outcome Match::submit(int seat, long round, const std::string& text, int64_t nowMs) {
    using K = Outcome::Kind;
    if (!started()) return {K::Rejected, "match not running", 0};
    if (round != vRound) return {K::Rejected, "unexpected exchange number", 0};
    Side& me = side(seat);
    if (me.pending) return {K::Rejected, "exchange already sent", 0};
    if (text.empty() || text.size() > OrderRules::MAX_LENGTH) return {K::Rejected, "bad exchange", 0};
    if (isOver(text)) {
        // judged when both sides have sent their exchange
    } else if (isGoal(text)) {
        if (text != "goal:1" && text != "goal:2" && text != "goal:3") return {K::Rejected, "bad goal exchange", 0};
    } else if (vState == State::Started) {
        SideOrders orders = OrderRules::check(text, seat, limitsOf(seat));
        if (!orders.ok) return {K::Rejected, orders.error, 0};
    }
    me.pending = text;
    vWaitingSince = nowMs;
    if (!side(3 - seat).pending) return {K::Waiting, "", 0};
    // The texts are copied out before the slots are cleared, because resolve() takes references;
    // the cleared slots let both sides send the next exchange.
    std::string a = *vSides[0].pending;
    std::string b = *vSides[1].pending;
    vSides[0].pending.reset();
    vSides[1].pending.reset();
    return resolve(a, b);
}

Match::Outcome Match::resolve(const std::string& a, const std::string& b) {
    using K = Outcome::Kind;
    // The result is recorded: the game over goes out whatever the sides sent.
    if (vState == State::Decided) return gameOver(vWinner);

    bool aOver = isOver(a), bOver = isOver(b), aGoal = isGoal(a), bGoal = isGoal(b);
    if (aOver || bOver) {
        int leader = suddenDeathLeader();
        if (aOver && bOver) {
            if (leader) return gameOver(leader);
            return fatal("Game over announced before the match was decided.");
        }
        int overSeat = aOver ? 1 : 2;
        const std::string& other = aOver ? b : a;
        if (isGoal(other)) {
            // A goal the tally cannot have (no turn since the last one) is false; then the
            // game over stands or falls with the tally. Otherwise nobody can tell.
            if (!vTurnSinceGoal) {
                if (leader) return gameOver(leader);
                return fatal("The two sides disagree on the end of the match.");
            }
            return fatal("The two sides disagree on the end of the match.");
        }
        // Orders against a game over: whoever contradicts the tally loses.
        if (leader) return gameOver(leader);
        // With no leader, the side that announced the end is the one contradicted: a game over
        // from seat 1 gives 3 - 1 = 2 as the winner.
        return gameOver(3 - overSeat);
    }
    if (aGoal || bGoal) {
        if (aGoal && bGoal) {
            if (a != b || !vTurnSinceGoal) return fatal("The two sides disagree on the goal.");
            // submit() let only the three goal texts through, so the last character is the digit:
            // "goal:2" gives 2 and raises vScore[1]. "goal:3" raises neither score but still ends
            // the turn and advances the round.
            int scorer = a.back() - '0';
            if (scorer == 1 || scorer == 2) ++vScore[static_cast<std::size_t>(scorer - 1)];
            vTurnSinceGoal = false;
            ++vRound;
            int decided = 0;
            for (int s = 1; s <= 2; ++s) {
                // With vGoalsToWin at 2 and a score of 1:1, "goal:1" makes it 2:1 and decided
                // becomes 1; below the limit it stays 0 and play goes on.
                if (vScore[static_cast<std::size_t>(s - 1)] >= vGoalsToWin) decided = s;
            }
            if (decided) decide(decided);
            return {K::Goal, a, decided};
        }
        // A goal against orders: false when no turn was played since the last goal.
        int goalSeat = aGoal ? 1 : 2;
        // vTurnSinceGoal starts false, so a goal claimed in the first exchange is judged false
        // too. If seat 2 claims it against orders, 3 - 2 = 1 wins.
        if (!vTurnSinceGoal) return gameOver(3 - goalSeat);
        return fatal("The two sides disagree on the goal.");
    }
    // Both are turn orders (each checked on arrival); side 1 comes first.
    for (int s = 1; s <= 2; ++s) {
        Side& side = vSides[static_cast<std::size_t>(s - 1)];
        SideOrders o = OrderRules::check(s == 1 ? a : b, s, limitsOf(s));
        for (int j : o.boostersPlayed) side.boosterUsed[static_cast<std::size_t>(j)] = true;
        // The remaining time becomes the ceiling that limitsOf() passes for the side's next
        // orders. A negative value leaves the clock as it was; exactly 0 also sets timedOut, which
        // suddenDeathLeader() needs from both sides.
        if (o.secondsLeft >= 0) side.lastSeconds = o.secondsLeft;
        if (o.secondsLeft == 0) side.timedOut = true;
    }
    vTurnSinceGoal = true;
    ++vRound;
    return {K::Orders, a + "_" + b, 0};
}

}  // namespace srv
