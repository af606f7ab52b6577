#pragma once
// The popup of the trophy rankings, in three tabs: the world, the player's country and the
// player's social friends. Each tab asks the session for up to 50 lines and the player's own
// entry, and shows a scrolling list (rank, name, level, trophies), the player's own line
// pinned under it and the tabs above; a tapped line opens that player's profile. Without a
// social login the friends tab invites the player to connect.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/MenuXXX.h"
#include "backend/api/types/BackendTypes.h"

class SlidePanel;

class Leaderboard : public MenuXXX {
public:
    static constexpr int CATEGORY_GENERAL = 0;
    static constexpr int CATEGORY_LOCAL = 1;
    static constexpr int CATEGORY_FRIENDS = 2;

    Leaderboard() = default;

    int vCurCategory = 0;
    std::shared_ptr<SlidePanel> vPanel;
    // The panel of the player's own line, when one is shown.
    std::shared_ptr<SlidePanel> vOwnPanel;
    // Counts the tab requests: an answer to an earlier request is dropped.
    int vRequest = 0;

    void init() override;
    void rasterizeImages(torvik::mcToBitmapQueue&) override {}
    void loadLeaderboard(int category);
    void onData(const std::string& kind, const std::vector<backend::LeaderboardData>& rows = {},
                const std::shared_ptr<nlohmann::json>& own = nullptr);
    void onClickOnglet(rt::Event& event);
    void onUserDetails(rt::Event& event);
    void onPopupClosed();
    void goQuit(rt::Event* event = nullptr);
    void goConnectFacebook(rt::Event* event = nullptr);

private:
    std::shared_ptr<rt::MovieClip> lineButton(const std::shared_ptr<rt::MovieClip>& line, const std::string& userId);
};
