/*
 * Lays a right-triangle clip over three anchor clips with one affine matrix, and collects the
 * clips of a shirt layer by name. triangle() brings the anchors into the parent's space through
 * anchor(), builds the matrix and decides visibility. The placement hooks keep mcGraf pointing at
 * the child now on the timeline, or null.
 */
#include "match/perso/TriangleFace.h"

#include "runtime/display/DisplayObjectContainer.h"

namespace match {

TriangleFace::TriangleFace(std::shared_ptr<const rt::SymbolDef> def) : rt::MovieClip(std::move(def)) {
    mcGraf = getChild<rt::MovieClip>("mcGraf");
    addFrameScript(0, [this] { stop(); });
}

void TriangleFace::onChildPlaced(const std::string& name, const rt::DisplayObjectPtr& child) {
    if (name == "mcGraf") mcGraf = std::dynamic_pointer_cast<rt::MovieClip>(child);
}

void TriangleFace::onChildUnplaced(const std::string& name, const rt::DisplayObjectPtr&) {
    if (name == "mcGraf") mcGraf = nullptr;
}

rt::Point TriangleFace::anchor(const rt::DisplayObject* pAnchor) const {
    // A missing anchor counts as the origin of the parent's space.
    if (!pAnchor) return {};
    rt::Point p{pAnchor->x(), pAnchor->y()};
    if (const rt::DisplayObject* from = pAnchor->parent()) p = from->localToGlobal(p);
    if (const rt::DisplayObject* to = parent()) p = to->globalToLocal(p);
    return p;
}

void TriangleFace::triangle(const rt::DisplayObject* pA, const rt::DisplayObject* pB, const rt::DisplayObject* pC) {
    vP1 = anchor(pA);
    vP2 = anchor(pB);
    vP3 = anchor(pC);
    // Art corner (100, 0) lands on vP2 and (0, 100) on vP3. Points (10, 10), (60, 10) and (10, 35)
    // give scales 0.5 and 0.25 with offset (10, 10), so (100, 0) maps to (60, 10).
    vMatrix = rt::Matrix((vP2.x - vP1.x) / vWidth, (vP2.y - vP1.y) / vWidth, (vP3.x - vP1.x) / vHeight,
                         (vP3.y - vP1.y) / vHeight, vP1.x, vP1.y);
    setMatrix(vMatrix);
    // Those same points give 50 * 25 = 1250, which is visible; swapping the last two gives -1250,
    // which is hidden, as is a flat triangle with 0.
    double cross = (vP2.x - vP1.x) * (vP3.y - vP1.y) - (vP2.y - vP1.y) * (vP3.x - vP1.x);
    setVisible(cross > 0);
}

triangles triangles::of(const rt::DisplayObjectPtr& pLayer) {
    triangles t;
    auto* c = dynamic_cast<rt::DisplayObjectContainer*>(pLayer.get());
    if (!c) return t;
    t.mcTshirt = c->getChild<rt::MovieClip>("mcTshirt");
    t.mcT1 = c->getChild<TriangleFace>("mcT1");
    t.mcT2 = c->getChild<TriangleFace>("mcT2");
    return t;
}

}  // namespace match
