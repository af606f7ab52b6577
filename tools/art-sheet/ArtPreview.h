#pragma once
// Draws one frame of an art symbol straight from the art data with Cairo, for the
// contact sheet: nested symbols show their first frame, keyframes are interpolated
// where they ask for it, masks, tints, text and bitmaps are drawn as the game shows them.
#include <cairo.h>

#include <filesystem>
#include <string>

#include "runtime/artlib/ArtData.h"

class ArtPreview {
public:
    ArtPreview(const rt::art::ArtLibraryData& lib, std::filesystem::path artDir) : lib_(lib), dir_(std::move(artDir)) {}
    void draw(cairo_t* cr, const rt::art::SymbolDef& s, int frame, int depth = 0) const;

private:
    void drawPlacement(cairo_t* cr, const rt::art::Placement& p, int frame, int depth) const;
    void drawLayer(cairo_t* cr, const rt::art::LayerDef& l, int frame, int depth) const;
    const rt::art::ArtLibraryData& lib_;
    std::filesystem::path dir_;
};
