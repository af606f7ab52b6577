#pragma once
// Trophy boards and public profiles: the world board, the board of a country, the board of
// the players known to the local social provider (empty for a player without a social
// identity), each player's own entry, and another player's public profile (no private
// field: no device, token, goods or gold). A rank costs the same however many accounts
// there are (the storage keeps each board's trophy counts); accounts with as many trophies
// share a rank.
#include "server/Backend.h"

namespace srv {

class BoardService {
public:
    explicit BoardService(Backend& backend);

    static constexpr const char* WORLD = "Trophies";
    static constexpr const char* COUNTRY_PREFIX = "TrophiesPerCountry.country.";
    // Boards one request for the player's own entries may name.
    static constexpr std::size_t MAX_BOARDS_PER_REQUEST = 8;

private:
    Reply board(Call& call, bool social);
    Reply entries(Call& call);
    Reply profile(Call& call);
    // The scope a board's short code names; nothing for an unknown code.
    std::optional<BoardScope> scopeOf(const std::string& shortCode) const;
    static Json row(const BoardRow& r);

    Backend& vBackend;
};

}  // namespace srv
