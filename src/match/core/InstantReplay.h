#pragma once
// The instant-replay record of one turn: the joined orders, both team descriptions, the turn
// number and every body's state before the turn, five fields separated by the section sign.
// A section sign inside a field (a player named with one) is written as the JSON escape
// \u00a7, which reads back as the same team description; the reader checks every field and
// refuses a malformed record with a reason instead of failing later.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "match/core/VRN_Brob.h"
#include "util/Strings.h"

namespace match {

class InstantReplay {
public:
    static constexpr std::string_view SEP = "\xC2\xA7";  // U+00A7 in UTF-8
    // Largest coordinate of a body state, in hundredths: beyond any place a body can reach
    // (speeds are capped at 20000 units per second), so every record written reads back.
    static constexpr int64_t MAX_POSITION_HUNDREDTHS = 10000000;

    struct BodyState {
        int id = 0;
        double x = 0;
        double y = 0;
        bool killed = false;
    };
    struct Record {
        std::string orders;
        std::string team1;
        std::string team2;
        int nbRound = 0;
        std::vector<BodyState> bodies;
    };

    static std::string write(const std::string& orders, const std::string& team1, const std::string& team2, int nbRound,
                             const std::vector<BrobPtr>& bodies);
    // The fields of a replay text, empty ones included.
    static std::vector<std::string> split(std::string_view text) { return strings::split(text, SEP); }
    // Reads a record; false with the reason in error when it is malformed.
    static bool parse(std::string_view text, Record& out, std::string& error);
    static std::string escape(std::string_view field);
};

}  // namespace match
