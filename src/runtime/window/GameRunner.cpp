#include "runtime/window/GameRunner.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Renderer.h"
#include "runtime/settings/Settings.h"
#include "runtime/sound/Sound.h"
#include "runtime/window/WindowHost.h"

namespace rt {
namespace {

namespace fs = std::filesystem;

// Until the game's shell takes over the stage: the pitch at the match zoom.
void pitch(Stage& stage) {
    auto field = std::make_shared<Sprite>();
    field->setX(stage.stageWidth() / 2);
    field->setY(stage.stageHeight() / 2);
    field->setScaleX(1.15);
    field->setScaleY(1.15);
    for (const char* name : {"Foot2_Under", "Foot2_Top_Black", "Foot2_Bot_Black", "Foot2_GoalTop", "Foot2_GoalBot"})
        if (auto part = ArtLibrary::create(name)) field->addChild(part);
    if (auto ball = ArtLibrary::create("GameBall")) {
        ball->setScaleX(0.6);
        ball->setScaleY(0.6);
        field->addChild(ball);
    }
    stage.addChild(field);
}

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

int GameRunner::run(const Settings& settings, const Scene& scene) {
    bool headless = settings.getBool("headless");
    std::string shot = settings.get("screenshot");
    double n = settings.getNumber("frames");
    uint64_t frames = std::isfinite(n) && n > 0 ? static_cast<uint64_t>(std::min(n, 1e9)) : 0;
    if (frames == 0 && (headless || !shot.empty())) frames = 1;

    auto stage = std::make_shared<Stage>();
    std::unique_ptr<Host> host;
    WindowHost* window = nullptr;
    if (headless) {
        host = std::make_unique<HeadlessHost>();
    } else {
        try {
            auto w = std::make_unique<WindowHost>(*stage, "brobs");
            window = w.get();
            host = std::move(w);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "brobs: %s (--headless runs without a window)\n", e.what());
            return 1;
        }
    }
    fs::path assets = AssetFiles::root();
    try {
        ArtLibrary::load(assets / "art");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brobs: the art cannot be loaded: %s\n", e.what());
        return 1;
    }
    Sound::registerEmbeddedFolder(assets / "sounds");
    if (scene) scene(*stage);
    else pitch(*stage);

    if (window) window->run(frames);
    else static_cast<HeadlessHost*>(host.get())->step(static_cast<int>(std::min<uint64_t>(frames, 1u << 30)));

    int code = 0;
    if (!shot.empty() && !writePng(*stage, shot)) {
        std::fprintf(stderr, "brobs: cannot write the screenshot %s\n", shot.c_str());
        code = 1;
    }
    stage.reset();
    host.reset();
    ArtLibrary::clear();
    return code;
}

}  // namespace rt
