/*
 * Blocks input while it is on display: presses on the surface or the clip bubble up to onDown,
 * which ends them there.
 */
#include "app/Waiting.h"

#include "app/Input.h"
#include "runtime/artlib/ArtLibrary.h"

namespace {
constexpr double SURFACE_SCALE = 30;
}

Waiting::Waiting(double x, double y) {
    if (auto surface = rt::ArtLibrary::create("MargeGraf")) {
        surface->setAlpha(0);
        surface->setScaleX(SURFACE_SCALE);
        surface->setScaleY(SURFACE_SCALE);
        // Width and height already include the scale set above, so half of each centres the
        // surface.
        surface->setX(surface->x() - surface->width() / 2);
        surface->setY(surface->y() - surface->height() / 2);
        addChild(surface);
    }
    vGraf = rt::ArtLibrary::createAs<rt::MovieClip>("WaitingGraf");
    if (vGraf) {
        vGraf->setX(x);
        vGraf->setY(y);
        addChild(vGraf);
    }
    addEventListener(input::pressType(), this, &Waiting::onDown);
}

void Waiting::onDown(rt::Event& event) {
    event.stopImmediatePropagation();
    event.stopPropagation();
}
