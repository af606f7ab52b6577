// Start-up of the game on the headless host, up to the moment the first screen opens: the art
// library read from its files, the 26 shared images rasterised, the language file loaded and
// parsed, the layers built. Each iteration starts from a fresh host and an empty data folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "app/Global.h"
#include "app/Main.h"
#include "app/MenuXXX.h"
#include "app/ScreenLinks.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Stage.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/platform/DataDirectory.h"
#include "runtime/sound/Sound.h"

namespace {

struct FirstScreen : MenuXXX {};

const std::filesystem::path ASSETS = std::filesystem::path(BROBS_SOURCE_DIR) / "assets";

// Reading the art files alone, the first part of the start-up.
void ArtLibraryLoad(benchmark::State& state) {
    rt::HeadlessHost host;
    for (auto _ : state) rt::ArtLibrary::load(ASSETS / "art");
}

void StartToFirstScreen(benchmark::State& state) {
    ScreenRegistry::add("Tutorial", [] { return rt::make<FirstScreen>(); });
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string pattern = (std::filesystem::temp_directory_path() / "brobs-bench-XXXXXX").string();
        std::filesystem::path data = mkdtemp(pattern.data());
        state.ResumeTiming();

        auto host = std::make_unique<rt::HeadlessHost>();
        rt::setDataDirectory(data.string());
        rt::AssetFiles::setRoot(ASSETS.string());
        rt::ArtLibrary::load(ASSETS / "art");
        rt::Sound::registerEmbeddedFolder(ASSETS / "sounds");
        auto stage = rt::make<rt::Stage>();
        auto root = Main::start(*stage);
        frames = 0;
        while (!root->vMenu && frames < 1000) {
            host->step(1);
            ++frames;
        }
        if (!root->vMenu) state.SkipWithError("the first screen did not open");

        state.PauseTiming();
        Global::vRoot.reset();
        Global::vLang.reset();
        Global::vStats.reset();
        Global::vSound.reset();
        Global::vImages.reset();
        root.reset();
        stage.reset();
        host.reset();
        std::filesystem::remove_all(data);
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}

}  // namespace

BENCHMARK(ArtLibraryLoad)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartToFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_MAIN();
