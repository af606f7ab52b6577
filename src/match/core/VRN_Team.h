#pragma once
// One side's team, read from its team description (JSON: shirt, boosters, player1..3 with
// code, name, force, speed, vitality, category). The description comes from the peer, so the
// reader refuses what it cannot read and keeps every attribute within the game's range.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "match/core/VRN_Brob.h"

namespace match {

class VRN_Team {
public:
    // A booster of the side, by its place in the description's list: order strings name
    // boosters by that index. An entry that is not a booster code (not a text) keeps its place
    // as an unusable booster (no type, counted as used), so later indexes keep their meaning.
    struct Booster {
        std::string type;
        int used = 0;
        bool usable = true;
    };

    // Attributes are kept within [0, MAX_ATTRIBUTE]; larger values are lowered to it.
    static constexpr int MAX_ATTRIBUTE = 100;
    // Longest description accepted.
    static constexpr size_t MAX_DESC = 64 * 1024;

    int vSide = -1;
    std::string vDesc;
    std::vector<BrobPtr> vBrobs;
    std::string vShirtCode;
    std::vector<Booster> vBoosters;

    // Fills the team; false (with the reason in error, and the team left empty) when the
    // description is no JSON object or lacks a player.
    bool parseTeam(int side, std::string_view description, std::string* error = nullptr);

    static std::shared_ptr<VRN_Team> fromDescription(int side, std::string_view description,
                                                     std::string* error = nullptr);
};

}  // namespace match
