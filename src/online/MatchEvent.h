#pragma once
// A message of the backend about the match in play, decoded once where the session receives
// it: its kind and the values it carries, typed. The wire form (a name and an object of
// arguments) is kept beside them for the session's traces and for its observers.
#include <optional>
#include <string>

#include "backend/BackendData.h"

struct MatchEvent {
    enum class Kind {
        Trace,           // a line of the backend's trace: text
        MatchFound,      // the search found an opponent
        MatchNotFound,   // the search ended without one
        SeatChange,      // the backend gave this player a seat: seat
        OpponentLeft,    // the opponent left (before the start: the game was not created)
        GameStart,       // both teams and the match's rules: game
        Orders,          // the answer to an exchange: text (both sides' orders, "goal:n", "gameover")
        FatalError,      // the match broke: text, the backend's message
        Chat,            // a quick-chat line: sender, chatLine
        CreationFailed,  // the found match could not be created
        Unknown,         // anything else (name says what)
    };
    struct Start {
        std::string gameId;
        std::string team1, team2;  // the teams' descriptions ("{}" when missing)
        std::string name1, name2;  // the players' display names
        std::optional<backend::Json> suddenDeath, hitPoints;
    };

    Kind kind = Kind::Unknown;
    std::string name;       // the message's name on the wire
    backend::JsonPtr args;  // its arguments on the wire (null when it had none)
    std::string text;
    int seat = 0;
    std::string sender;
    int chatLine = 0;
    Start game;

    // Values of the wrong type are read as empty (text), 0 (numbers) or missing.
    static MatchEvent decode(const std::string& name, const backend::JsonPtr& args);
};
