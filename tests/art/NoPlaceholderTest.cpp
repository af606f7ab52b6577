// No shipped symbol is a placeholder: no labelled panel that shows a class or child name
// in place of art, and every symbol of the contract draws something on its first frame,
// except the few that are invisible by design.
#include <gtest/gtest.h>

#include <cairo.h>

#include <set>

#include "art/ArtTestSupport.h"
#include "runtime/artlib/ArtLoader.h"
#include "runtime/display/MovieClip.h"
#include "runtime/render/Renderer.h"

using arttest::contract;

namespace {

struct NoPlaceholders : arttest::ShippedArt {};

// Surfaces that catch presses or mark places without being seen.
const std::set<std::string> kInvisible = {"Button_Invisible", "graf_menu_fla:button_invisible_55", "MargeGraf",
                                          "BoosterButtonBG"};

// Opaque enough pixels of the symbol's first frame, drawn fitted into 128 x 128.
int visiblePixels(const rt::DisplayObject& obj) {
    rt::Rectangle b = obj.getBounds(&obj);
    if (b.width <= 0 || b.height <= 0) return 0;
    const int size = 128;
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    double s = std::min(size / b.width, size / b.height);
    rt::Matrix m(s, 0, 0, s, size / 2 - s * (b.x + b.width / 2), size / 2 - s * (b.y + b.height / 2));
    rt::Renderer::drawInto(img, obj, m, rt::ColorTransform(), rt::BlendMode::Normal, rt::Rectangle(0, 0, size, size),
                           rt::RenderOptions());
    cairo_surface_flush(img);
    int n = 0, stride = cairo_image_surface_get_stride(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) n += (reinterpret_cast<uint32_t*>(data + y * stride)[x] >> 24) > 10;
    cairo_surface_destroy(img);
    return n;
}

}  // namespace

TEST_F(NoPlaceholders, NoTextShowsANameInPlaceOfArt) {
    rt::art::ArtLibraryData lib = rt::art::ArtLoader::loadDirectory(arttest::source("assets/art"));
    std::set<std::string> names;
    for (const auto& [name, s] : lib.symbols) {
        names.insert(name);
        for (const auto& l : s.layers)
            for (const auto& p : l.spans)
                if (!p.name.empty()) names.insert(p.name);
    }
    for (const auto& [name, s] : lib.symbols) {
        EXPECT_EQ(name.find("Placeholder"), std::string::npos) << name;
        for (const auto& l : s.layers) {
            for (const auto& p : l.spans) {
                if (p.kind == rt::art::Placement::Kind::Text) {
                    EXPECT_FALSE(names.count(p.text.text)) << name << " shows the name \"" << p.text.text << "\"";
                }
            }
        }
    }
}

TEST_F(NoPlaceholders, EverySymbolDrawsSomething) {
    for (const auto& [name, e] : contract()["symbols"].items()) {
        if (e.contains("pending") || kInvisible.count(name)) continue;
        auto obj = rt::ArtLibrary::create(name);
        ASSERT_TRUE(obj) << name;
        obj->setVisible(true);
        obj->setAlpha(1);
        EXPECT_GT(visiblePixels(*obj), 40) << name << " shows (next to) nothing";
    }
}
