#pragma once
// What the match's HUD asks of the online session for boosters and quick chat: consume a
// booster card, send a chat line, the signed-in player's id and card counts. The online layer
// sits above the match, so it binds MatchOnline::vLink at start-up to reach its session
// (Global.vServer). Only a match played over the backend (VRN_Main::vOnline, set by the online
// match screen) sends boosters and chat lines; every other match (bot, tutorial, demos) keeps
// them local, even while a session is signed in, and only reads the player's id and cards.
#include <functional>
#include <string>

namespace match {

class MatchOnline {
public:
    virtual ~MatchOnline() = default;
    // Sends the use of a booster; callback(true) once when the backend confirmed it.
    virtual void consumeBooster(std::function<void(bool)> callback, const std::string& code) = 0;
    // Sends a quick-chat line by its number, as decimal text; no answer is expected.
    virtual void sendChatMessage(const std::string& code) = 0;
    // The signed-in player's user id ("" while none).
    virtual std::string userId() const = 0;
    // The number of cards of that code the player owns.
    virtual int getCards(const std::string& code) const = 0;

    // How the match reaches the session: null while there is none.
    static inline std::function<MatchOnline*()> vLink;
    static MatchOnline* current() { return vLink ? vLink() : nullptr; }
};

}  // namespace match
