#include "server/Account.h"
#include "server/Match.h"
#include "server/Matchmaker.h"
#include "server/OrderRules.h"
#include "server/ServerSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

using srv::Match;
using K = Match::Outcome::Kind;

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
    for (const Case& c : cases) {
        EXPECT_EQ(srv::OrderRules::check(c.orders, c.side, 240, {}, 0).ok, c.ok) << c.orders;
    }
}

TEST(OrderRules, BoostersMustBeBroughtPaidAndUnused) {
    std::vector<bool> twoUnused = {false, false};
    EXPECT_TRUE(srv::OrderRules::check("timer,1,9_extra,booster:0:1", 1, 240, twoUnused, 1).ok);
    EXPECT_FALSE(srv::OrderRules::check("timer,1,9_extra,booster:0:1", 1, 240, twoUnused, 0).ok);
    EXPECT_FALSE(srv::OrderRules::check("timer,1,9_extra,booster:0:2", 1, 240, twoUnused, 1).ok);
    EXPECT_FALSE(srv::OrderRules::check("timer,1,9_extra,booster:0:0,booster:0:0", 1, 240, twoUnused, 2).ok);
    EXPECT_FALSE(srv::OrderRules::check("timer,1,9_extra,booster:0:0", 1, 240, {true, false}, 2).ok);
    EXPECT_TRUE(srv::OrderRules::check("timer,1,9_extra,booster:0:1", 1, 240, {true, false}, 2).ok);
    EXPECT_FALSE(srv::OrderRules::check("timer,2,9_extra,booster:0:0", 2, 240, twoUnused, 1).ok);
}

Match startedMatch() {
    Match m("m1", "Match_STD", "0v1", "bbb", "B", "aaa", "A", 2, 240, 0);
    m.create();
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
}

TEST(MatchRules, GoalsMustFollowATurnAndTheGameOverADecision) {
    {
        Match m = startedMatch();
        m.submit(1, 1, "goal:1", 0);
        EXPECT_EQ(m.submit(2, 1, "goal:1", 0).kind, K::Fatal);  // no turn was played
        EXPECT_EQ(m.state(), Match::State::Aborted);
    }
    {
        Match m = startedMatch();
        m.submit(1, 1, "timer,1,100", 0);
        m.submit(2, 1, "timer,2,100", 0);
        m.submit(1, 2, "gameover", 0);
        EXPECT_EQ(m.submit(2, 2, "gameover", 0).kind, K::Fatal);  // nobody has won
    }
    {
        // Both clocks out and a lead: sudden death decides.
        Match m = startedMatch();
        m.submit(1, 1, "timer,1,0", 0);
        m.submit(2, 1, "timer,2,0", 0);
        m.submit(1, 2, "goal:2", 0);
        EXPECT_EQ(m.submit(2, 2, "goal:2", 0).kind, K::Goal);
        EXPECT_EQ(m.winner(), 0);
        m.submit(1, 3, "gameover", 0);
        EXPECT_EQ(m.submit(2, 3, "gameover", 0).kind, K::GameOver);
        EXPECT_EQ(m.winner(), 2);
    }
    {
        // A both-out turn (goal:3) scores for nobody; two goals win.
        Match m = startedMatch();
        int round = 1;
        for (const char* goal : {"goal:3", "goal:1", "goal:1"}) {
            m.submit(1, round, "timer,1,50", 0);
            m.submit(2, round++, "timer,2,50", 0);
            m.submit(1, round, goal, 0);
            EXPECT_EQ(m.submit(2, round++, goal, 0).kind, K::Goal);
        }
        EXPECT_EQ(m.score(1), 2);
        EXPECT_EQ(m.score(2), 0);
        EXPECT_EQ(m.winner(), 1);
        EXPECT_EQ(m.submit(1, round, "timer,1,50", 0).kind, K::Rejected);  // only the game over now
        m.submit(1, round, "gameover", 0);
        EXPECT_EQ(m.submit(2, round, "gameover", 0).kind, K::GameOver);
    }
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

}  // namespace
