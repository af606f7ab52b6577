#include "runtime/window/GameRunner.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Stage.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/ProgramInfo.h"
#include "runtime/render/Renderer.h"
#include "runtime/settings/Settings.h"
#include "runtime/sound/Sound.h"
#include "runtime/window/WindowHost.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

bool writePng(const Stage& stage, const std::string& file) {
    auto bmp = Renderer::stageToBitmap(stage);
    if (!bmp || !bmp->surface()) return false;
    return cairo_surface_write_to_png(bmp->surface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

void GameRunner::defineSettings(Settings& settings) {
    // A game holds its data folder while it runs: a second game of the same user plays from
    // a folder of its own (a player of its own), never from the first game's.
    settings.claimDataDirOnLoad();
    if (!settings.defined("screenshot"))
        settings.define({"screenshot", "", "Write the stage as a PNG file after --frames frames, then quit"});
    if (!settings.defined("frames"))
        settings.define({"frames", "0",
                         "Frames to run before the screenshot or, headless, before quitting "
                         "(0: until the window closes; 1 headless)"});
}

GameRunner::Started::~Started() { finish(); }

GameRunner::Started& GameRunner::Started::operator=(Started&& other) noexcept {
    if (this == &other) return *this;
    finish();
    stage = std::move(other.stage);
    host = std::move(other.host);
    window = std::exchange(other.window, nullptr);
    error = std::move(other.error);
    end = std::move(other.end);
    return *this;
}

void GameRunner::Started::finish() {
    // The game ends first, on its host: what its objects do on their way out (a last tween,
    // a delayed call killed) still finds the host they started on.
    if (auto ending = std::exchange(end, nullptr); ending && host) {
        Host::Scope scope(*host);
        ending();
    }
    // What the frames held (see Host::holdUntilFrameEnd) may still use the stage and the host;
    // then the stage, whose objects may still use the host's state.
    if (host) host->releaseHeld();
    stage.reset();
    host.reset();
    window = nullptr;
}

GameRunner::Started GameRunner::start(const Settings& settings, const Game& game) {
    Started out;
    const std::string program = programInfo().name;
    out.stage = std::make_shared<Stage>();
    if (settings.getBool("headless")) {
        out.host = std::make_unique<HeadlessHost>();
    } else {
        try {
            auto w = std::make_unique<WindowHost>(*out.stage, game.title.empty() ? program : game.title);
            out.window = w.get();
            out.host = std::move(w);
        } catch (const std::exception& e) {
            out.stage.reset();
            out.error = std::string(e.what()) + " (--headless runs without a window)";
            return out;
        }
    }
    out.host->setSettings(&settings);
    fs::path assets = AssetFiles::root();
    try {
        ArtLibrary::load(assets / "art");
    } catch (const std::exception& e) {
        out.stage.reset();
        out.host.reset();
        out.window = nullptr;
        out.error = std::string("the art cannot be loaded: ") + e.what();
        return out;
    }
    Sound::registerEmbeddedFolder(assets / "sounds");
    out.end = game.end;
    if (game.scene) game.scene(*out.stage);
    return out;
}

int GameRunner::run(const Settings& settings, const Game& game) {
    std::string shot = settings.get("screenshot");
    double n = settings.getNumber("frames");
    uint64_t frames = std::isfinite(n) && n > 0 ? static_cast<uint64_t>(std::min(n, 1e9)) : 0;
    if (frames == 0 && (settings.getBool("headless") || !shot.empty())) frames = 1;

    const std::string program = programInfo().name;
    Started started = start(settings, game);
    if (!started.host) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), started.error.c_str());
        return 1;
    }
    if (started.window) started.window->run(frames);
    else static_cast<HeadlessHost*>(started.host.get())->step(static_cast<int>(std::min<uint64_t>(frames, 1u << 30)));

    int code = 0;
    if (!shot.empty() && !writePng(*started.stage, shot)) {
        std::fprintf(stderr, "%s: cannot write the screenshot %s\n", program.c_str(), shot.c_str());
        code = 1;
    }
    return code;
}

}  // namespace rt
