#pragma once
// Finds the buttons a player sees but cannot press with the pointer.
//
// A button here is a shown object (below the stage and the root) that listens itself for a
// press or a tap (mouse down, up or click; touch begin, end or tap) and does not cover the
// whole stage (a screen's input surface, the backdrop of a box). It is pressed where a player
// would press it: of the stage pixels that change when the button is hidden, those whose
// neighbours within 3 pixels change too (a sliver peeking out from under a panel is not aimed
// at), first the one nearest to their middle, then one every 6 pixels all over them. A button
// that changes no pixel is hidden, and left alone, unless it draws nothing itself: an
// invisible button is pressed where its hit test takes a press.
//
// The press goes the window's mouse's way: touch point 1, down and up, through the stage's
// input router and its hit test. A listener on the stage, first of all in the capture phase,
// notes the object the press reached and stops it there, so that no handler of the game
// runs. The press reaches the button when that object is the button or lies inside it (the
// press bubbles to it). Otherwise the object that took it decides:
// - it belongs to a layer over the button that covers the whole stage, one that takes the
//   presses at the stage's corners and middle (the backdrop of a box or a popup, a waiting
//   overlay): the button is covered on purpose (at its middle: all of it is);
// - it is, or lies inside, another button drawn over this one (a piece standing on the
//   pitch): that button answers;
// - anything else (a text field, a border, a panel, nothing at all) makes the button dead.
#include <string>
#include <vector>

#include "runtime/display/Stage.h"

namespace fittest {

struct DeadButton {
    std::string path;   // the button, by instance names from the stage down
    std::string taker;  // what the press reached instead
    rt::Point at;       // where it was pressed, on the stage
    std::string describe() const;
};

struct ReachWalk {
    std::vector<DeadButton> dead;
    int pressed = 0;   // buttons pressed
    int covered = 0;   // of those, covered on purpose
    int overlaid = 0;  // of those, under another button that took the press
};

ReachWalk pressEveryButton(rt::Stage& stage);

}  // namespace fittest
