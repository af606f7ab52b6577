/*
 * Reads and writes the text in which a turn's orders travel. read cuts the string at "_" and each
 * item at ",", lets the first field pick the branch and files the result in one of the lists of
 * Parsed; a bad item only adds a line to refused, and reading goes on. It knows no bodies, so a
 * caller passes a piece through acceptsPiece before using its id as an index.
 */
#include "match/core/OrderString.h"

#include <cmath>

#include "match/core/IntText.h"
#include "match/core/Numbers.h"
#include "match/core/VRN_Brob.h"
#include "util/Strings.h"

namespace match {

namespace {

// Bounds only what the text may say; whether a body stands at that index is checked in
// acceptsPiece.
constexpr int64_t MAX_INDEX = 999;
constexpr int64_t MAX_BOOSTER = 99;

std::string quoted(std::string_view item) {
    // Refusal lines are traced: keep them short and free of control characters.
    std::string s;
    // The cast keeps bytes above 127, negative where char is signed, from counting as control
    // characters.
    for (char c : item.substr(0, 60)) s += (static_cast<unsigned char>(c) < 32) ? '?' : c;
    return "\"" + s + "\"";
}

}  // namespace

OrderString::Parsed OrderString::read(std::string_view orders) {
    Parsed r;
    if (orders.empty()) return r;
    bool first = true;
    for (std::string_view item : strings::splitViews(orders, '_')) {
        bool leading = first;
        first = false;
        if (item.empty()) {
            // A side without piece items writes its timer item after a "_" all the same.
            if (!leading) r.refused.push_back("empty item");
            continue;
        }
        std::vector<std::string_view> f = strings::splitViews(item, ',');
        if (f[0] == "extra") {
            for (std::size_t i = 1; i < f.size(); ++i) {
                std::vector<std::string_view> parts = strings::splitViews(f[i], ':');
                if (parts[0] != "booster") continue;
                int64_t team = 0, num = 0;
                // The size is tested first, so parts[1] and parts[2] are read only when they
                // exist: "booster:1:12" passes, "booster:1" is refused.
                bool ok = parts.size() == 3 && readExactInt(parts[1], 1, team) && team >= 0 &&
                          readExactInt(parts[2], MAX_BOOSTER, num) && num >= 0;
                if (!ok) {
                    r.refused.push_back("booster " + quoted(f[i]));
                    continue;
                }
                r.boosters.push_back(Booster{std::string(parts[1]), std::string(parts[2])});
            }
            continue;
        }
        if (f[0] == "timer") {
            // NaN equals nothing, so a missing side is refused below, while missing seconds leave
            // timedOut false: "timer,2,0" marks side 2 as timed out, "timer,2" does not.
            double side = f.size() > 1 ? rt::toNumber(f[1]) : rt::NaN;
            double seconds = f.size() > 2 ? rt::toNumber(f[2]) : rt::NaN;  // a missing field is no number
            if (side == 1 || side == 2) r.timers.push_back(Timer{side == 1 ? 1 : 2, seconds == 0});
            else r.refused.push_back("timer " + quoted(item));
            continue;
        }
        int64_t id = 0;
        if (readLeadingInt(f[0], MAX_INDEX, id) != IntRead::Ok || id < 0) {
            r.refused.push_back("body index " + quoted(item));
            continue;
        }
        if (f.size() < 3) {
            r.refused.push_back("order " + quoted(item));
            continue;
        }
        double x = VRN_Brob::unformatValue(f[1]);
        double y = VRN_Brob::unformatValue(f[2]);
        // NaN is how unformatValue reports failure. "3,250,-100" passes and gives body 3 the
        // vector (2.5, -1).
        if (std::isnan(x) || std::isnan(y)) {
            r.refused.push_back("order " + quoted(item));
            continue;
        }
        r.pieces.push_back(Piece{static_cast<int>(id), x, y});
    }
    return r;
}

bool OrderString::acceptsPiece(const Piece& p, const std::vector<std::shared_ptr<VRN_Brob>>& bodies, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why != nullptr) *why = reason + intToText(p.id);
        return false;
    };
    // This must come before the list is indexed, since read lets through ids up to MAX_INDEX.
    if (p.id < 0 || p.id >= static_cast<int>(bodies.size())) return refuse("no body ");
    const VRN_Brob& b = *bodies[static_cast<std::size_t>(p.id)];
    if (b.vTeam != 1 && b.vTeam != 2) return refuse("order for the ball ");
    return true;
}

std::string OrderString::buildSide(const std::vector<std::string>& pieceItems, int side, int secondsLeft,
                                   const std::string& extra) {
    std::string s;
    for (const std::string& item : pieceItems) {
        if (!s.empty()) s += "_";
        s += item;
    }
    // Negative time is written as 0, which read takes as timed out.
    s += "_timer," + intToText(side) + "," + intToText(secondsLeft < 0 ? 0 : secondsLeft);
    if (!extra.empty()) s += "_extra," + extra;
    return s;
}

std::string OrderString::join(const std::string& first, const std::string& second) {
    // Joining with an empty side would leave a stray "_", which read sees as an empty item.
    if (first.empty()) return second;
    if (second.empty()) return first;
    return first + "_" + second;
}

}  // namespace match
