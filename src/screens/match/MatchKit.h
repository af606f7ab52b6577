#pragma once
// What the match screens alone share: the goal bursts, the way home with a message, the trace
// button and the reward popup's host. What every screen shares is in screens/ScreenKit.h.
#include <functional>
#include <memory>
#include <string>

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

// The burst over the score panel when a goal falls: confetti for the local side's goal, smoke
// for the opponent's (into `screen`, positioned from the controller's HUD layer). Its emitter,
// or null when none was made.
std::shared_ptr<torvik::particles> goalBurst(MenuXXX& screen, match::VRN_Main& game, bool confetti);
// The smoke of a failed tutorial step (a little lower than the goal smoke).
void failBurst(MenuXXX& screen, match::VRN_Main& game);

// Back to the hub with a message on it: the box opens once the hub is the current screen (a
// box opened before the change would close with the old screen). The step belongs to the root,
// since the screen that asked for it is gone by then.
void goHomeWithMessage(const std::string& text);

// The development mode's button that shows the screen's trace panel: a small labelled button
// on the HUD layer, beside the quick-chat button. Made once per match.
void addTraceButton(match::VRN_Main& game, std::function<void()> onPress);

// The reward popup's host on the live session, the top bar and the team widgets.
std::shared_ptr<match::RewardHost> rewardHost();

}  // namespace matchscreens
