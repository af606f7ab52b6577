#pragma once
// The links through which the lockstep core reaches the rest of the game without depending on
// it: where its errors and traces go (the shell's Global::onError and Global::myTrace), and the
// development switch, which the bot and the rules' readers consult (never a computation). The
// game links them once at start-up (src/match/CoreLinksToGlobal.cpp, called by the game's
// set-up). Until then errors and traces go nowhere and development is off; tests and tools use
// that.
#include <functional>
#include <string_view>

namespace match {

class CoreLinks {
public:
    std::function<void(std::string_view text, bool fatal)> onError;
    std::function<void(std::string_view text)> trace;
    // The switch itself, never a copy: it is read where the game keeps it.
    bool* vDev = nullptr;

    // The links of this process.
    static CoreLinks& current();

    static void reportError(std::string_view text, bool fatal = false);
    static void traceText(std::string_view text);
    static bool devBuild() { return *current().vDev; }
};

}  // namespace match
