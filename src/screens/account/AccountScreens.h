#pragma once
// The account and home screens join the game here: registerAccountScreens() puts the login,
// loading, home, settings, profile, leaderboard and developer screens into the shell's
// registry by class name, and defineAccountSettings() declares the build settings they read
// (support and page addresses, the developer mail, the test accounts).
//
// Two widgets of the team screens appear on these screens: the countdown of the hub's free
// card and the piece form of the profile. They are reached through the factories below,
// which the team screens bind; until they do, the screens draw a plain form of their own.
#include <functional>
#include <memory>
#include <string>

namespace rt {
class DisplayObject;
class Settings;
}  // namespace rt
class Online_Char;

struct AccountLinks {
    // A countdown of `seconds` that starts at once and, once at zero, offers its finish
    // button, whose press calls `onFinish`.
    using CountdownFactory =
        std::function<std::shared_ptr<rt::DisplayObject>(double seconds, std::function<void()> onFinish)>;
    static inline CountdownFactory vCountdown;
    // The form of one piece, for display only (no callback).
    using PersoFormFactory = std::function<std::shared_ptr<rt::DisplayObject>(const std::shared_ptr<Online_Char>&)>;
    static inline PersoFormFactory vPersoForm;
    // Hands a replay record to the replay viewer before the developer menu opens it.
    static inline std::function<void(const std::string&)> vSetReplay;
};

void registerAccountScreens();
void defineAccountSettings(rt::Settings& settings);
