#pragma once
// The text form of a turn's orders, and its one reader.
//
// A side writes its piece items ("id,x,y", coordinates in hundredths), then "timer,side,seconds",
// then optionally "extra,booster:sideIndex:boosterIndex,...", items separated by "_"; the
// joined string of a turn is both sides' strings joined by "_".
//
// Every item names its body or its kind in its first field, so the reader gives the same result
// for any order of the items: a piece item acts on the body its index names, wherever it
// stands, a timer item marks the side it names, a booster names its side. Which side may order
// which piece is decided where the sender is known (the relay, and the controller's isInTeam
// when it writes its side's string), not here. The string comes from the network, so the reader
// refuses every item that cannot be right anywhere, the same way on every device: empty items,
// indexes or coordinates that are no bounded decimal integers, timer items naming no side,
// malformed boosters; and a turn applies no order to the ball or to an index beyond the list.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace match {

class VRN_Brob;

class OrderString {
public:
    struct Piece {
        int id = 0;
        double x = 0;  // field units (hundredths / 100)
        double y = 0;
    };
    struct Timer {
        int side = 0;
        bool timedOut = false;  // the side reported no time left
    };
    struct Booster {
        std::string team;  // side index as written ("0" or "1")
        std::string num;   // booster index as written
    };
    struct Parsed {
        std::vector<Piece> pieces;         // in string order
        std::vector<Timer> timers;         // in string order
        std::vector<Booster> boosters;     // in string order
        std::vector<std::string> refused;  // one line per refused item, in string order
    };

    static Parsed read(std::string_view orders);
    // Whether a piece item may act on the list of bodies: it names a piece of either side, not
    // the ball and not beyond the list. The turn computation and the field's display of the
    // orders refuse the same items.
    static bool acceptsPiece(const Piece& p, const std::vector<std::shared_ptr<VRN_Brob>>& bodies,
                             std::string* why = nullptr);

    // One side's string: items "id,x,y" (already written), the timer item, the extras.
    static std::string buildSide(const std::vector<std::string>& pieceItems, int side, int secondsLeft,
                                 const std::string& extra);
    // The joined string of a turn; an empty side string adds nothing.
    static std::string join(const std::string& first, const std::string& second);
};

}  // namespace match
