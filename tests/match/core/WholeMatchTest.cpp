// A whole local match with no display: a scripted side-1 player against the bot, from the
// kick-off until a side has two goals (at most 200 turns). Its record is a golden scenario;
// here, two plays of it give the same text.
#include <gtest/gtest.h>

#include "Scenarios.h"

namespace {

TEST(WholeMatch, ScriptedPlayerAgainstBotPlaysTheSameTwice) {
    std::string first = matchtest::playMatch();
    EXPECT_EQ(matchtest::playMatch(), first);
    EXPECT_NE(first.find("score "), std::string::npos);
}

}  // namespace
