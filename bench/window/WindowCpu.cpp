// The game's CPU share in a real window (on an Xvfb of its own, against the local backend),
// over 10 s each: on the hub while nothing moves, while a match plays its turns (a training
// match against the bot, its launch button pressed whenever it shows), and once the backend
// has gone, while the box that says the game server cannot be reached waits over the loading
// screen. Prints the share of one core and the pictures drawn; the goal for the still hub and
// the waiting box is 5 % or less.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "app/MsgBox.h"
#include "runtime/window/WindowHost.h"
#include "screens/account/Home.h"
#include "screens/match/Matchmaking.h"
#include "support/WindowGame.h"

namespace {

using windowgame::WindowGame;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

struct Share {
    double percent = 0;
    unsigned long long pictures = 0;
};

// Runs the game for `seconds`, calling `each` between frames; the CPU share of this process.
Share measure(WindowGame& game, double seconds, const std::function<void()>& each = {}) {
    const auto pictures = game.window().pictures();
    const double cpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        game.window().run(1);
        if (each) each();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {100 * (cpuSeconds() - cpu) / wall, game.window().pictures() - pictures};
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_window: %s\n", what);
    return 1;
}

}  // namespace

int main() {
    windowgame::LocalBackend backend;
    if (backend.url.empty()) return fail("the local backend did not start");
    WindowGame game;
    // A player who has played the tutorial: the account choice, then the hub.
    game.store({{"lang2", "en"}, {"tuto_step", 5}, {"login_type", "tutorialdone"}});
    if (std::string e = game.start(&backend); !e.empty()) return fail(e.c_str());
    if (!game.runUntil([&] { return game.find("btChoiceGuest") != nullptr; }, 30)) return fail("no account choice");
    game.run(500);
    game.click("btChoiceGuest");
    if (!game.runUntil([&] { return game.screen<Home>() != nullptr; }, 30)) return fail("no hub");
    game.run(1500);
    for (int i = 0; i < 8 && game.topOf<MsgBox>(); ++i) {
        game.closeBox();
        game.run(800);
    }
    game.run(3000);
    const Share hub = measure(game, 10);

    game.click("btPlay");
    if (!game.runUntil([&] { return game.screen<Matchmaking>() && game.topOf<MsgBox>(); }, 30))
        return fail("no training match offered");
    game.run(800);
    game.closeBox();
    if (!game.runUntil([&] { return game.find("mcButtonLaunch") != nullptr; }, 30)) return fail("no match");
    game.run(1000);
    const Share match = measure(game, 10, [&] {
        if (auto* launch = game.find("mcButtonLaunch")) {
            rt::Point p = launch->localToGlobal(rt::Point(-62, 0));
            game.click(p.x, p.y);
        }
    });

    // The backend goes away: the game tries again, then its box says that it cannot reach the
    // game server, over the loading screen, and waits for the player.
    backend.stop();
    if (!game.runUntil([&] { return game.topOf<MsgBox>() != nullptr; }, 60)) return fail("no box without a backend");
    game.run(2000);
    const Share box = measure(game, 10);

    std::printf("window CPU share over 10 s (one core = 100 %%):\n");
    std::printf("  hub, nothing moving : %5.1f %%  (%llu pictures; goal <= 5 %%)\n", hub.percent, hub.pictures);
    std::printf("  match playing turns : %5.1f %%  (%llu pictures)\n", match.percent, match.pictures);
    std::printf("  box \"can't reach\"   : %5.1f %%  (%llu pictures; goal <= 5 %%)\n", box.percent, box.pictures);
    game.stop();
    return 0;
}
