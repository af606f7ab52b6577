#include "server/Account.h"
#include "server/AddressKey.h"
#include "server/Match.h"
#include "server/Matchmaker.h"
#include "server/OrderRules.h"
#include "server/Rewards.h"
#include "server/ServerSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

using srv::Match;
using K = Match::Outcome::Kind;

srv::SideLimits limits(int maxSeconds = 240, std::vector<bool> boosterUsed = {}, int paid = 0) {
    srv::SideLimits l;
    l.maxSeconds = maxSeconds;
    l.boosterUsed = std::move(boosterUsed);
    l.boostersPaid = paid;
    for (long& m : l.maxOrder) m = srv::OrderRules::maxOrderFor(10);
    return l;
}

TEST(OrderRules, AcceptsOnlyTheSidesOwnWellFormedItems) {
    struct Case {
        const char* orders;
        int side;
        bool ok;
    };
    const Case cases[] = {
        {"0,125,-350_1,0,0_2,-80,441_timer,1,95", 1, true},
        {"timer,2,0", 2, true},  // no piece in play
        {"3,1,1_4,2,2_5,3,3_timer,2,240", 2, true},
        {"3,1,1_timer,1,240", 1, false},  // a piece of side 2
        {"0,1,1_timer,1,241", 1, false},  // more time than the match has
        {"0,1,1_timer,1,-1", 1, false},
        {"0,1,1_timer,1,10_timer,1,10", 1, false},
        {"0,1_timer,1,10", 1, false},  // missing coordinate
        {"0,1,1,1_timer,1,10", 1, false},
        {"0,+1,1_timer,1,10", 1, false},
        {"0,1,1_timer,1,10_", 1, false},  // empty item
        {"0,1,1__timer,1,10", 1, false},
        {"0,1234567890,1_timer,1,10", 1, false},  // more than nine digits
        {"", 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(srv::OrderRules::check(c.orders, c.side, limits()).ok, c.ok) << c.orders;
}

TEST(OrderRules, OrderVectorsAreBoundedByThePiecesSpeedAndTheClockNeverRises) {
    // Speed 0 aims at most 90 field units, speed 10 at most 160 (in hundredths, with the
    // slack of the game's rounding to a hundredth per coordinate).
    EXPECT_EQ(srv::OrderRules::maxOrderFor(0), 9002);
    EXPECT_EQ(srv::OrderRules::maxOrderFor(10), 16002);
    srv::SideLimits l = limits(200);
    l.maxOrder = {srv::OrderRules::maxOrderFor(0), srv::OrderRules::maxOrderFor(5), srv::OrderRules::maxOrderFor(10)};
    struct Case {
        const char* orders;
        bool ok;
    };
    const Case cases[] = {
        {"0,9000,0_timer,1,200", true},        // piece 0 at its full length
        {"0,6364,6364_timer,1,200", true},     // the same length on the diagonal
        {"0,9003,0_timer,1,200", false},       // beyond what piece 0 can aim
        {"0,6400,6400_timer,1,200", false},    // the diagonal beyond it
        {"1,12500,0_timer,1,200", true},       // piece 1 reaches further (speed 5)
        {"2,-16000,1_timer,1,200", true},      // and piece 2 further still
        {"2,-16000,400_timer,1,200", false},   //
        {"0,999999999,0_timer,1,200", false},  // what the writer never produces
        {"0,0,0_timer,1,201", false},          // the clock went back up
        {"0,0,0_timer,1,199", true},
    };
    for (const Case& c : cases) EXPECT_EQ(srv::OrderRules::check(c.orders, 1, l).ok, c.ok) << c.orders;
}

TEST(OrderRules, BoostersMustBeBroughtPaidAndUnused) {
    std::vector<bool> twoUnused = {false, false};
    EXPECT_TRUE(srv::OrderRules::check("timer,1,9_extra,booster:0:1", 1, limits(240, twoUnused, 1)).ok);
    EXPECT_FALSE(srv::OrderRules::check("timer,1,9_extra,booster:0:1", 1, limits(240, twoUnused, 0)).ok);
    EXPECT_FALSE(srv::OrderRules::check("timer,1,9_extra,booster:0:2", 1, limits(240, twoUnused, 1)).ok);
    EXPECT_FALSE(srv::OrderRules::check("timer,1,9_extra,booster:0:0,booster:0:0", 1, limits(240, twoUnused, 2)).ok);
    EXPECT_FALSE(srv::OrderRules::check("timer,1,9_extra,booster:0:0", 1, limits(240, {true, false}, 2)).ok);
    EXPECT_TRUE(srv::OrderRules::check("timer,1,9_extra,booster:0:1", 1, limits(240, {true, false}, 2)).ok);
    EXPECT_FALSE(srv::OrderRules::check("timer,2,9_extra,booster:0:0", 2, limits(240, twoUnused, 1)).ok);
}

Match startedMatch() {
    Match m("m1", "Match_STD", "0v1", "bbb", "B", "aaa", "A", 2, 240, 0);
    m.create(0);
    srv::Json team = {{"boosters", srv::Json::array()}};
    m.setReady(1, team, 0);
    m.setReady(2, team, 0);
    return m;
}

TEST(MatchRules, SeatOneSortsFirstAndExchangesPairByNumber) {
    Match m = startedMatch();
    EXPECT_EQ(m.seatOf("aaa"), 1);
    EXPECT_EQ(m.seatOf("bbb"), 2);
    EXPECT_EQ(m.submit(2, 1, "3,0,0_timer,2,240", 0).kind, K::Waiting);
    EXPECT_EQ(m.submit(2, 1, "3,0,0_timer,2,240", 0).kind, K::Rejected);  // sent twice
    EXPECT_EQ(m.submit(1, 2, "0,0,0_timer,1,240", 0).kind, K::Rejected);  // wrong number
    Match::Outcome o = m.submit(1, 1, "0,0,0_timer,1,240", 0);
    EXPECT_EQ(o.kind, K::Orders);
    EXPECT_EQ(o.text, "0,0,0_timer,1,240_3,0,0_timer,2,240");
    EXPECT_EQ(m.round(), 2);
    // Each side's clock may only run down.
    EXPECT_EQ(m.submit(1, 2, "0,0,0_timer,1,239", 0).kind, K::Waiting);
    EXPECT_EQ(m.submit(2, 2, "3,0,0_timer,2,241", 0).kind, K::Rejected);
}

// Plays exchanges (seat 1's text, seat 2's text) from the first; returns the last outcome.
Match::Outcome play(Match& m, const std::vector<std::pair<std::string, std::string>>& exchanges) {
    Match::Outcome last;
    long round = m.round();
    for (const auto& [a, b] : exchanges) {
        m.submit(1, round, a, 0);
        last = m.submit(2, round, b, 0);
        round = m.round();
    }
    return last;
}

TEST(MatchRules, GoalsAreAgreedAndTwoGoalsDecideTheMatchForGood) {
    Match m = startedMatch();
    // A both-out turn (goal:3) scores for nobody; two goals decide the match at once.
    Match::Outcome o = play(m, {{"timer,1,50", "timer,2,50"},
                                {"goal:3", "goal:3"},
                                {"timer,1,49", "timer,2,49"},
                                {"goal:1", "goal:1"},
                                {"timer,1,48", "timer,2,48"},
                                {"goal:1", "goal:1"}});
    EXPECT_EQ(o.kind, K::Goal);
    EXPECT_EQ(o.winner, 1);
    EXPECT_EQ(m.state(), Match::State::Decided);
    EXPECT_EQ(m.score(1), 2);
    EXPECT_EQ(m.score(2), 0);
    // The loser's contradicting text does not undo the recorded result.
    o = play(m, {{"gameover", "goal:2"}});
    EXPECT_EQ(o.kind, K::GameOver);
    EXPECT_EQ(o.winner, 1);
}

TEST(MatchRules, DisagreementsLoseForTheSideThatContradictsTheTally) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> exchanges;
        K kind;
        int winner;  // of a game over
    };
    const std::string turn1 = "0,0,0_timer,1,100", turn2 = "3,0,0_timer,2,100";
    const std::string out1 = "0,0,0_timer,1,0", out2 = "3,0,0_timer,2,0";
    const Case cases[] = {
        {"game over announced against the tally", {{turn1, turn2}, {"gameover", "3,0,0_timer,2,99"}}, K::GameOver, 2},
        {"both announce an undecided game over", {{turn1, turn2}, {"gameover", "gameover"}}, K::Fatal, 0},
        {"a goal without a turn since the last",
         {{turn1, turn2}, {"goal:1", "goal:1"}, {"goal:2", turn2}},
         K::GameOver,
         2},
        {"goal against orders after a turn: nobody can tell", {{turn1, turn2}, {"goal:1", turn2}}, K::Fatal, 0},
        {"different goals", {{turn1, turn2}, {"goal:1", "goal:2"}}, K::Fatal, 0},
        {"sudden-death leader at the game over",
         {{turn1, turn2}, {"goal:2", "goal:2"}, {out1, out2}, {"gameover", "3,0,0_timer,2,0"}},
         K::GameOver,
         2},
        {"sudden death: both announce it",
         {{turn1, turn2}, {"goal:2", "goal:2"}, {out1, out2}, {"gameover", "gameover"}},
         K::GameOver,
         2},
        {"sudden death, level scores: no game over yet", {{out1, out2}, {"gameover", "gameover"}}, K::Fatal, 0},
    };
    for (const Case& c : cases) {
        Match m = startedMatch();
        Match::Outcome o = play(m, c.exchanges);
        EXPECT_EQ(o.kind, c.kind) << c.name;
        if (c.kind == K::GameOver) {
            EXPECT_EQ(o.winner, c.winner) << c.name;
        }
    }
}

TEST(MatchRules, ALeaverWinsOnlyWhatTheTallyAlreadyGaveIt) {
    Match m = startedMatch();
    play(m, {{"0,0,0_timer,1,100", "3,0,0_timer,2,100"}});
    EXPECT_EQ(m.winnerIfLeaves(1), 2);
    play(m, {{"goal:1", "goal:1"}, {"0,0,0_timer,1,0", "3,0,0_timer,2,0"}});
    m.submit(1, m.round(), "gameover", 0);  // the sudden-death leader announces the end
    EXPECT_EQ(m.winnerIfLeaves(1), 1);
    Match d = startedMatch();
    play(d, {{"timer,1,9", "timer,2,9"}, {"goal:2", "goal:2"}, {"timer,1,8", "timer,2,8"}, {"goal:2", "goal:2"}});
    EXPECT_EQ(d.winnerIfLeaves(2), 2);  // decided: the leaver keeps its recorded win
}

TEST(Matchmaking, PairsNearSkillsAndWidensWithTime) {
    srv::Matchmaker mm(100, 50, 30000);
    EXPECT_FALSE(mm.add({"a", "Match_STD", "0v1", 0, 0}));
    EXPECT_FALSE(mm.add({"b", "Match_STD", "1v0", 10, 0}));   // another group
    EXPECT_FALSE(mm.add({"c", "Match_STD", "0v1", 500, 0}));  // too far for now
    auto pair = mm.add({"d", "Match_STD", "0v1", 480, 0});
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->first.userId, "c");
    EXPECT_FALSE(mm.add({"e", "Match_STD", "0v1", 400, 0}));
    EXPECT_TRUE(mm.tick(1000).pairs.empty());
    auto later = mm.tick(8000);  // the window has grown past 400
    ASSERT_EQ(later.pairs.size(), 1u);
    auto out = mm.tick(40000);
    ASSERT_EQ(out.timedOut.size(), 1u);
    EXPECT_EQ(out.timedOut[0].userId, "b");
    EXPECT_EQ(mm.size(), 0u);
}

TEST(Accounts, DisplayNamesAreChecked) {
    for (const char* ok : {"Zoé", "Player_1", "Jean-Luc Picard", "山田太郎"})
        EXPECT_TRUE(srv::Account::validDisplayName(ok)) << ok;
    for (const char* bad : {"ab", "<script>", "a  b c", " abc", "abc ", "tab\there", "\xC3\x28xx",
                            "name\xE2\x80\x8Bzero", "12345678901234567"}) {
        EXPECT_FALSE(srv::Account::validDisplayName(bad)) << bad;
    }
}

// A new piece's name: the preferred one of the list, else the next the squad does not hold
// (and the names shown beside it do not, while the list has one), else a numbered one.
TEST(Accounts, ANewPieceIsNamedUnlikeEveryPieceOfItsSquad) {
    srv::GameConfig config = srv::GameConfig::fromJson({{"starter", {{"names", {"Ana", "Bea", "Cy"}}}}});
    struct Case {
        std::size_t preferred;
        std::vector<std::string> squad, beside;
        std::string name;
    };
    const Case cases[] = {
        {0, {}, {}, "Ana"},
        {4, {}, {}, "Bea"},  // going round the list
        {0, {"Ana"}, {}, "Bea"},
        {2, {"Cy"}, {}, "Ana"},
        {0, {}, {"Ana", "Bea"}, "Cy"},
        {0, {"Cy"}, {"Ana", "Bea"}, "Ana"},  // only the squad's names must be avoided
        {1, {"Ana", "Bea", "Cy"}, {}, "Bea 2"},
        {1, {"Ana", "Bea", "Cy", "Bea 2", "Bea 3"}, {"Bea 4"}, "Bea 4"},
    };
    for (const Case& c : cases) EXPECT_EQ(config.pieceName(c.preferred, c.squad, c.beside), c.name);
}

TEST(Accounts, CountersStopAtTheirCeilingAndNeverGoBelowZero) {
    srv::Account a;
    a.gold = srv::Account::COUNTER_MAX - 5;
    a.addGood("G10", 1000);
    EXPECT_EQ(a.gold, srv::Account::COUNTER_MAX);
    a.addGold(-int64_t{1} << 40);
    EXPECT_EQ(a.gold, 0);
    a.addGood("AF", srv::Account::COUNTER_MAX);
    a.addGood("AF", 50);
    EXPECT_EQ(a.goodCount("AF"), srv::Account::COUNTER_MAX);
    a.trophies = srv::Account::COUNTER_MAX;
    a.addTrophies(20);
    EXPECT_EQ(a.trophies, srv::Account::COUNTER_MAX);
    a.addXP(srv::Account::COUNTER_MAX, {0});
    a.addXP(100, {0});
    EXPECT_EQ(a.xp, srv::Account::COUNTER_MAX);
    // A record written before counters saturated comes back within range.
    srv::Json stored = a.toStored();
    stored["gold"] = -2094967096;
    stored["victories"] = 1LL << 40;
    srv::Account back = srv::Account::fromStored("u", stored);
    EXPECT_EQ(back.gold, 0);
    EXPECT_EQ(back.victories, srv::Account::COUNTER_MAX);
}

TEST(Accounts, ExperienceFillsTheLevelBars) {
    srv::Account a;
    std::vector<int> levels = {0, 10, 25, 45};
    a.addXP(9, levels);
    EXPECT_EQ(a.level, 1);
    a.addXP(30, levels);  // 39: 10 fills level 1, 25 fills level 2, 4 left
    EXPECT_EQ(a.level, 3);
    EXPECT_EQ(a.xp, 4);
    a.addXP(500, levels);  // the last level keeps its points
    EXPECT_EQ(a.level, 4);
}

// The winner of a match never gets less experience than its loser, whatever the
// configuration gives each side, and every level reached counts.
TEST(Rewards, AWinnerNeverGetsLessExperienceThanTheLoser) {
    struct Case {
        int xpWin, xpLoss;
    };
    for (Case c : {Case{10, 4}, Case{2, 4}, Case{0, 7}, Case{5, 5}}) {
        SCOPED_TRACE(std::to_string(c.xpWin) + "/" + std::to_string(c.xpLoss));
        srv::GameConfig config = srv::GameConfig::fromJson(
            {{"rewards", {{"xpWin", c.xpWin}, {"xpLoss", c.xpLoss}, {"injuryChance", 0}, {"cardChance", 0}}}});
        auto gained = [&](bool won) {
            srv::Account a;
            a.level = 2;  // where a new account starts
            srv::Rewards::grant(
                a, won, "W", config, [] { return 0.99; }, 0);
            // Points of every level crossed, then those within the reached level.
            int total = a.xp;
            for (int level = 2; level < a.level; ++level) total += config.xpLevels()[static_cast<size_t>(level)];
            return total;
        };
        EXPECT_GE(gained(true), gained(false));
        EXPECT_EQ(gained(false), c.xpLoss);
    }
}

TEST(Settings, FlagsOverEnvironmentOverFileOverDefaults) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "brobs-backend-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    std::filesystem::path dir = tmpl;
    {
        std::ofstream f(dir / "settings.json");
        f << R"({"port": 9000, "host": "127.0.0.2", "matchmakingTimeout": 12, "dev": true})";
    }
    std::map<std::string, std::string> env = {{"BROBS_BACKEND_PORT", "9100"},
                                              {"BROBS_BACKEND_MATCHMAKING_TIMEOUT", "20"}};
    auto lookup = [&](const std::string& k) -> std::optional<std::string> {
        auto it = env.find(k);
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    srv::ServerSettings s;
    auto r = s.parse({"--data-dir", dir.string(), "--port=0"}, lookup);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(s.port, 0);                    // flag
    EXPECT_EQ(s.matchmakingTimeoutSec, 20);  // environment
    EXPECT_EQ(s.host, "127.0.0.2");          // file
    EXPECT_TRUE(s.dev);
    EXPECT_EQ(s.leaverTimeoutSec, 75);  // default
    EXPECT_EQ(s.effectiveConfigFile(), dir / "server-config.json");

    srv::ServerSettings bad;
    EXPECT_FALSE(bad.parse({"--data-dir", dir.string(), "--port", "70000"}, lookup).ok);
    EXPECT_FALSE(bad.parse({"--data-dir", dir.string(), "--bogus"}, lookup).ok);
    EXPECT_FALSE(bad.parse({"--data-dir", dir.string(), "--leaver-timeout", "-3"}, lookup).ok);
    EXPECT_TRUE(bad.parse({"--help"}, lookup).help);
    std::filesystem::remove_all(dir);
}

TEST(AddressLimits, AnIpv6ClientCountsByItsSlash64AndAnIpv4ClientByItsAddress) {
    const std::pair<const char*, const char*> cases[] = {
        {"203.0.113.7", "203.0.113.7"},
        {"::ffff:203.0.113.7", "203.0.113.7"},  // IPv4 mapped into IPv6: the IPv4 address
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},  // the same /64
        {"2001:DB8:1:2:0:0:0:9", "2001:db8:1:2::/64"},              // however it is written
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},                   // the next /64
        {"::1", "::/64"},
        {"fe80::1%1", "fe80::/64"},
        {"not an address", "not an address"},
        {"", ""},
    };
    for (const auto& [address, key] : cases) EXPECT_EQ(srv::addressKey(address), key) << address;
}

}  // namespace
