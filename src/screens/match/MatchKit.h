#pragma once
// What the match screens alone share: the new match controller, the goal bursts, the trace
// button and the reward popup's host. What every screen shares is in screens/ScreenKit.h.
#include <functional>
#include <memory>

#include "app/MsgBox.h"

class MenuXXX;
namespace torvik {
class particles;
}
namespace match {
class VRN_Main;
class RewardHost;
}  // namespace match

namespace matchscreens {

// A new match controller for a match screen, on the game's rules (those the session received
// at sign-in, else the defaults) with the hit-point rule of the screen's match, which the game's
// switch (Global::vHitPoints) takes too: every match screen gives its own, so no match plays by
// the rule of the screen before it. The match keeps both as its own: a screen that turns hit
// points off while its match runs tells its match too.
std::shared_ptr<match::VRN_Main> newMatch(bool hitPoints);

// The burst over the score panel when a goal falls: confetti for the local side's goal, smoke
// for the opponent's (into `screen`, positioned from the controller's HUD layer). Its emitter,
// or null when none was made.
std::shared_ptr<torvik::particles> goalBurst(MenuXXX& screen, match::VRN_Main& game, bool confetti);
// The smoke of a failed tutorial step (a little lower than the goal smoke).
void failBurst(MenuXXX& screen, match::VRN_Main& game);

// The development mode's button that shows the screen's trace panel: a small labelled button
// on the HUD layer, beside the quick-chat button. Made once per match.
void addTraceButton(match::VRN_Main& game, std::function<void()> onPress);

// The reward popup's host on the live session, the top bar and the team widgets.
std::shared_ptr<match::RewardHost> rewardHost();

}  // namespace matchscreens
