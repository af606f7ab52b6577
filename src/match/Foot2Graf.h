#pragma once
// The football pitch as the match shows it: the rules of Foot2 (the core's field, which the
// turn computation reads) with its drawing: the field images, the background and the goals at
// their seven widths, the bodies' graphics, their depth order and their clamp to the pitch,
// and the order-phase markers (ball marker, arrow outlines).
#include <memory>
#include <string_view>

#include "match/core/Foot2.h"

namespace torvik {
class bitmapClip;
class mcToBitmapQueue;
}  // namespace torvik

namespace rt {
class Bitmap;
class DisplayObject;
class Sprite;
}  // namespace rt

namespace match {

class VRN_Main;

class Foot2Graf : public Foot2 {
public:
    std::shared_ptr<torvik::bitmapClip> vBG, vGrafGoalBot, vGrafBlackBot, vGrafGoalTop, vGrafBlackTop, vBallOver;
    std::shared_ptr<rt::DisplayObject> vBackdrop;
    // The still pitch (ground, goal at the top, the dark areas) held off the display list and
    // shown as one opaque bitmap, drawn again only when the goals widen.
    std::shared_ptr<rt::Sprite> vFlatSource;
    std::shared_ptr<rt::Bitmap> vFlat;
    int vFlatDraws = 0;

    explicit Foot2Graf(VRN_Main* game);

    // Queues the field's images into the controller's image table.
    void rasterizeTerrainGraf(torvik::mcToBitmapQueue& queue);
    void initBG();
    // The ball, then its order-phase marker.
    void addSpecificBrob() override;
    void initBrobsGraf();
    void refreshBrobs();
    void refreshZOrder();
    // Keeps the graphics on the pitch (the bodies keep their places).
    void refreshSpecific();
    void resetSpecificBrob() override;
    void updateSuddenDeath(bool flag = false) override;
    // Restores the initial goals (a reused match), graphics included.
    void initDimensions() override;
    void showOutlines() override;
    void hideOutlines() override;
    // Shows a turn's orders: the time-out marks, then every ordered piece's arrow.
    void parseOrdersGraf(std::string_view orders);
    void beforeResolution() {}
    void afterResolution() {}
    // Every body's graphic goes.
    void destroy();

private:
    VRN_Main* vMain;
    void showGoalFrame();
    void flattenBG();
};

}  // namespace match
