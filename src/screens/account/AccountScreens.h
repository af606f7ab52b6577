#pragma once
// The account and home screens join the game here: registerAccountScreens() puts the login,
// loading, home, settings, profile, leaderboard and developer screens into the shell's
// registry by class name, and defineAccountSettings() declares the build settings they read
// (support and page addresses, the developer mail, the test accounts).
#include <functional>
#include <string>

namespace rt {
class Settings;
}  // namespace rt

struct AccountLinks {
    // Hands a replay record to the replay viewer before the developer menu opens it.
    static inline std::function<void(const std::string&)> vSetReplay;
};

void registerAccountScreens();
void defineAccountSettings(rt::Settings& settings);
