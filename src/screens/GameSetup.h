#pragma once
// The whole game put together, for the game's executable and for tests that run the game as
// it ships (in a real window, say): every registration of art classes, screens and the online
// session, and every setting the game's layers read.
namespace rt {
class Settings;
}

namespace game {

// The registrations, once per process (later calls do nothing).
void registerAll();
// The game's settings beyond the runtime's; the layers that use them read them by these names.
void defineSettings(rt::Settings& settings);
// The settings that the shell keeps in its registry, once they are loaded.
void applySettings(const rt::Settings& settings);

}  // namespace game
