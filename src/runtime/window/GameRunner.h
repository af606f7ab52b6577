#pragma once
// Runs a program on the runtime: the window host (or, with --headless, the headless host),
// the art library and the embedded sounds from the assets folder, the program's scene, and
// the frames. With --screenshot FILE the stage is written as a PNG after --frames N frames
// (1 when not given) and the program ends. The runner knows no game: the program hands it
// its window title and its scene (the registration seam of main()).
#include <functional>
#include <string>

namespace rt {

class Settings;
class Stage;

class GameRunner {
public:
    // Builds what the stage shows at start, once the art and the sounds are loaded.
    using Scene = std::function<void(Stage&)>;

    // What the program brings.
    struct Game {
        std::string title;  // the window's title; empty: the program's name
        Scene scene;        // empty: the stage stays empty
    };

    // The settings of the runner (screenshot, frames); called before the settings are loaded.
    static void defineSettings(Settings& settings);
    // Returns the program's exit code.
    [[nodiscard]] static int run(const Settings& settings, const Game& game);
};

}  // namespace rt
