#pragma once
// Runs the game program: the window host (or, with --headless, the headless host), the
// art library and the embedded sounds from the assets folder, the scene, and the frames.
// With --screenshot FILE the stage is written as a PNG after --frames N frames (1 when
// not given) and the program ends.
#include <functional>
#include <string>

namespace rt {

class Settings;
class Stage;

class GameRunner {
public:
    // The settings of the runner; called before the settings are loaded.
    static void defineSettings(Settings& settings);
    // Builds what the stage shows at start. Without one the stage shows the pitch.
    using Scene = std::function<void(Stage&)>;
    // Returns the program's exit code.
    static int run(const Settings& settings, const Scene& scene = {});
};

}  // namespace rt
