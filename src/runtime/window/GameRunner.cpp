#include "runtime/window/GameRunner.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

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
    if (!settings.defined("screenshot"))
        settings.define({"screenshot", "", "Write the stage as a PNG file after --frames frames, then quit"});
    if (!settings.defined("frames"))
        settings.define({"frames", "0",
                         "Frames to run before the screenshot or, headless, before quitting "
                         "(0: until the window closes; 1 headless)"});
}

int GameRunner::run(const Settings& settings, const Game& game) {
    bool headless = settings.getBool("headless");
    std::string shot = settings.get("screenshot");
    double n = settings.getNumber("frames");
    uint64_t frames = std::isfinite(n) && n > 0 ? static_cast<uint64_t>(std::min(n, 1e9)) : 0;
    if (frames == 0 && (headless || !shot.empty())) frames = 1;

    const std::string program = programInfo().name;
    auto stage = std::make_shared<Stage>();
    std::unique_ptr<Host> host;
    WindowHost* window = nullptr;
    if (headless) {
        host = std::make_unique<HeadlessHost>();
    } else {
        try {
            auto w = std::make_unique<WindowHost>(*stage, game.title.empty() ? program : game.title);
            window = w.get();
            host = std::move(w);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s (--headless runs without a window)\n", program.c_str(), e.what());
            return 1;
        }
    }
    host->setSettings(&settings);
    fs::path assets = AssetFiles::root();
    try {
        ArtLibrary::load(assets / "art");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: the art cannot be loaded: %s\n", program.c_str(), e.what());
        return 1;
    }
    Sound::registerEmbeddedFolder(assets / "sounds");
    if (game.scene) game.scene(*stage);

    if (window) window->run(frames);
    else static_cast<HeadlessHost*>(host.get())->step(static_cast<int>(std::min<uint64_t>(frames, 1u << 30)));

    int code = 0;
    if (!shot.empty() && !writePng(*stage, shot)) {
        std::fprintf(stderr, "%s: cannot write the screenshot %s\n", program.c_str(), shot.c_str());
        code = 1;
    }
    stage.reset();
    host.reset();
    return code;
}

}  // namespace rt
