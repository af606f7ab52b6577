// Drawing benchmarks: a full stage of transformed, alpha-blended bitmaps; a vector clip
// drawn into a bitmap at 1x and 2x; the layout of text fields. Each reports frames (or
// layouts) per second and the bytes allocated per iteration.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/TextField.h"

namespace {
// Running total of the bytes requested through operator new. Releases do not lower it, so a
// difference between two readings is allocation traffic, not memory in use. It is atomic because
// any thread may allocate.
std::atomic<size_t> gAllocated{0};
}

// Counting replacement of the global allocation functions (malloc underneath, so free is
// the matching release).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
    gAllocated += n;
    // A request for zero bytes must still yield a non-null pointer, which malloc(0) does not
    // guarantee. Memory that a C library such as cairo takes directly from malloc does not pass
    // through here and is not counted.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using namespace rt;

// The caller reads gAllocated after its setup and just before the loop, so building the scene
// stays out of the bytes per iteration. The lower bound of 1 prevents a division by zero when no
// iteration ran.
void report(benchmark::State& state, size_t allocatedBefore) {
    state.counters["per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bytes_per_iter"] =
        benchmark::Counter(double(gAllocated - allocatedBefore) / double(std::max<int64_t>(1, state.iterations())));
}

// Arg 0: the scene stands still (turned bitmaps are copied from pixels filtered once);
// arg 1: every bitmap moves by a fraction of a pixel each frame (all are filtered again).
void BM_Stage200Bitmaps(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    auto stage = make<Stage>();
    auto tile = std::make_shared<BitmapData>(64, 64, true, 0);
    // An opaque gradient, red growing with x and green with y. The largest value is 63 * 4 = 252,
    // which fits its byte; pixel (10, 20) becomes 0xFF285000.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) tile->setPixel32(x, y, 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8);
    // Position, turn, scale and alpha all derive from the index, so each run draws the same scene.
    // Bitmap 20 lands at x = 740 % 600 = 140 and y = 1060 % 900 = 160. All 200 share one tile.
    for (int i = 0; i < 200; ++i) {
        auto b = make<Bitmap>(tile, "auto", true);
        b->setX((i * 37) % 600);
        b->setY((i * 53) % 900);
        b->setRotation(i * 7.0);
        b->setScaleX(0.5 + (i % 5) * 0.25);
        b->setScaleY(0.5 + (i % 3) * 0.25);
        b->setAlpha(0.3 + (i % 7) * 0.1);
        stage->addChild(b);
    }
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    size_t before = gAllocated;
    double shift = 0;
    for (auto _ : state) {
        if (moving) {
            // The shift runs 0.125, 0.25, 0.375, 0.5, 0.625, then back to 0. It is added to the
            // starting x computed anew from the index, so positions do not drift; this relies on
            // the children keeping the order in which they were added.
            shift = shift > 0.5 ? 0 : shift + 0.125;
            for (int i = 0; i < stage->numChildren(); ++i) stage->getChildAt(i)->setX((i * 37) % 600 + shift);
        }
        Renderer::renderStage(target, *stage);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
    }
    report(state, before);
    cairo_surface_destroy(target);
}
BENCHMARK(BM_Stage200Bitmaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Fifty filled and outlined shapes in a grid of ten columns and five rows. Shape 23 is in column
// 3, row 2, centred on (110, 100). The outlines stay inside the 320 x 220 area that
// BM_DrawVectorClip allots at scale 1, so a larger grid needs a larger bitmap there.
std::shared_ptr<MovieClip> vectorClip() {
    auto clip = make<MovieClip>();
    for (int i = 0; i < 50; ++i) {
        auto s = make<Shape>();
        auto& g = s->graphics();
        g.lineStyle(2, 0x202020);
        g.beginFill(0x3070C0 + uint32_t(i) * 0x010203, 0.8);
        double cx = (i % 10) * 30 + 20, cy = (i / 10) * 40 + 20;
        g.moveTo(cx, cy - 15);
        g.curveTo(cx + 18, cy - 12, cx + 15, cy + 5);
        g.cubicCurveTo(cx + 10, cy + 20, cx - 10, cy + 20, cx - 15, cy + 5);
        g.lineTo(cx - 12, cy - 10);
        g.endFill();
        clip->addChild(s);
    }
    return clip;
}

void BM_DrawVectorClip(benchmark::State& state) {
    double scale = double(state.range(0));
    auto clip = vectorClip();
    size_t before = gAllocated;
    for (auto _ : state) {
        // The bitmap is created in the loop, so its allocation and clearing belong to the result.
        // Its size and the matrix use the same factor: scale 2 gives 640 x 440, four times the
        // pixels for the same picture.
        BitmapData b(int(320 * scale), int(220 * scale), true, 0);
        Matrix m;
        m.scale(scale, scale);
        b.drawWithQuality(*clip, m, std::nullopt, BlendMode::Normal, std::nullopt, true, "best");
        benchmark::DoNotOptimize(b.getPixel32(1, 1));
    }
    report(state, before);
}
BENCHMARK(BM_DrawVectorClip)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One iteration lays out 100 fields, so per_second counts batches of a hundred.
void BM_Layout100TextFields(benchmark::State& state) {
    const char* fonts[] = {"Edit Undo BRK", "OpenDyslexic", "_sans"};
    size_t before = gAllocated;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            TextField f;
            // Font, size and wrapping vary with the index: field 7 gets the second font at size 21
            // without wrapping.
            f.setDefaultTextFormat(TextFormat(fonts[i % 3], 14 + i % 10, 0x000000));
            f.setWidth(200);
            f.setWordWrap(i % 2 == 0);
            f.setHtmlText("Player <b>" + std::to_string(i) + "</b><br>wins the match 2 - 1 and earns 40 gold");
            // The measurements are read after the text and format are set, so that the layout's
            // results are needed.
            benchmark::DoNotOptimize(f.textWidth() + f.maxScrollV());
        }
    }
    report(state, before);
}
BENCHMARK(BM_Layout100TextFields)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
