#pragma once
// The popup of one player's public profile: name, level, trophies against the best count,
// victories, and the three pieces of the team with their forms. The hub opens it for the
// signed-in player and the leaderboard for a tapped line, both after setting Profile::vId.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/MenuXXX.h"

namespace symbols {
class ProfilScreen;
}

class Profile : public MenuXXX {
public:
    // The id of the player to show.
    static inline std::string vId;

    Profile();

    std::shared_ptr<symbols::ProfilScreen> vScreen;

    void init() override;
    // Builds the panel from the backend's answer (null when the request failed).
    void onProfile(const std::shared_ptr<nlohmann::json>& data);
    // The team entry at a position (1 to 3), with its piece code added as vCharId; null when
    // no entry claims it.
    static std::shared_ptr<nlohmann::json> getCharAtPos(const nlohmann::json& data, int position);
    void goQuit(rt::Event* event = nullptr);
};
