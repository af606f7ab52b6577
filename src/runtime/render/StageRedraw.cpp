#include "runtime/render/StageRedraw.h"

#include <cmath>
#include <limits>
#include <unordered_map>

#include "runtime/display/Bitmap.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/TreeSpace.h"

namespace rt {

namespace {

// Anti-aliased edges, a bitmap smoothed at a fraction of a pixel, a hairline: an object draws
// within this many pixels around its bounds.
constexpr int MARGIN = 2;
constexpr size_t NONE = std::numeric_limits<size_t>::max();

const Graphics* graphicsOf(const DisplayObject& o) {
    if (const auto* s = dynamic_cast<const Shape*>(&o)) return &s->graphics();
    if (const auto* s = dynamic_cast<const Sprite*>(&o)) return &s->graphics();
    return nullptr;
}

// The pixels that the own content of `o` (its background included) may touch, drawn with M.
PixelBox contentBox(const DisplayObject& o, const Matrix& M, const PixelBox& clip) {
    Rectangle c = o.opaqueBackground() ? o.getBounds(&o) : o.contentBounds();
    if (c.isEmpty()) return {};
    int margin = MARGIN;
    // A smoothed bitmap shown larger spreads its edge over half of one of its pixels.
    if (dynamic_cast<const Bitmap*>(&o)) c.inflate(1, 1);
    if (const Graphics* g = graphicsOf(o)) margin += static_cast<int>(std::ceil(g->deviceLineWidth() / 2));
    return PixelBox::around(M.transformRect(c), margin, clip);
}

// The pixels that the drawing inside `o` may touch: those of `clip` within its scroll rectangle.
PixelBox innerClip(const DisplayObject& o, const Matrix& M, const PixelBox& clip, bool isRoot) {
    const auto& sr = o.scrollRect();
    if (isRoot || !sr || singularMatrix(M)) return clip;
    return PixelBox::around(M.transformRect(*sr), 0, clip);
}

// The offscreen layer that `o` is drawn in and painted from (Renderer.cpp, renderOffscreen).
PixelBox layerBox(const DisplayObject& o, const Matrix& M, const PixelBox& clip, bool isRoot) {
    if (isRoot) return clip;
    return PixelBox::around(M.transformRect(o.getBounds(&o)), layerPadding(o), clip);
}

// Fewer rectangles: the two whose common box adds the fewest pixels are joined, until there
// are `most` (rectangles that touch each other may then overlap).
void join(std::vector<PixelBox>& boxes, size_t most) {
    while (boxes.size() > most) {
        size_t bestA = 0, bestB = 1;
        long long best = std::numeric_limits<long long>::max();
        for (size_t a = 0; a < boxes.size(); ++a)
            for (size_t b = a + 1; b < boxes.size(); ++b) {
                const long long added = boxes[a].unite(boxes[b]).area() - boxes[a].area() - boxes[b].area();
                if (added < best) {
                    best = added;
                    bestA = a;
                    bestB = b;
                }
            }
        boxes[bestA] = boxes[bestA].unite(boxes[bestB]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(bestB));
    }
}

// The area that the changed boxes cover, in at most `most` rectangles of `all`.
std::vector<PixelBox> areaOf(const std::vector<PixelBox>& changed, const PixelBox& all, size_t most) {
    // Rectangles that overlap are cut into ones that do not, so that no pixel counts twice.
    cairo_region_t* region = cairo_region_create();
    for (const PixelBox& b : changed) {
        const PixelBox c = b.intersect(all);
        if (c.empty()) continue;
        const cairo_rectangle_int_t r{c.x0, c.y0, c.width(), c.height()};
        cairo_region_union_rectangle(region, &r);
    }
    std::vector<PixelBox> boxes;
    const int n = cairo_region_num_rectangles(region);
    // Many pieces: the one box around them (joining them costs more than it saves).
    if (n > static_cast<int>(most) * 4) {
        cairo_rectangle_int_t r;
        cairo_region_get_extents(region, &r);
        boxes.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    } else {
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(region, i, &r);
            boxes.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
        }
    }
    cairo_region_destroy(region);
    join(boxes, most);
    return boxes;
}

// One walk of the stage against its record: the new record, and the boxes that changed.
struct Walk {
    uint64_t since = 0;  // the mark taken before the recorded drawing
    std::vector<PixelBox> changed;

    void add(const PixelBox& b) {
        if (!b.empty()) changed.push_back(b);
    }

    // The record of `o` as it is drawn now with M, ct and s3, within the pixels of `clip`.
    DrawnNode record(const DisplayObject& o, const Matrix& M, const ColorTransform& ct, const Space3D& s3,
                     const PixelBox& clip, bool isRoot) {
        DrawnNode n{o.id(), drawnAtAll(o, ct, isRoot), M, ct, {}, {}};
        if (!n.drawn) return n;
        const PixelBox inner = innerClip(o, M, clip, isRoot);
        PixelBox box = contentBox(o, M, inner);
        if (const auto* c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
            n.children.reserve(c->children().size());
            for (const auto& k : c->children()) {
                Matrix km;
                Space3D ks;
                placeChild(o, *k, M, s3, km, ks);
                ColorTransform kc = ct;
                kc.concat(k->colorTransform());
                n.children.push_back(record(*k, km, kc, ks, inner, false));
                box = box.unite(n.children.back().box);
            }
        }
        n.box = drawsOffscreen(o) ? layerBox(o, M, clip, isRoot) : box;
        return n;
    }

    // `o` recorded anew: what it covered and what it covers now changed.
    DrawnNode redo(const DisplayObject& o, const DrawnNode& old, const Matrix& M, const ColorTransform& ct,
                   const Space3D& s3, const PixelBox& clip, bool isRoot) {
        add(old.box);
        DrawnNode n = record(o, M, ct, s3, clip, isRoot);
        add(n.box);
        return n;
    }

    // The record of `o` (recorded as `old`, which this may take apart), only its changed parts
    // walked.
    DrawnNode visit(const DisplayObject& o, DrawnNode& old, const Matrix& M, const ColorTransform& ct,
                    const Space3D& s3, const PixelBox& clip, bool isRoot) {
        if (!drawnAtAll(o, ct, isRoot)) {
            add(old.box);
            return {o.id(), false, M, ct, {}, {}};
        }
        // Moved, coloured anew or shown again: all of it.
        if (!old.drawn || !(old.matrix == M) || !(old.color == ct)) return redo(o, old, M, ct, s3, clip, isRoot);
        if (!o.changedSince(since)) return std::move(old);
        // Its own content changed, or a change inside shows through a layer (a filter spreads
        // it, a mask or a blend mode combines it), or its background follows its bounds.
        const auto* c = dynamic_cast<const DisplayObjectContainer*>(&o);
        if (!c || o.contentStamp() >= since || drawsOffscreen(o) || o.opaqueBackground())
            return redo(o, old, M, ct, s3, clip, isRoot);
        // Only something inside changed.
        DrawnNode n{o.id(), true, M, ct, {}, {}};
        const PixelBox inner = innerClip(o, M, clip, isRoot);
        visitChildren(*c, old, n, M, ct, s3, inner);
        n.box = contentBox(o, M, inner);
        for (const DrawnNode& k : n.children) n.box = n.box.unite(k.box);
        return n;
    }

    void visitChildren(const DisplayObjectContainer& c, DrawnNode& old, DrawnNode& n, const Matrix& M,
                       const ColorTransform& ct, const Space3D& s3, const PixelBox& inner) {
        const auto& kids = c.children();
        n.children.reserve(kids.size());
        // The old nodes by id, made only when the children are no longer where they were.
        std::unordered_map<uint64_t, size_t> oldAt;
        std::vector<bool> used(old.children.size(), false);
        // Each child's old node (NONE: it is new here) and the box it covered.
        std::vector<size_t> from(kids.size(), NONE);
        std::vector<PixelBox> oldBoxes(kids.size());
        bool reordered = false;
        size_t last = NONE;
        for (size_t i = 0; i < kids.size(); ++i) {
            const DisplayObject& k = *kids[i];
            size_t j = NONE;
            if (i < old.children.size() && old.children[i].id == k.id()) {
                j = i;
            } else {
                if (oldAt.empty())
                    for (size_t m = 0; m < old.children.size(); ++m) oldAt.emplace(old.children[m].id, m);
                if (auto it = oldAt.find(k.id()); it != oldAt.end()) j = it->second;
            }
            Matrix km;
            Space3D ks;
            placeChild(c, k, M, s3, km, ks);
            ColorTransform kc = ct;
            kc.concat(k.colorTransform());
            if (j == NONE || used[j]) {
                n.children.push_back(record(k, km, kc, ks, inner, false));
                add(n.children.back().box);
                continue;
            }
            used[j] = true;
            // The children kept must come in their old order.
            if (last != NONE && j < last) reordered = true;
            last = j;
            from[i] = j;
            oldBoxes[i] = old.children[j].box;
            n.children.push_back(visit(k, old.children[j], km, kc, ks, inner, false));
        }
        // Gone from the list.
        for (size_t j = 0; j < old.children.size(); ++j)
            if (!used[j]) add(old.children[j].box);
        // Children that changed order cover each other differently: all of them.
        if (reordered)
            for (size_t i = 0; i < kids.size(); ++i)
                if (from[i] != NONE) {
                    add(oldBoxes[i]);
                    add(n.children[i].box);
                }
    }
};

}  // namespace

std::vector<PixelBox> StageRedraw::draw(cairo_surface_t* target, int width, int height, const Stage& stage,
                                        const Matrix& view, bool cached) {
    const PixelBox all{0, 0, width, height};
    const bool whole = !tree_ || width != width_ || height != height_ || !(view == view_);
    if (!whole && !stage.changedSince(mark_)) return {};
    Walk walk{mark_, {}};
    // Taken before the walk: whatever changes from here on is drawn in a later picture.
    mark_ = ChangeClock::takeMark();
    const ColorTransform ct = stage.colorTransform();
    DrawnNode root =
        whole ? walk.record(stage, view, ct, {}, all, true) : walk.visit(stage, *tree_, view, ct, {}, all, true);
    tree_ = std::move(root);
    width_ = width;
    height_ = height;
    view_ = view;
    if (whole) {
        Renderer::renderStage(target, stage, view, cached);
        return {all};
    }
    std::vector<PixelBox> area = areaOf(walk.changed, all, MAX_RECTANGLES);
    if (area.empty()) return {};
    long long covered = 0;
    for (const PixelBox& b : area) covered += b.area();
    if (static_cast<double>(covered) > WHOLE_SHARE * static_cast<double>(all.area())) {
        Renderer::renderStage(target, stage, view, cached);
        return {all};
    }
    const DrawClip clip{area, &*tree_};
    Renderer::renderStage(target, stage, view, cached, &clip);
    return area;
}

}  // namespace rt
