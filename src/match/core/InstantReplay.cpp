/*
 * Turns the state before a turn into one line of text and reads it back. write escapes the three
 * free-text fields before joining them, so a separator in the result always marks a field
 * boundary. parse relies on that when it splits, then checks each field in order and stops at the
 * first bad one.
 */
#include "match/core/InstantReplay.h"

#include "match/core/IntText.h"
#include "match/core/OrderString.h"
#include "match/core/VRN_Team.h"
#include "util/Strings.h"

namespace match {

// Copies the stretches between separators and puts six ASCII characters in place of each two-byte
// sign. Nothing else is escaped, so a field without the sign comes out unchanged.
std::string InstantReplay::escape(std::string_view field) {
    std::string out;
    size_t start = 0;
    while (true) {
        size_t p = field.find(SEP, start);
        if (p == std::string_view::npos) break;
        out.append(field.substr(start, p - start));
        out += "\\u00a7";
        start = p + SEP.size();
    }
    out.append(field.substr(start));
    return out;
}

std::string InstantReplay::write(const std::string& orders, const std::string& team1, const std::string& team2,
                                 int nbRound, const std::vector<BrobPtr>& bodies) {
    std::string s = escape(orders);
    s += SEP;
    s += escape(team1);
    s += SEP;
    s += escape(team2);
    s += SEP;
    s += intToText(nbRound);
    for (size_t i = 0; i < bodies.size(); ++i) {
        // The first body brings the field separator with it, so an empty list gives a record of
        // four fields, which parse accepts as well.
        s += i == 0 ? std::string(SEP) : std::string("_");
        const VRN_Brob& b = *bodies[i];
        s += intToText(b.vId) + "," + VRN_Brob::formatValue(b.vPos.x) + "," + VRN_Brob::formatValue(b.vPos.y) + "," +
             (b.isKilled ? "1" : "0");
    }
    return s;
}

bool InstantReplay::parse(std::string_view text, Record& out, std::string& error) {
    std::vector<std::string> f = split(text);
    if (f.size() != 4 && f.size() != 5) {
        error = "replay record has " + intToText(static_cast<int64_t>(f.size())) + " fields";
        return false;
    }
    // Filled locally and moved to out only at the end, so a refused record leaves the caller's out
    // as it was.
    Record r;
    r.orders = f[0];
    r.team1 = f[1];
    r.team2 = f[2];
    std::string why;
    // The team built here is dropped: the call serves to test the description, and the record
    // keeps the text.
    if (!VRN_Team::fromDescription(1, r.team1, &why)) {
        error = "replay record side 1: " + why;
        return false;
    }
    if (!VRN_Team::fromDescription(2, r.team2, &why)) {
        error = "replay record side 2: " + why;
        return false;
    }
    int64_t n = 0;
    // The limit of 1000000 also makes the cast to int below lossless.
    if (!readExactInt(f[3], 1000000, n) || n < 0) {
        error = "replay record turn number";
        return false;
    }
    r.nbRound = static_cast<int>(n);
    if (f.size() == 5) {
        for (std::string_view s : strings::splitViews(f[4], '_')) {
            std::vector<std::string_view> p = strings::splitViews(s, ',');
            int64_t id = 0, x = 0, y = 0;
            // The size test comes first because the others index p. Positions are whole
            // hundredths: "3,1250,-400,0" is body 3 at (12.5, -4), alive. A sign "+", a blank or a
            // decimal point is refused.
            bool ok = p.size() == 4 && readExactInt(p[0], 99, id) && id >= 0 &&
                      readExactInt(p[1], MAX_POSITION_HUNDREDTHS, x) &&
                      readExactInt(p[2], MAX_POSITION_HUNDREDTHS, y) && (p[3] == "0" || p[3] == "1");
            if (!ok) {
                error = "replay record body state \"" + std::string(s.substr(0, 40)) + "\"";
                return false;
            }
            r.bodies.push_back(BodyState{static_cast<int>(id), static_cast<double>(x) / 100,
                                         static_cast<double>(y) / 100, p[3] == "1"});
        }
    }
    out = std::move(r);
    return true;
}

}  // namespace match
