#pragma once
// Golden records of computed turns: positions in integer hundredths, events in recorded
// order, the result. A record is compared with its file in tests/fixtures/match/; setting
// BROBS_UPDATE_GOLDENS=1 rewrites the files instead (review the difference before keeping it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "match/core/VRN_Compute.h"
#include "runtime/value/Numbers.h"

namespace matchtest {

inline long long hundredths(double v) { return static_cast<long long>(std::floor(v * 100 + 0.5)); }

inline std::string eventText(const match::MatchEvent& e) {
    std::string s = e.type + " step=" + std::to_string(e.step);
    for (const auto& a : e.args) {
        s += " " + a.key + "=";
        if (std::holds_alternative<double>(a.value)) s += rt::numberToText(std::get<double>(a.value));
        else s += "\"" + std::get<std::string>(a.value) + "\"";
    }
    return s;
}

inline std::string recordText(const match::VRN_Compute& c) {
    std::ostringstream o;
    o << "result " << c.getResult() << "\n";
    o << "frames " << c.vMovie.size() << "\n";
    for (size_t k = 0; k < c.vMovie.size(); ++k) {
        const auto& f = c.vMovie[k];
        o << k;
        for (const auto& p : f.pos) o << " " << hundredths(p.x) << "," << hundredths(p.y);
        o << "\n";
        for (const auto& e : f.events) o << "  " << eventText(e) << "\n";
    }
    return o.str();
}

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
