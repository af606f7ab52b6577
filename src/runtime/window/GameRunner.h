#pragma once
// Runs a program on the runtime: the window host (or, with --headless, the headless host),
// the art library and the embedded sounds from the assets folder, the program's scene, and
// the frames. With --screenshot FILE the stage is written as a PNG after --frames N frames
// (1 when not given) and the program ends. The runner knows no game: the program hands it
// its window title and its scene (the registration seam of main()).
#include <functional>
#include <memory>
#include <string>

namespace rt {

class Host;
class Settings;
class Stage;
class WindowHost;

class GameRunner {
public:
    // Builds what the stage shows at start, once the art and the sounds are loaded.
    using Scene = std::function<void(Stage&)>;

    // What the program brings.
    struct Game {
        std::string title;          // the window's title; empty: the program's name
        Scene scene;                // empty: the stage stays empty
        std::function<void()> end;  // run as the game ends, while its host still lives
    };

    // A game started and not yet run: its stage and host (the window host unless --headless).
    struct Started {
        std::shared_ptr<Stage> stage;
        std::unique_ptr<Host> host;
        WindowHost* window = nullptr;  // the host, when it is the window host
        std::string error;             // why it could not start (then stage and host are null)
        std::function<void()> end;     // the game's end, run by the destructor on the host
        Started() = default;
        Started(Started&&) = default;
        // Ends the game it held as the destructor does, then takes the other's.
        Started& operator=(Started&& other) noexcept;
        ~Started();

    private:
        // The game's end on its host, what the frames held, then the stage, then the host.
        void finish();
    };

    // The settings of the runner (screenshot, frames); called before the settings are loaded.
    static void defineSettings(Settings& settings);
    // Opens the host, loads the art and the sounds and builds the scene; the caller runs the
    // frames (run() below, or a test that drives the game frame by frame).
    [[nodiscard]] static Started start(const Settings& settings, const Game& game);
    // Starts the game and runs it; returns the program's exit code.
    [[nodiscard]] static int run(const Settings& settings, const Game& game);
};

}  // namespace rt
