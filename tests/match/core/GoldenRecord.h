#pragma once
// The text form of a computed turn's record (positions in integer hundredths, events in
// recorded order, the result), shared by the golden tests and the golden runner.
#include <cmath>
#include <sstream>
#include <string>

#include "match/core/Numbers.h"
#include "match/core/VRN_Compute.h"

namespace matchtest {

inline long long hundredths(double v) { return static_cast<long long>(std::floor(v * 100 + 0.5)); }

inline std::string eventText(const match::TurnEvent& e) {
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

}  // namespace matchtest
