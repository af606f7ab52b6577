#pragma once
// A shirt triangle (the art's t1 and t2): its art is a right triangle with corners at (0, 0),
// (100, 0) and (0, 100) holding a shirt picture (mcGraf). triangle(a, b, c) maps those corners
// onto three anchor clips of the body, so the shirt follows the body as it turns; a triangle
// whose anchors run counter-clockwise on the screen (its back) is hidden.
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"
#include "runtime/geom/Matrix.h"
#include "runtime/geom/Point.h"

namespace match {

class TriangleFace : public rt::MovieClip {
public:
    explicit TriangleFace(std::shared_ptr<const rt::SymbolDef> def);

    std::shared_ptr<rt::MovieClip> mcGraf;
    rt::Point vP1, vP2, vP3;
    rt::Matrix vMatrix;
    double vWidth = 100;
    double vHeight = 100;

    virtual void triangle(const rt::DisplayObject* pA, const rt::DisplayObject* pB, const rt::DisplayObject* pC);

protected:
    void onChildPlaced(const std::string& name, const rt::DisplayObjectPtr& child) override;
    void onChildUnplaced(const std::string& name, const rt::DisplayObjectPtr& child) override;

private:
    // An anchor's position brought into the space of this triangle's parent.
    rt::Point anchor(const rt::DisplayObject* pAnchor) const;
};

// The holder of one shirt layer: the shirt picture and the two fitted triangles.
struct triangles {
    std::shared_ptr<rt::MovieClip> mcTshirt;
    std::shared_ptr<TriangleFace> mcT1;
    std::shared_ptr<TriangleFace> mcT2;
    // The fields of a `triangles` symbol instance (its children by name).
    static triangles of(const rt::DisplayObjectPtr& pLayer);
};

}  // namespace match
