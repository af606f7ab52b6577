#pragma once
// The character labels: one card per piece still on the pitch (its figure, name and
// attributes) joined to the piece by a line. The cards are laid out once, when the panel
// opens, by 100 steps of a small relaxation on the core's own bodies: every card is a soft
// body pushed away from the pieces and from the other cards and kept inside a box; every piece
// is a fixed body. Panel coordinates are field coordinates (the HUD scales the panel by the
// field zoom). Without an online session the panel stays empty.
//
// A card is the squad screens' piece form (attribute bars, category background, head
// portrait), made from the piece's own values. That form lives with the team screens, a layer
// above the match (it needs the account model and the job countdown), so the screens bind
// vMakeCard at start-up; while nothing is bound, the panel stays empty too.
#include <functional>
#include <memory>
#include <vector>

#include "match/core/Dyna.h"
#include "match/core/VRN_Brob.h"
#include "runtime/display/MovieClip.h"

namespace match {

class VRN_Main;

class CharsInfo : public rt::MovieClip {
public:
    struct Entry {
        BrobPtr brob;
        bool fixed = false;
        std::unique_ptr<Dyna> dyna;
        std::shared_ptr<rt::DisplayObject> graf;
        int team = 0;
        std::shared_ptr<rt::MovieClip> line;
    };

    // The card of a piece on the pitch: a piece form of its name, attributes, category and
    // head, in its side's colour. Null while no screen layer has bound one.
    using CardMaker = std::function<std::shared_ptr<rt::DisplayObject>(const VRN_Brob& piece)>;
    static inline CardMaker vMakeCard;

    VRN_Main* vGame = nullptr;
    std::vector<Entry> vTab;

    explicit CharsInfo(VRN_Main* game);
    ~CharsInfo() override;
    std::string className() const override { return "CharsInfo"; }

    // One layout step (the constructor runs 100).
    void onFrame();
};

}  // namespace match
