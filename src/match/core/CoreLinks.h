#pragma once
// The links through which the lockstep core reaches the rest of the game without depending on
// it: where its errors and traces go (the shell's Global::onError and Global::myTrace), and the
// two switches it reads (the development build and hit points on or off), which have one
// source each, Global's. The game links them once at start-up (src/match/CoreLinksToGlobal.cpp,
// called by the game's set-up). Until then errors and traces go nowhere and the switches are
// the core's own: development off, hit points on; tests and tools use those.
#include <functional>
#include <string_view>

namespace match {

class CoreLinks {
public:
    std::function<void(std::string_view text, bool fatal)> onError;
    std::function<void(std::string_view text)> trace;
    // The switches themselves, never copies: a match reads them where the game keeps them.
    bool* vDev = nullptr;
    bool* vHitPoints = nullptr;

    // The links of this process.
    static CoreLinks& current();

    static void reportError(std::string_view text, bool fatal = false);
    static void traceText(std::string_view text);
    static bool devBuild() { return *current().vDev; }
};

}  // namespace match
