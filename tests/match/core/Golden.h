#pragma once
// Golden records of computed turns, compared with their files in tests/fixtures/match/;
// setting BROBS_UPDATE_GOLDENS=1 rewrites the files instead (review the difference before
// keeping it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "GoldenRecord.h"

namespace matchtest {

inline std::string fixturePath(const std::string& name) {
    return std::string(BROBS_SOURCE_DIR) + "/tests/fixtures/match/" + name + ".txt";
}

inline void expectGolden(const std::string& name, const std::string& actual) {
    std::string path = fixturePath(name);
    const char* update = std::getenv("BROBS_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing golden " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "golden " << name << " differs";
}

}  // namespace matchtest
