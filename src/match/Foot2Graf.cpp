/*
 * Draws the pitch and its pieces on the layers of VRN_Main, on top of the rules inherited from
 * Foot2. rasterizeTerrainGraf has to fill the image table first, because initBG and
 * addSpecificBrob build their clips from those images by name. The still parts live in vFlatSource
 * and reach the screen only through the bitmap that flattenBG makes from them. Overrides such as
 * updateSuddenDeath call Foot2 first and then bring the graphics in line with its state.
 */
#include "match/Foot2Graf.h"

#include <algorithm>
#include <cmath>

#include "app/Global.h"
#include "display/bitmapClip.h"
#include "display/mcToBitmapMk2.h"
#include "display/mcToBitmapQueue.h"
#include "match/ArrowGraf.h"
#include "match/VRN_Aiming.h"
#include "match/VRN_Main.h"
#include "match/perso/VRN_Perso.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"

namespace match {

namespace {

// A stopped bitmap clip of a match image, added to the layer.
std::shared_ptr<torvik::bitmapClip> layerClip(VRN_Main& game, const char* image, rt::Sprite* layer) {
    auto clip = rt::make<torvik::bitmapClip>(game.image(image), "stop");
    clip->gotoAndStop(1);
    if (layer) layer->addChild(clip);
    return clip;
}

}  // namespace

Foot2Graf::Foot2Graf(VRN_Main* game) : Foot2(game), vMain(game) {}

void Foot2Graf::rasterizeTerrainGraf(torvik::mcToBitmapQueue& queue) {
    // The field images are rasterised at zoom times resolution, the scale flattenBG draws at: zoom
    // 1.5 with resolution 2 gives 3. The ball images take the resolution alone.
    double zoomed = vGame->vRules.vZoomCoef * Global::vResolution;
    auto& images = vMain->vImages;
    auto convert = [&](const char* name, const char* symbol, double resolution) {
        auto clip = rt::ArtLibrary::create(symbol);
        if (!clip) {
            // Missing art is reported and its table entry left as it was; the other images are
            // still converted.
            vMain->onError(std::string("Foot2.rasterizeTerrainGraf missing art ") + symbol);
            return;
        }
        images[name] = rt::make<torvik::mcToBitmapMk2>(clip, 0, resolution, true, std::nullopt, 0,
                                                       queue.shared_from_this(), 0, false, "best");
    };
    convert("terrain_under", "Foot2_Under", zoomed);
    convert("terrain_goaltop", "Foot2_GoalTop", zoomed);
    convert("terrain_blackbot", "Foot2_Bot_Black", zoomed);
    convert("terrain_goalbot", "Foot2_GoalBot", zoomed);
    convert("terrain_blacktop", "Foot2_Top_Black", zoomed);
    convert("brob_team3_pos0", "GameBall", Global::vResolution);
    if (auto over = rt::ArtLibrary::create("GrafFootBallOver")) {
        // The scale goes on the art inside the holder while the holder stays unscaled, so the
        // ball's size is part of the drawn content.
        auto holder = rt::make<rt::Sprite>();
        over->setScaleX(VRN_Brob::BALL_SIZE_COEF);
        over->setScaleY(VRN_Brob::BALL_SIZE_COEF);
        holder->addChild(over);
        images["ball_over"] = rt::make<torvik::mcToBitmapMk2>(holder, 0, Global::vResolution, true, std::nullopt, 0,
                                                              queue.shared_from_this(), 0, false, "best");
    } else {
        vMain->onError("Foot2.rasterizeTerrainGraf missing art GrafFootBallOver");
    }
}

void Foot2Graf::initBG() {
    // The clips are built once; a second call changes nothing, and a reused match gets its goals
    // back through initDimensions.
    if (vBG) return;
    Global::Size delta = Global::vScreenDelta.value_or(Global::Size{0, 0});
    // The screen delta is turned into stage units and counted on both sides: a size of 800 with a
    // delta of 100 at resolution 2 gives 900.
    double w = Global::vSize.x + 2 * delta.x / Global::vResolution;
    double h = Global::vSize.y + 2 * delta.y / Global::vResolution;
    // A transparent backdrop over the whole screen: it takes the touches that land beside
    // the pitch, so that they reach the match's controls.
    auto backdrop = rt::make<rt::Sprite>();
    backdrop->graphics().beginFill(0x000000, 0);
    backdrop->graphics().drawRect(-w / 2, -h / 2, w, h);
    backdrop->graphics().endFill();
    vBackdrop = backdrop;
    if (vMain->layerBG) {
        double zoom = vGame->vRules.vZoomCoef;
        // The inverse scale undoes the field zoom of the layer, so the backdrop keeps its size in
        // screen terms.
        backdrop->setScaleX(1 / zoom);
        backdrop->setScaleY(1 / zoom);
        vMain->layerBG->addChild(backdrop);
    }
    // The order of adding is the depth inside the flat bitmap: ground, bottom dark area, top goal,
    // top dark area. The bottom goal is left out and stays a live clip on layerFG.
    vFlatSource = rt::make<rt::Sprite>();
    vBG = layerClip(*vMain, "terrain_under", vFlatSource.get());
    vGrafGoalBot = layerClip(*vMain, "terrain_goalbot", vMain->layerFG.get());
    vGrafBlackBot = layerClip(*vMain, "terrain_blackbot", vFlatSource.get());
    vGrafGoalTop = layerClip(*vMain, "terrain_goaltop", vFlatSource.get());
    vGrafBlackTop = layerClip(*vMain, "terrain_blacktop", vFlatSource.get());
    vFlat = rt::make<rt::Bitmap>(nullptr, "auto", true);
    if (vMain->layerBG) vMain->layerBG->addChild(vFlat);
    // This comes after vFlat exists, because flattenBG returns at once without it.
    showGoalFrame();
}

void Foot2Graf::addSpecificBrob() {
    Foot2::addSpecificBrob();
    // A marker from an earlier call comes off the layer first; otherwise the layer would keep
    // both.
    if (vBallOver && vBallOver->parent()) vBallOver->parent()->removeChild(vBallOver.get());
    vBallOver = rt::make<torvik::bitmapClip>(vMain->image("ball_over"), "stop");
    vBallOver->setVisible(false);
    if (vMain->layerPlayers) vMain->layerPlayers->addChild(vBallOver);
}

void Foot2Graf::initBrobsGraf() {
    for (const BrobPtr& b : vBrobs) {
        // Pieces that already have a figure are skipped, so the call can be repeated after new
        // bodies are added.
        if (b->vPerso) continue;
        std::string cls = b->vTeam == 3 ? "VRN_Perso_Simple" : VRN_Perso::chosenClass();
        auto graf = VRN_Perso::create(cls, vMain, true);
        if (!graf) {
            vMain->onError("Foot2.initBrobsGraf no graphic class " + cls);
            continue;
        }
        graf->init(b);
        b->vPerso = graf;
        if (vMain->layerPlayers) vMain->layerPlayers->addChild(graf);
        // The pedestal sits on a layer of its own, apart from its figure, which is why destroy()
        // has to clear that layer separately.
        if (auto socle = graf->getSocle(); socle && vMain->layerSocle) vMain->layerSocle->addChild(socle);
        b->refresh();
    }
    // Teams 1 and 2 are turned opposite ways, including pieces that had their figure before this
    // call; team 3 is not turned here.
    for (const BrobPtr& b : vBrobs) {
        if (b->vTeam == 1) b->setOrientation(-90, 0);
        else if (b->vTeam == 2) b->setOrientation(90, 0);
    }
    refreshBrobs();
}

void Foot2Graf::refreshBrobs() {
    for (const BrobPtr& b : vBrobs) b->refresh();
}

void Foot2Graf::refreshZOrder() {
    auto* layer = vMain->layerPlayers.get();
    if (!layer) return;
    // A copy is sorted because places in vBrobs carry meaning: showOutlines takes the ball from
    // index 6 and parseOrdersGraf looks pieces up by id.
    std::vector<BrobPtr> sorted = vBrobs;
    bool reverse = vGame->isReverse;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [reverse](const BrobPtr& a, const BrobPtr& b) { return sortOnY(*a, *b, reverse) < 0; });
    // Each figure moves to the top in turn, so they end in sorted order above whatever else the
    // layer holds. The stable sort keeps pieces that compare equal from swapping depth between
    // calls.
    for (const BrobPtr& b : sorted) {
        auto* graf = vMain->persoOf(*b);
        if (graf && layer->contains(graf)) layer->setChildIndex(graf, layer->numChildren() - 1);
    }
}

void Foot2Graf::refreshSpecific() {
    double W = vRadiusWidth;
    double H = vRadiusHeight;
    double half = vGoalWidth * 0.5;
    double sign = vGame->isReverse ? -1 : 1;
    for (const BrobPtr& b : vBrobs) {
        if (b->isKilled) continue;
        auto* graf = vMain->persoOf(*b);
        if (!graf) continue;
        // The clamp works on the field position and shows it mirrored for the side-2 player.
        double x = graf->x() * sign;
        double y = graf->y() * sign;
        x = std::clamp(x, -W, W);
        // Between the posts y is not clamped, so a figure can enter the goal. The test reads the
        // body's own x, not the graphic's: a goal 120 wide covers -60 to 60, both ends included.
        bool inMouth = b->vPos.x >= -half && b->vPos.x <= half;
        if (!inMouth) y = std::clamp(y, -H, H);
        graf->setX(x * sign);
        graf->setY(y * sign);
        graf->onRefreshPos();
    }
}

void Foot2Graf::resetSpecificBrob() {
    Foot2::resetSpecificBrob();
    refreshSpecific();
}

void Foot2Graf::updateSuddenDeath(bool flag) {
    Foot2::updateSuddenDeath(flag);
    showGoalFrame();
}

void Foot2Graf::initDimensions() {
    Foot2::initDimensions();
    showGoalFrame();
}

// Before initBG the goal clips and the flat source are null, and the call then has no effect.
void Foot2Graf::showGoalFrame() {
    for (auto* g : {vGrafGoalBot.get(), vGrafBlackBot.get(), vGrafGoalTop.get(), vGrafBlackTop.get()})
        if (g) g->gotoAndStop(vGoalFrame);
    // Three of the four clips are seen only through the flat bitmap, so their new frame shows once
    // it is redrawn.
    flattenBG();
}

void Foot2Graf::flattenBG() {
    if (!vFlatSource || !vFlat) return;
    // Drawn at the size the layer shows it, so the bitmap is copied to the screen unscaled.
    double scale = vGame->vRules.vZoomCoef * Global::vResolution;
    rt::Rectangle area = vFlatSource->getBounds(vFlatSource.get());
    if (area.isEmpty()) return;
    int w = static_cast<int>(std::ceil(area.width * scale));
    int h = static_cast<int>(std::ceil(area.height * scale));
    // When a side passes the limit, the bitmap shown so far stays in place.
    if (w > rt::BitmapData::kMaxSide || h > rt::BitmapData::kMaxSide) return;
    uint32_t ground = vMain->stage() ? vMain->stage()->color() : 0;
    // The bitmap is opaque, so places the art leaves uncovered take the stage's colour, or black
    // without a stage.
    auto flat = std::make_shared<rt::BitmapData>(w, h, false, 0xFF000000u | ground);
    // The area's top left corner moves to the pixel origin before the scaling. An area starting at
    // x = -500 and 1000 wide fills pixels 0 to 2000 at scale 2; vFlat then stands at -500 with
    // scale 0.5, which puts the picture back where the source lies.
    rt::Matrix m;
    m.translate(-area.x, -area.y);
    m.scale(scale, scale);
    flat->draw(*vFlatSource, m);
    vFlat->setBitmapData(flat);
    vFlat->setX(area.x);
    vFlat->setY(area.y);
    vFlat->setScaleX(1 / scale);
    vFlat->setScaleY(1 / scale);
    ++vFlatDraws;
}

void Foot2Graf::showOutlines() {
    // The ball is the body at index 6; the size test covers a field where it has not been added
    // yet.
    if (vBrobs.size() > 6 && vBallOver) {
        const VRN_Brob& ball = *vBrobs[6];
        double sign = vGame->isReverse ? -1 : 1;
        vBallOver->setX(ball.vPos.x * sign);
        vBallOver->setY(ball.vPos.y * sign);
        if (auto* layer = vMain->layerPlayers.get(); layer && layer->contains(vBallOver.get()))
            layer->setChildIndex(vBallOver.get(), layer->numChildren() - 1);
        vBallOver->setVisible(ball.vCanCollide && !ball.isKilled);
    }
    // This runs after the ball marker was raised, and showOutline raises each outline in turn, so
    // the outlines end above the marker. vArrows is indexed by piece id and may be shorter than
    // the ids or hold null entries; such pieces are passed over.
    for (const BrobPtr& b : vBrobs)
        if (b->vId < static_cast<int>(vMain->vArrows.size()) && vMain->vArrows[static_cast<size_t>(b->vId)])
            vMain->vArrows[static_cast<size_t>(b->vId)]->showOutline();
}

void Foot2Graf::hideOutlines() {
    if (vBallOver) vBallOver->setVisible(false);
    for (const auto& a : vMain->vArrows)
        if (a) a->hideOutline();
}

void Foot2Graf::parseOrdersGraf(std::string_view orders) {
    for (const ShownOrder& o : parseOrders(orders)) {
        // An order's id is the place of its piece in vBrobs.
        VRN_Brob& b = *vBrobs[static_cast<size_t>(o.id)];
        vMain->showArrow(b, o.target, false);
    }
}

// Each figure is destroyed and taken off its parent before the piece lets go of it, because
// persoOf gives only a plain pointer. The pedestal layer is walked from the last index down, so a
// removal does not shift the children still to be visited.
void Foot2Graf::destroy() {
    for (const BrobPtr& b : vBrobs) {
        if (auto* graf = vMain->persoOf(*b)) {
            graf->destroy();
            if (graf->parent()) graf->parent()->removeChild(graf);
        }
        b->vPerso.reset();
    }
    if (vBallOver && vBallOver->parent()) vBallOver->parent()->removeChild(vBallOver.get());
    // The pedestals go with their figures; the aiming preview (the controls' own) stays.
    if (auto* layer = vMain->layerSocle.get())
        for (int i = layer->numChildren() - 1; i >= 0; --i)
            if (!std::dynamic_pointer_cast<VRN_Aiming>(layer->getChildAt(i))) layer->removeChildAt(i);
}

}  // namespace match
