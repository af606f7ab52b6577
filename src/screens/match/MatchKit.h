#pragma once
// What the match screens share: the session and the sound table when present, analytics, the
// message boxes they open, the goal bursts of the match screens and the reward popup's host.
#include <functional>
#include <memory>
#include <string>

#include "app/MsgBox.h"
#include "app/SoundList.h"

#include <nlohmann/json.hpp>

class Online;
class MenuXXX;
namespace match {
class VRN_Main;
class RewardHost;
}  // namespace match

namespace matchscreens {

Online* server();
void sound(void (SoundList::*event)());
void pageView(const std::string& page);
void event(const std::string& category, const std::string& action, const std::string& label, int value);
// The text of a language key (with the sans font fitting, as every screen asks for it).
std::string text(const std::string& key);
// A number sent as a number or as text ("2"); 0 when it is neither.
int intOf(const nlohmann::json& v);

// A message box on `parent`, its text noted in the log. `onClose` runs when the box closes (by
// its button, or by itself after `delay` seconds when delay > 0); callers bind it weakly.
std::shared_ptr<MsgBox> message(rt::DisplayObjectContainer* parent, const std::string& text,
                                std::function<void()> onClose, double delay = 0);
// A yes/no box whose answer goes to `answer` while the box's parent lives.
std::shared_ptr<MsgBox> question(rt::DisplayObjectContainer* parent, const std::string& text,
                                 std::function<void(bool)> answer);

// The burst over the score panel when a goal falls: confetti for the local side's goal, smoke
// for the opponent's (into `screen`, positioned from the controller's HUD layer).
void goalBurst(MenuXXX& screen, match::VRN_Main& game, bool confetti);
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
