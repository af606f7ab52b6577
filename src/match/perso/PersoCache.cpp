/*
 * Paints the figure from kept bitmaps in three layers: the body, the 3D head, then what stands
 * over them. renderContent uses the layers only when the parts can turn as one picture, and
 * otherwise draws the figure whole. A hash of the display tree, or the head's id, step and scale,
 * tells whether a picture still fits. Making a picture briefly changes the live figure's angles or
 * visibility, and each change is undone before painting goes on.
 */
#include "match/perso/PersoCache.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "match/perso/PersoGrafMain.h"
#include "match/perso/TriangleFace.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/render/Renderer.h"

namespace match {

PersoCache::PersoCache(std::shared_ptr<PersoGrafMain> pFigure) : CachedView(pFigure), vFigure(std::move(pFigure)) {}

bool PersoCache::rigid() const {
    if (!vFigure->mcPerso) return false;
    // A part turns about its own origin, the picture about that of mcPerso. For a part at (0, 8) a
    // quarter turn of the picture would swing it to (-8, 0), though the real part stays in place.
    for (const auto& part : vFigure->tabMC)
        if (part->visible() && (part->x() != 0 || part->y() != 0)) return false;
    return true;
}

void PersoCache::renderParts(cairo_t* cr, const rt::ColorTransform& ct, double scale) const {
    PersoGrafMain& fig = *vFigure;
    rt::MovieClip& perso = *fig.mcPerso;
    const rt::DisplayObject* head = fig.v3DHead.get();
    std::vector<const rt::DisplayObject*> turning;
    for (const auto& part : fig.tabMC) turning.push_back(part.get());
    // A turn rotates the tabMC parts and refits the triangles, so both get roles of their own; as
    // Normal objects they would make the body look changed at each new angle.
    RoleOf bodyRole = [&](const rt::DisplayObject& o) {
        if (&o == head) return Role::Skip;
        if (std::find(turning.begin(), turning.end(), &o) != turning.end()) return Role::Turning;
        if (dynamic_cast<const TriangleFace*>(&o)) return Role::Fitted;
        return Role::Normal;
    };
    cairo_save(cr);
    apply(cr, fig.matrix());
    rt::ColorTransform figCt = ct;
    figCt.concat(fig.colorTransform());

    // The body, drawn upright and shown turned.
    if (perso.visible()) {
        Hash h;
        for (const auto& child : perso.children()) hashTree(*child, h, bodyRole);
        if (!vBody.made || h.h != vBody.signature || scale != vBody.scale) {
            bool headShown = head && head->visible();
            if (headShown) fig.v3DHead->setVisible(false);
            // The picture is taken at angle 0 because cairo_rotate adds the turn below; the second
            // poseParts call puts the live parts back.
            fig.poseParts(0);
            draw(vBody, perso, perso.getBounds(&perso), scale);
            fig.poseParts(fig.vPartsTurn);
            if (headShown) fig.v3DHead->setVisible(true);
            vBody.signature = h.h;
        }
        rt::ColorTransform bodyCt = figCt;
        bodyCt.concat(perso.colorTransform());
        cairo_save(cr);
        apply(cr, perso.matrix());
        cairo_rotate(cr, fig.vPartsTurn * M_PI / 180);
        paint(cr, vBody, bodyCt);
        cairo_restore(cr);

        // The head, by steps of its turn.
        if (head && head->visible()) {
            // The mesh is drawn without edge smoothing (its triangles must not show seams),
            // so its bitmaps are drawn at twice the size and averaged down once, when made.
            double headScale = scale;
            // The pictures belong to one head object at one scale. A change of either empties the
            // map, so its first entry can answer for all.
            if (vHeadOf != head->id() || vHeads.empty() || vHeads.begin()->second.scale != headScale) {
                vHeads.clear();
                vHeadOf = head->id();
            }
            // Brings the turn into -180 to 180 so that full circles share pictures: 273 becomes
            // -87, which rounds to step -17 and shows the head at -85 degrees.
            double turn = std::remainder(fig.vHeadTurn, 360.0);
            int step = int(std::lround(turn / HEAD_STEP));
            Image& img = vHeads[step];
            if (!img.made) {
                fig.v3DHead->AbsRotateSphere(0, step * HEAD_STEP, 0);
                draw(img, *head, head->getBounds(head), headScale, true);
                fig.v3DHead->AbsRotateSphere(0, fig.vHeadTurn, 0);
            }
            rt::ColorTransform headCt = bodyCt;
            headCt.concat(head->colorTransform());
            cairo_save(cr);
            apply(cr, perso.matrix());
            apply(cr, head->matrix());
            paint(cr, img, headCt);
            cairo_restore(cr);
        }
    }

    // What stands over the body: the pips, the stars.
    RoleOf overRole = [&](const rt::DisplayObject& o) { return &o == &perso ? Role::Skip : Role::Normal; };
    Hash h;
    hashTree(fig, h, overRole);
    if (h.h != vOver.signature || scale != vOver.scale) {
        bool shown = perso.visible();
        // The body is hidden so that the bounds and the picture take in only the rest of the
        // figure.
        perso.setVisible(false);
        rt::Rectangle area = fig.getBounds(&fig);
        draw(vOver, fig, area, scale);
        perso.setVisible(shown);
        vOver.signature = h.h;
    }
    paint(cr, vOver, figCt);
    cairo_restore(cr);
}

void PersoCache::renderContent(cairo_t* cr, const rt::ColorTransform& ct, const rt::RenderOptions& opt) const {
    if (!vFigure || !vFigure->visible() || renderSource(cr, ct, opt)) return;
    double scale = shownScale(cr);
    if (rigid()) renderParts(cr, ct, scale);
    else renderWhole(cr, ct, scale);
}

}  // namespace match
