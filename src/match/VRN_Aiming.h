#pragma once
// The aiming preview: while the local player aims, draws where every body will travel this
// turn if the orders stay as they are, by running the turn computation itself on copies of
// the bodies with the side's current order string: a band as wide as the body along its path,
// fading out, and a disc of its size where it ends. It recomputes only when the order string
// changes. The computation runs inside the order phase, so it costs no hit point and plays no
// sound; it leaves the displayed bodies and the match's state as they were.
#include <memory>
#include <string>
#include <vector>

#include "match/core/VRN_Brob.h"
#include "runtime/display/Sprite.h"

namespace match {

class VRN_Main;
class VRN_Compute;

class VRN_Aiming : public rt::Sprite {
public:
    int vLineThickness = 1;
    VRN_Main* vGame;
    std::vector<BrobPtr> vBrobs;
    std::vector<DPoint> vLastPos;
    std::vector<std::shared_ptr<rt::Sprite>> vLine1, vLine2;
    // The final-position discs, by body.
    std::vector<std::shared_ptr<rt::DisplayObject>> vMarkers;
    std::string vLastOrders;
    std::unique_ptr<VRN_Compute> vCompute;
    // Number of computations made (the idle preview makes none).
    int vComputations = 0;

    explicit VRN_Aiming(VRN_Main* game);
    ~VRN_Aiming() override;
    std::string className() const override { return "VRN_Aiming"; }

    void compute();
    // Draws the preview for the order string (compute, once the string is known to change).
    void computeOrders(const std::string& orders);
    uint32_t getLineColor(int team) const;
};

}  // namespace match
