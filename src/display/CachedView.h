#pragma once
// A bitmap view of a display tree: a standing figure, a pedestal or the score panel costs a
// bitmap a frame instead of its vector drawing. What it shows is held off the display list
// (its timelines play all the same).
#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/geom/Rectangle.h"

namespace torvik {

// Shows a display tree (the source, held here off the display list) through a bitmap of it,
// drawn again only when something in the tree changes or the tree is shown at another scale.
// The source is drawn with its own transform, so moving, turning or squashing it reuses the
// bitmap; the view's own transform, alpha and colour apply on top.
class CachedView : public rt::DisplayObject {
public:
    explicit CachedView(std::shared_ptr<rt::DisplayObject> pSource);
    ~CachedView() override;
    std::string className() const override { return "CachedView"; }

    const std::shared_ptr<rt::DisplayObject>& source() const { return vSource; }
    // A fingerprint of everything of the tree that its drawing depends on (the root's own
    // transform left out when asked).
    static uint64_t signature(const rt::DisplayObject& pObject, bool pWithRootTransform = true);
    // Bitmaps drawn so far (for tests and the benchmark).
    int redraws() const { return vRedraws; }

    rt::Rectangle contentBounds() const override;
    void renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const override;
    bool hitTestContent(double x, double y) const override;

protected:
    // FNV-1a over the bytes of values.
    struct Hash {
        uint64_t h = 1469598103934665603ull;
        template <class T>
        void add(const T& v) {
            unsigned char bytes[sizeof(T)];
            std::memcpy(bytes, &v, sizeof(T));
            for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
        }
        void add(const rt::Matrix& m) { add(m.a), add(m.b), add(m.c), add(m.d), add(m.tx), add(m.ty); }
    };
    // Skip: left out. Turning: counts by its place and size, not its turn. Fitted: counts
    // without its transform. Root: the drawn root, whose transform and colour apply when it is
    // shown.
    enum class Role { Normal, Skip, Turning, Fitted, Root };
    using RoleOf = std::function<Role(const rt::DisplayObject&)>;
    // Adds what the tree's drawing depends on to h, each object counted by its role.
    static void hashTree(const rt::DisplayObject& o, Hash& h, const RoleOf& role);
    // Multiplies cr's matrix by m.
    static void apply(cairo_t* cr, const rt::Matrix& m);

    struct Image {
        std::shared_ptr<rt::BitmapData> bitmap;
        rt::Rectangle area;  // in the drawn object's space
        double scale = 0;
        uint64_t signature = 0;
        // Where the kept pixels start in the drawing: the fully transparent border around
        // them is cut off, so that showing the image touches only pixels that can change.
        int cropX = 0, cropY = 0;
        bool made = false;  // drawn at least once (a bitmap may be left out: nothing shows)
    };
    // Draws obj's content (its own transform ignored) into img at scale, over area. With
    // pHalved it is drawn at twice the scale and each 2x2 block averaged into one pixel: edges
    // drawn without smoothing come out smooth, and showing the image costs a plain bitmap.
    void draw(Image& img, const rt::DisplayObject& obj, const rt::Rectangle& area, double scale,
              bool pHalved = false) const;
    static void paint(cairo_t* cr, const Image& img, const rt::ColorTransform& ct);
    // Without cached pictures (a reference drawing), the source is drawn as it stands; true
    // when it was (or there is nothing to draw).
    bool renderSource(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const;
    // The whole source in one bitmap.
    void renderWhole(cairo_t* cr, const rt::ColorTransform& ct, double scale) const;
    // The scale the source is shown at, in quarter steps.
    double shownScale(cairo_t* cr) const;
    // For a view that stays put (the HUD): the source drawn straight in the target's pixels
    // when it is shown unturned, and copied pixel for pixel every frame; drawn again when it
    // changes, moves by a fraction of a pixel or changes scale. Shown as renderWhole otherwise.
    void renderAligned(cairo_t* cr, const rt::ColorTransform& ct, bool pRedraw) const;

    std::shared_ptr<rt::DisplayObject> vSource;
    mutable Image vWhole;
    mutable Image vAligned;
    mutable rt::Matrix vAlignedAt;  // the matrix vAligned was drawn with (within its pixels)
    mutable int vRedraws = 0;
};

}  // namespace torvik
