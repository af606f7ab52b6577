#pragma once
// Shows a character figure through bitmaps of it, drawn again only when something they show
// changed, so that a standing figure costs a few bitmaps per frame instead of its vector
// drawing, and a turning one little more:
// - the body: every part turns by the same angle about the figure's centre, so it is drawn
//   once upright and shown turned; it is drawn again when a part changes frame, moves or
//   scales, or a drawing inside it changes;
// - the 3D head: one bitmap per 5-degree step of its turn, made when first needed;
// - what stands over the body (the hit-point pips, the knock-out stars): drawn again when it
//   changes.
// A figure whose parts do not all turn about its centre (the flat head of a menu figure sits
// off the centre) is drawn whole into one bitmap whenever anything in it changes.
//
// The figure is held here, off the display list (its timelines play all the same), and drawn
// with its own transform; the view's transform, alpha and colour apply on top.
#include <cstdint>
#include <map>
#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/geom/Rectangle.h"

namespace match {

class PersoGrafMain;

class PersoCache : public rt::DisplayObject {
public:
    explicit PersoCache(std::shared_ptr<PersoGrafMain> pFigure);
    std::string className() const override { return "PersoCache"; }

    const std::shared_ptr<PersoGrafMain>& figure() const { return vFigure; }
    // A fingerprint of everything of the tree that its drawing depends on.
    static uint64_t signature(const rt::DisplayObject& pObject);
    // Bitmaps drawn so far (for tests and the benchmark).
    int redraws() const { return vRedraws; }
    static constexpr double HEAD_STEP = 5;

    rt::Rectangle contentBounds() const override;
    void renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const override;
    bool hitTestContent(double x, double y) const override;

private:
    struct Image {
        std::shared_ptr<rt::BitmapData> bitmap;
        rt::Rectangle area;  // in the drawn object's space
        double scale = 0;
        uint64_t signature = 0;
    };
    bool rigid() const;
    // Draws obj's content (its own transform ignored) into img at scale, over area.
    void draw(Image& img, const rt::DisplayObject& obj, const rt::Rectangle& area, double scale) const;
    static void paint(cairo_t* cr, const Image& img, const rt::ColorTransform& ct);
    void renderWhole(cairo_t* cr, const rt::ColorTransform& ct, double scale) const;
    void renderParts(cairo_t* cr, const rt::ColorTransform& ct, double scale) const;

    std::shared_ptr<PersoGrafMain> vFigure;
    mutable Image vWhole, vBody, vOver;
    mutable std::map<int, Image> vHeads;
    mutable const void* vHeadOf = nullptr;
    mutable int vRedraws = 0;
};

}  // namespace match
