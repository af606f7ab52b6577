// The game's CPU share in a real window (on an Xvfb of its own, against the local backend),
// over 10 s each: on the hub while nothing moves; on the hub while the free card's countdown
// runs (the card taken, its clock ticking every second); while a match plays its turns (a
// training match against the bot, its launch button pressed whenever it shows); once the
// backend has gone, while the box that says the game server cannot be reached waits over the
// loading screen; on the tutorial's first step, waiting for the player's first order while
// its help moves; and in an online match against a second player (a game of its own in a
// child process) while nobody gives an order. Prints the share of one core, the frames run
// and the pictures drawn; the goal for the still hub, the countdown and the waiting box is
// 5 % or less.
//
// `bench_window [account] [tutorial] [online]` runs those sessions only (all by default).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/MsgBox.h"
#include "runtime/window/WindowHost.h"
#include "screens/account/Home.h"
#include "screens/match/Matchmaking.h"
#include "screens/match/PlayOnline.h"
#include "support/ChildProcess.h"
#include "support/WindowGame.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using windowgame::LocalBackend;
using windowgame::WindowGame;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

struct Share {
    double percent = -1;  // below 0: not measured
    unsigned long long frames = 0;
    unsigned long long pictures = 0;
};

// Runs the game for `seconds`, calling `each` between frames; the CPU share of this process.
// Says on the standard error what it measures (a profiler may attach then).
Share measure(WindowGame& game, const char* what, double seconds, const std::function<void()>& each = {}) {
    std::fprintf(stderr, "bench_window: measuring %s\n", what);
    std::fflush(stderr);
    const auto pictures = game.window().pictures();
    unsigned long long frames = 0;
    const double cpu = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        frames += game.window().run(1);
        if (each) each();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {100 * (cpuSeconds() - cpu) / wall, frames, game.window().pictures() - pictures};
}

int fail(const char* what) {
    std::fprintf(stderr, "bench_window: %s\n", what);
    return 1;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// A returning player (the tutorial played) signed in as a new guest, on the hub with its boxes
// closed; "" or what went wrong.
std::string openHub(WindowGame& game, const LocalBackend* backend) {
    game.store({{"lang2", "en"}, {"tuto_step", 5}, {"login_type", "tutorialdone"}});
    if (std::string e = backend ? game.start(backend)
                                : game.start(env("BROBS_BENCH_URL"), env("BROBS_BENCH_CA"), env("BROBS_BENCH_SECRET"));
        !e.empty())
        return e;
    if (!game.runUntil([&] { return game.find("btChoiceGuest") != nullptr; }, 30)) return "no account choice";
    game.run(500);
    game.click("btChoiceGuest");
    if (!game.runUntil([&] { return game.screen<Home>() != nullptr; }, 30)) return "no hub";
    game.run(1500);
    for (int i = 0; i < 8 && game.topOf<MsgBox>(); ++i) {
        game.closeBox();
        game.run(800);
    }
    return "";
}

// Orders are open in an online match: its launch button shows.
bool ordersOpen(WindowGame& game) { return game.screen<PlayOnline>() && game.find("mcButtonLaunch") != nullptr; }

// The other player of the online match (a child process of the benchmark, BROBS_BENCH_ROLE
// set): signs in, waits for the word to search, then sits in the match without a move until
// it is stopped.
int opponent() {
    const fs::path sync = env("BROBS_BENCH_SYNC");
    WindowGame game;
    if (std::string e = openHub(game, nullptr); !e.empty()) return fail(e.c_str());
    while (!fs::exists(sync / "play")) game.run(100);
    game.click("btPlay");
    if (!game.runUntil([&] { return ordersOpen(game); }, 90)) return fail("the opponent found no match");
    for (;;) game.run(1000);
}

struct Figures {
    Share hub, countdown, match, box, tutorial, online;
};

int accountSession(Figures& f) {
    LocalBackend backend;
    if (backend.url.empty()) return fail("the local backend did not start");
    WindowGame game;
    if (std::string e = openHub(game, &backend); !e.empty()) return fail(e.c_str());
    game.run(3000);
    f.hub = measure(game, "hub", 10);

    // The free card taken through the hub: its box closed, the hub shows the next card's clock.
    if (!game.click("btRegCard")) return fail("no free card on the hub");
    if (!game.runUntil([&] { return game.topOf<MsgBox>() != nullptr; }, 30)) return fail("no free card given");
    game.run(2500);
    game.closeBox();
    if (!game.runUntil([&] { return !game.topOf<MsgBox>() && game.find("mcCountdownGraf") != nullptr; }, 30))
        return fail("no countdown after the free card");
    game.run(3000);
    f.countdown = measure(game, "countdown", 10);

    game.click("btPlay");
    if (!game.runUntil([&] { return game.screen<Matchmaking>() && game.topOf<MsgBox>(); }, 30))
        return fail("no training match offered");
    game.run(800);
    game.closeBox();
    if (!game.runUntil([&] { return game.find("mcButtonLaunch") != nullptr; }, 30)) return fail("no match");
    game.run(1000);
    f.match = measure(game, "match", 10, [&] {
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
    f.box = measure(game, "box", 10);
    game.stop();
    return 0;
}

int tutorialSession(Figures& f) {
    // A first start: the welcome, the first step's box, then the step waits for an order.
    WindowGame game;
    game.store({{"lang2", "en"}});
    if (std::string e = game.start(nullptr); !e.empty()) return fail(e.c_str());
    if (!game.runUntil([&] { return game.find("btWelcome") != nullptr; }, 30)) return fail("no tutorial welcome");
    game.run(1200);
    game.click("btWelcome");
    if (!game.runUntil([&] { return game.topOf<MsgBox>() != nullptr; }, 30)) return fail("no tutorial box");
    game.run(800);
    game.closeBox();
    if (!game.runUntil([&] { return game.find("mcButtonLaunch") != nullptr && !game.topOf<MsgBox>(); }, 30))
        return fail("no tutorial step");
    game.run(3000);
    f.tutorial = measure(game, "tutorial", 10);
    game.stop();
    return 0;
}

int onlineSession(Figures& f) {
    LocalBackend backend;
    if (backend.url.empty()) return fail("the local backend did not start");
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    vars.push_back("BROBS_BENCH_ROLE=opponent");
    vars.push_back("BROBS_BENCH_URL=" + backend.url);
    vars.push_back("BROBS_BENCH_CA=" + backend.caFile);
    vars.push_back("BROBS_BENCH_SECRET=" + backend.secret);
    vars.push_back("BROBS_BENCH_SYNC=" + backend.dir.str());
    testsupport::ChildProcess other({fs::read_symlink("/proc/self/exe").string()}, backend.dir.path() / "opponent.log",
                                    vars);
    if (!other.ok()) return fail("the opponent did not start");
    WindowGame game;
    if (std::string e = openHub(game, &backend); !e.empty()) return fail(e.c_str());
    std::FILE* word = std::fopen((backend.dir.path() / "play").c_str(), "w");
    if (word) std::fclose(word);
    game.click("btPlay");
    if (!game.runUntil([&] { return ordersOpen(game); }, 90)) return fail("no online match");
    game.run(3000);
    f.online = measure(game, "online", 10);
    other.stop();
    game.stop();
    return 0;
}

void print(const char* what, const Share& s, const char* goal = "") {
    if (s.percent < 0) return;
    std::printf("  %-28s: %5.1f %%  (%llu frames, %llu pictures%s)\n", what, s.percent, s.frames, s.pictures, goal);
}

}  // namespace

int main(int argc, char** argv) {
    if (env("BROBS_BENCH_ROLE") == "opponent") return opponent();
    std::set<std::string> sessions(argv + 1, argv + argc);
    auto wanted = [&](const char* name) { return sessions.empty() || sessions.count(name) != 0; };
    Figures f;
    if (wanted("account"))
        if (int r = accountSession(f)) return r;
    if (wanted("tutorial"))
        if (int r = tutorialSession(f)) return r;
    if (wanted("online"))
        if (int r = onlineSession(f)) return r;
    std::printf("window CPU share over 10 s (one core = 100 %%):\n");
    print("hub, nothing moving", f.hub, "; goal <= 5 %");
    print("hub, free card's countdown", f.countdown, "; goal <= 5 %");
    print("match playing turns", f.match);
    print("box \"can't reach\"", f.box, "; goal <= 5 %");
    print("tutorial's first step", f.tutorial);
    print("online match, no input", f.online);
    return 0;
}
