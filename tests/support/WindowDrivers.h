#pragma once
// The environment a game window of a test runs with, besides its display: the game in this
// process (WindowGame) and the game executable alike.
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

inline std::vector<std::pair<std::string, std::string>> windowEnvironment() {
    std::vector<std::pair<std::string, std::string>> env = {{"SDL_AUDIODRIVER", "dummy"}};
#ifdef __SANITIZE_ADDRESS__
    // Under the leak checker the window draws through SDL's software renderer and window
    // framebuffer: on Xvfb, SDL's GL paths load Mesa's software driver, which keeps memory it
    // never frees and is unloaded before the checker runs, so that the checker cannot even
    // name the library to leave it out.
    env.insert(env.end(), {{"SDL_RENDER_DRIVER", "software"}, {"SDL_FRAMEBUFFER_ACCELERATION", "0"}});
#endif
    return env;
}

}  // namespace testsupport
