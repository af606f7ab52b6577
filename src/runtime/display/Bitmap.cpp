#include "runtime/display/Bitmap.h"

#include <cairo.h>

#include <cmath>

#include "runtime/render/Renderer.h"

namespace rt {

Rectangle Bitmap::contentBounds() const {
    if (!data_ || data_->disposed()) return {};
    return data_->rect();
}

bool Bitmap::hitTestContent(double x, double y) const {
    if (!data_ || data_->disposed()) return false;
    return data_->rect().contains(x, y);
}

void Bitmap::renderContent(cairo_t* cr, const ColorTransform& ct, const RenderOptions&) const {
    if (!data_ || data_->disposed()) return;
    cairo_matrix_t cm;
    cairo_get_matrix(cr, &cm);
    Matrix m(cm.xx, cm.yx, cm.xy, cm.yy, cm.x0, cm.y0);
    bool translationOnly = m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1;
    if (pixelSnapping_ == "always" || (pixelSnapping_ == "auto" && translationOnly)) {
        m.tx = std::round(m.tx);
        m.ty = std::round(m.ty);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    Renderer::paintBitmap(cr, *data_, m, ct, smoothing_);
    cairo_restore(cr);
}

}  // namespace rt
