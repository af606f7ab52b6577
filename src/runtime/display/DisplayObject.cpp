/*
 * Holds an object's transform, look and geometry, and stamps changes so that a reader can tell
 * whether a new drawing could differ. A transform setter takes the object over from the timeline,
 * copies its placement, edits the 2D or 3D form, then lets placedFrom mark the parents if
 * something differs; look setters go through contentChanged. Both paths end in markUp, which
 * climbs the drawing chain and crosses from a mask to what it masks. While matrix3D_ is set it
 * overrides matrix_, so readers must check it first. Coordinate conversion and hit tests rest on
 * matrixTo, which walks up the parents.
 */
#include "runtime/display/DisplayObject.h"

#include <atomic>
#include <cmath>
#include <numbers>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/Trace.h"

namespace rt {

namespace {
constexpr double kDeg = 180.0 / std::numbers::pi;

// Brings an angle into (-180, 180]: 270 becomes -90, 540 becomes 180 and -180 becomes 180. An
// infinite angle comes out of fmod as NaN.
double normalizeDegrees(double d) {
    d = std::fmod(d, 360.0);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// Takes the x and y parts of the x axis (0, 1), the y axis (4, 5) and the translation (12, 13).
// Depth is dropped without any perspective, unlike in flatten3D.
Matrix flatten2D(const Matrix3D& m) {
    const auto& r = m.rawData();
    return {r[0], r[1], r[4], r[5], r[12], r[13]};
}
// One clock for the process: stamps stay comparable whichever host or thread made them.
std::atomic<uint64_t> changeClock{1};
// Starts at 1, so no object has id 0.
std::atomic<uint64_t> nextObjectId{1};

}  // namespace

uint64_t ChangeClock::now() { return changeClock.load(std::memory_order_relaxed); }
// fetch_add returns the old value, hence the + 1. With the clock at 5, takeMark gives 6: stamps
// made before are at most 5, and a later now() reads at least 6, so it counts as changed.
uint64_t ChangeClock::unique() { return changeClock.fetch_add(1, std::memory_order_relaxed) + 1; }
uint64_t ChangeClock::takeMark() { return unique(); }

DisplayObject::DisplayObject() : id_(nextObjectId.fetch_add(1, std::memory_order_relaxed)) {
    // Taking the current clock makes a new object count as changed for a mark taken just before it
    // was made.
    contentStamp_ = treeStamp_ = ChangeClock::now();
}

// The parent comes first, so a mask that has a parent reports there; markUp reaches the masked
// object separately.
DisplayObject* DisplayObject::drawnBy() const {
    if (parent_) return parent_;
    if (maskOf_) return maskOf_;
    return renderHost_;
}

void DisplayObject::markUp(DisplayObject* from, uint64_t stamp) {
    // An object already marked with this stamp had its whole chain marked then (a move to
    // another parent marks the new chain), so the walk may stop there.
    for (DisplayObject* o = from; o; o = o->drawnBy()) {
        // Also ends the walk when masks and parents lead back to an object already stamped, which
        // keeps the recursion below finite.
        if (o->treeStamp_ >= stamp) return;
        o->treeStamp_ = stamp;
        // A mask is drawn where it masks, shown or hidden.
        if (o->maskOf_) markUp(o->maskOf_, stamp);
        // What is not drawn changes nothing above it (showing it again does).
        if (!o->visible_) return;
    }
}

// The count lets whole subtrees without masks be skipped, so moving a large tree costs nothing
// here unless a mask is inside. It relies on countMasks and carryMasks keeping masksWithin_ exact.
void DisplayObject::markMasksWithin(uint64_t stamp) {
    if (masksWithin_ == 0) return;
    if (maskOf_) markUp(maskOf_, stamp);
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(this))
        for (const auto& child : c->children()) child->markMasksWithin(stamp);
}

// Climbs parent_ only, not drawnBy(): the count is about where masks stand in the tree, not about
// who draws them.
void DisplayObject::countMasks(DisplayObject* from, int64_t delta) {
    for (DisplayObject* o = from; o; o = o->parent_) o->masksWithin_ += delta;
}

void DisplayObject::setMaskOf(DisplayObject* target) {
    // The counts change only between masking nothing and masking something. Passing from one
    // target to another leaves them alone, since the object is still one mask.
    if ((maskOf_ != nullptr) != (target != nullptr)) {
        countMasks(this, target ? 1 : -1);
        // A mask is not drawn where it stands: its place draws anew when it becomes or stops
        // being one.
        if (parent_ && visible_) markUp(parent_, ChangeClock::now());
    }
    maskOf_ = target;
}

// Moves the whole subtree's count at once: a branch holding 3 masks adds 3 to each ancestor on
// joining and takes 3 away on leaving. A null parent has no counts to adjust, but the masked
// objects are still marked.
void DisplayObject::carryMasks(DisplayObject* parent, bool joined) {
    if (masksWithin_ == 0) return;
    countMasks(parent, joined ? masksWithin_ : -masksWithin_);
    // The masks within now stand in another space.
    markMasksWithin(ChangeClock::now());
}

// A unique stamp, not now(), so two content changes with no mark between them still get different
// content stamps.
void DisplayObject::contentChanged() {
    contentStamp_ = ChangeClock::unique();
    markUp(this, contentStamp_);
}

void DisplayObject::placementChanged() {
    const uint64_t now = ChangeClock::now();
    // The masks of this subtree moved with it, and a mask masks shown or hidden.
    markMasksWithin(now);
    // Starts above this object: its own drawing, in its own space, does not depend on where it is
    // placed.
    if (visible_) markUp(drawnBy(), now);
}

DisplayObject::Placement DisplayObject::placement() const { return {matrix_, matrix3D_, colorTransform_}; }

// Compares the values from before and after, so setting x to the value it already has causes no
// redraw.
void DisplayObject::placedFrom(const Placement& before) {
    if (before.matrix == matrix_ && before.matrix3D == matrix3D_ && before.color == colorTransform_) return;
    placementChanged();
}

void DisplayObject::setRenderHost(DisplayObject* host) {
    if (renderHost_ == host) return;
    renderHost_ = host;
    // The new host draws something else now. A fresh stamp is above what the host already carries,
    // so markUp cannot stop at its first step.
    if (host) markUp(host, ChangeClock::unique());
}

DisplayObject::~DisplayObject() {
    // The mask may outlive this object through other owners, so its plain back pointer must be
    // cleared. The opposite case needs no care: this object holds its mask strongly.
    if (mask_ && mask_->maskOf_ == this) mask_->setMaskOf(nullptr);
}

// Climbs to the top and asks whether that is a Stage; a detached tree gives null, and a Stage
// gives itself.
Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    return dynamic_cast<Stage*>(const_cast<DisplayObject*>(o));
}

DisplayObject* DisplayObject::root() {
    DisplayObject* o = this;
    while (o->parent_ && !dynamic_cast<Stage*>(o->parent_)) o = o->parent_;
    return o;
}

EventDispatcher* DisplayObject::eventParent() const { return parent_; }

// --- 2D transform

double DisplayObject::x() const { return matrix3D_ ? matrix3D_->rawData()[12] : matrix_.tx; }
double DisplayObject::y() const { return matrix3D_ ? matrix3D_->rawData()[13] : matrix_.ty; }

void DisplayObject::setX(double v) {
    if (!std::isfinite(v)) return;
    // Runs even if the value turns out equal: setting a property is enough to take the transform
    // from the timeline. A non-finite value is ignored before this and takes nothing.
    touchTransform();
    const Placement before = placement();
    if (matrix3D_) {
        // Reading the position back keeps y and z as they are while x is replaced.
        auto p = matrix3D_->position();
        matrix3D_->setPosition({v, p.y, p.z});
    } else {
        matrix_.tx = v;
    }
    placedFrom(before);
}

void DisplayObject::setY(double v) {
    if (!std::isfinite(v)) return;
    touchTransform();
    const Placement before = placement();
    if (matrix3D_) {
        auto p = matrix3D_->position();
        matrix3D_->setPosition({p.x, v, p.z});
    } else {
        matrix_.ty = v;
    }
    placedFrom(before);
}

// skewY turns the x axis and skewX the y axis; equal angles make a plain rotation. With scaleX 2,
// scaleY 1 and both at 90 degrees, a = 0, b = 2, c = -1 and d = 0. The translation is left alone.
void DisplayObject::rebuildMatrix() {
    matrix_.a = scaleX_ * std::cos(skewY_);
    matrix_.b = scaleX_ * std::sin(skewY_);
    matrix_.c = -scaleY_ * std::sin(skewX_);
    matrix_.d = scaleY_ * std::cos(skewX_);
}

void DisplayObject::setScaleX(double v) {
    if (!std::isfinite(v)) return;
    // In 3D the scale lives inside the matrix, so it is taken apart and rebuilt; 6 is the slot of
    // scale x.
    if (matrix3D_) return set3DComponent(6, v);
    touchTransform();
    const Placement before = placement();
    scaleX_ = v;
    rebuildMatrix();
    placedFrom(before);
}

void DisplayObject::setScaleY(double v) {
    if (!std::isfinite(v)) return;
    if (matrix3D_) return set3DComponent(7, v);
    touchTransform();
    const Placement before = placement();
    scaleY_ = v;
    rebuildMatrix();
    placedFrom(before);
}

double DisplayObject::rotation() const {
    if (matrix3D_) {
        Vector3D t, r, s;
        decompose3D(t, r, s);
        return normalizeDegrees(r.z);
    }
    return normalizeDegrees(skewY_ * kDeg);
}

void DisplayObject::setRotation(double degrees) {
    if (!std::isfinite(degrees)) return;
    if (matrix3D_) return set3DComponent(5, normalizeDegrees(degrees));
    touchTransform();
    const Placement before = placement();
    double rad = normalizeDegrees(degrees) / kDeg;
    // Turns both axes by the same amount, so the shear survives: with skewX at 10 and skewY at 0
    // degrees, setting 30 gives 40 and 30. This must come before skewY_ is overwritten.
    skewX_ += rad - skewY_;
    skewY_ = rad;
    rebuildMatrix();
    placedFrom(before);
}

void DisplayObject::setAlpha(double v) {
    // clamp would let NaN through, while infinities end at 0 or 1. Alpha does not take the object
    // over from the timeline.
    if (std::isnan(v)) return;
    const Placement before = placement();
    colorTransform_.alphaMultiplier = std::clamp(v, 0.0, 1.0);
    placedFrom(before);
}

void DisplayObject::setVisible(bool v) {
    if (v == visible_) return;
    // Unlike placementChanged, the parents are marked without a test of visible_, because hiding
    // changes their drawing as much as showing does.
    visible_ = v;
    // Only where it stands: a mask masks shown or hidden.
    markUp(drawnBy(), ChangeClock::now());
}

double DisplayObject::width() const { return boundsIn(localToParentMatrix()).width; }

double DisplayObject::height() const { return boundsIn(localToParentMatrix()).height; }

void DisplayObject::setWidth(double v) {
    if (!std::isfinite(v) || v < 0) return;
    if (!matrix3D_ && skewX_ == 0 && skewY_ == 0) {
        // Without rotation or skew the unscaled size gives the scale directly: content 50 wide set
        // to 100 gets scaleX 2, whatever it was before. This also works from scale 0. Content
        // without width is left unchanged.
        double w0 = boundsIn(Matrix()).width;
        if (w0 > 0) setScaleX(v / w0);
        return;
    }
    double w = width();
    // Otherwise the present scale is multiplied by the ratio of the asked width to the one
    // measured in the parent's space.
    if (w > 0) setScaleX(scaleX() * v / w);
}

void DisplayObject::setHeight(double v) {
    if (!std::isfinite(v) || v < 0) return;
    if (!matrix3D_ && skewX_ == 0 && skewY_ == 0) {
        double h0 = boundsIn(Matrix()).height;
        if (h0 > 0) setScaleY(v / h0);
        return;
    }
    double h = height();
    if (h > 0) setScaleY(scaleY() * v / h);
}

Matrix DisplayObject::matrix() const { return matrix3D_ ? flatten2D(*matrix3D_) : matrix_; }

void DisplayObject::setMatrix(const Matrix& m) {
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c) || !std::isfinite(m.d) ||
        !std::isfinite(m.tx) || !std::isfinite(m.ty))
        return;
    touchTransform();
    const Placement before = placement();
    matrix3D_.reset();
    matrix_ = m;
    // The lengths of the axes are never negative, so a flip goes into the angles: a = -1, b = 0
    // reads back as scaleX 1 with skewY at 180 degrees.
    scaleX_ = std::sqrt(m.a * m.a + m.b * m.b);
    scaleY_ = std::sqrt(m.c * m.c + m.d * m.d);
    skewY_ = (m.a == 0 && m.b == 0) ? 0 : std::atan2(m.b, m.a);
    // A y axis of zero length has no direction; taking skewY adds no shear if the scale is set
    // later.
    skewX_ = (m.c == 0 && m.d == 0) ? skewY_ : std::atan2(-m.c, m.d);
    placedFrom(before);
}

void DisplayObject::applyTimelineTransform(const Matrix& m, const ColorTransform& ct) {
    // setMatrix sets the ownership flag like any script change, so the flag is put back
    // afterwards. It also drops a 3D matrix.
    bool moved = scriptMovedTransform_;
    setMatrix(m);
    scriptMovedTransform_ = moved;
    setColorTransform(ct);
}

void DisplayObject::setColorTransform(const ColorTransform& ct) {
    if (ct == colorTransform_) return;
    colorTransform_ = ct;
    placementChanged();
}

ColorTransform DisplayObject::concatenatedColorTransform() const {
    ColorTransform ct = colorTransform_;
    for (const DisplayObject* p = parent_; p; p = p->parent_) {
        // Each ancestor's transform is the receiver and the result so far the argument, the
        // reverse of the matrix order in matrixTo. Offsets make the order matter.
        ColorTransform outer = p->colorTransform_;
        outer.concat(ct);
        ct = outer;
    }
    return ct;
}

Matrix DisplayObject::localToParentMatrix() const {
    Matrix m;
    // Puts the scroll rectangle's corner at the local origin: with a rectangle at (10, 20) and the
    // object at (100, 100), local point (10, 20) lands on (100, 100).
    if (scrollRect_) m.translate(-scrollRect_->x, -scrollRect_->y);
    m.concat(matrix());
    return m;
}

// Joins 2D steps into result and gathers consecutive 3D objects in acc, so that nested 3D objects
// are projected once, together. If ancestor is not above this object, the walk ends at the top, as
// for null.
Matrix DisplayObject::matrixTo(const DisplayObject* ancestor) const {
    Matrix result;
    std::optional<Matrix3D> acc;
    for (const DisplayObject* o = this; o && o != ancestor; o = o->parent_) {
        if (!o->matrix3D_ && !acc) {
            result.concat(o->localToParentMatrix());
            continue;
        }
        Matrix3D local = o->matrix3D_ ? *o->matrix3D_ : Matrix3D::fromMatrix(o->localToParentMatrix());
        if (o->matrix3D_ && o->scrollRect_) local.prependTranslation(-o->scrollRect_->x, -o->scrollRect_->y, 0);
        if (acc) local.prepend(*acc);
        acc = local;
        const DisplayObject* p = o->parent_;
        // The 3D run ends when the parent is 2D, is the target space or does not exist. Projecting
        // earlier would lose the depth that a 3D parent still has to turn.
        if (!p || p == ancestor || !p->matrix3D_) {
            // Leaving the 3D part of the tree: project into the 2D parent's space.
            result.concat(flatten3D(*acc, p));
            acc.reset();
        }
    }
    return result;
}

Matrix DisplayObject::flatten3D(const Matrix3D& m, const DisplayObject* space) {
    PerspectiveProjection proj;
    bool found = false;
    for (const DisplayObject* q = space; q; q = q->parent_)
        if (q->projection_) {
            proj = *q->projection_;
            found = true;
            break;
        }
    if (!found && space) {
        if (Stage* s = space->stage()) {
            proj.setViewportWidth(s->stageWidth());
            Matrix toStage = space->matrixTo(nullptr);
            // The stage centre has to be given in space's own coordinates, hence the inverse. The
            // matrixTo call may flatten again, but only for objects higher up, so it ends.
            proj.setProjectionCenter(toStage.inverted().transformPoint({s->stageWidth() / 2, s->stageHeight() / 2}));
        }
    }
    auto pr = [&](double x, double y) { return proj.project(m.transformVector({x, y, 0, 1})); };
    // Perspective is not affine, so the plane is sampled at three points. If (0,0) goes to
    // (50,50), (1,0) to (52,50) and (0,1) to (50,53), the matrix is a = 2, d = 3, tx = ty = 50,
    // with b and c 0.
    Point o0 = pr(0, 0), ox = pr(1, 0), oy = pr(0, 1);
    return Matrix(ox.x - o0.x, ox.y - o0.y, oy.x - o0.x, oy.y - o0.y, o0.x, o0.y);
}

Matrix DisplayObject::concatenatedMatrix() const { return matrixTo(nullptr); }

// --- 3D

void DisplayObject::decompose3D(Vector3D& t, Vector3D& r, Vector3D& s) const {
    if (matrix3D_) {
        matrix3D_->decompose(t, r, s);
        return;
    }
    // A 2D object reads as lying at z 0, turned about z only and with scale 1 in depth, which is
    // the starting point when it first becomes 3D.
    t = {matrix_.tx, matrix_.ty, 0};
    r = {0, 0, skewY_ * kDeg};
    s = {scaleX_, scaleY_, 1};
}

// which: 0-2 position x/y/z, 3-5 rotation x/y/z, 6-8 scale x/y/z.
void DisplayObject::set3DComponent(int which, double v) {
    if (!std::isfinite(v)) return;
    touchTransform();
    const Placement before = placement();
    Vector3D t, r, s;
    decompose3D(t, r, s);
    double* parts[9] = {&t.x, &t.y, &t.z, &r.x, &r.y, &r.z, &s.x, &s.y, &s.z};
    *parts[which] = v;
    // Filling matrix3D_ is what switches a 2D object to 3D, so setZ(0) does it too. The scales are
    // copied out because scaleX() and scaleY() read the fields in both modes.
    matrix3D_ = Matrix3D::recompose(t, r, s);
    scaleX_ = s.x;
    scaleY_ = s.y;
    placedFrom(before);
}

double DisplayObject::z() const { return matrix3D_ ? matrix3D_->rawData()[14] : 0; }
void DisplayObject::setZ(double v) { set3DComponent(2, v); }

double DisplayObject::scaleZ() const {
    if (!matrix3D_) return 1;
    Vector3D t, r, s;
    decompose3D(t, r, s);
    return s.z;
}
void DisplayObject::setScaleZ(double v) { set3DComponent(8, v); }

double DisplayObject::rotationX() const {
    if (!matrix3D_) return 0;
    Vector3D t, r, s;
    decompose3D(t, r, s);
    return r.x;
}

double DisplayObject::rotationY() const {
    if (!matrix3D_) return 0;
    Vector3D t, r, s;
    decompose3D(t, r, s);
    return r.y;
}

// An infinite angle turns into NaN here and set3DComponent then ignores it.
void DisplayObject::setRotationX(double v) { set3DComponent(3, normalizeDegrees(v)); }
void DisplayObject::setRotationY(double v) { set3DComponent(4, normalizeDegrees(v)); }

void DisplayObject::setMatrix3D(const std::optional<Matrix3D>& m) {
    touchTransform();
    // Taken before the 3D matrix goes: its 2D part may equal the matrix kept for 2D (a change
    // of z only), and leaving 3D changes the picture all the same.
    const Placement before = placement();
    if (!m) {
        if (matrix3D_) {
            Matrix flat = flatten2D(*matrix3D_);
            matrix3D_.reset();
            // Rebuilds the 2D scale and skew from the flattened matrix; those fields may be out of
            // date after changes made in 3D.
            setMatrix(flat);
            placedFrom(before);
        }
        return;
    }
    matrix3D_ = m;
    Vector3D t, r, s;
    m->decompose(t, r, s);
    scaleX_ = s.x;
    scaleY_ = s.y;
    placedFrom(before);
}

// --- look

void DisplayObject::setMask(std::shared_ptr<DisplayObject> m) {
    if (m.get() == this) {
        trace("DisplayObject.mask: an object cannot mask itself");
        return;
    }
    // Masks are held strongly; a mask that owns this object (an ancestor) or whose own masks
    // lead back here would keep both alive for ever, so it is refused.
    for (const DisplayObject* p = parent_; m && p; p = p->parent_)
        if (p == m.get()) {
            trace("DisplayObject.mask: an ancestor cannot be the mask");
            return;
        }
    // Follows the chain of masks: if B is masked by C and C by this object, B is refused. Refusing
    // such loops each time is also what lets this walk end.
    for (const DisplayObject* q = m.get(); q; q = q->mask_.get())
        if (q->mask_.get() == this) {
            trace("DisplayObject.mask: masks would mask each other");
            return;
        }
    if (mask_ == m) return;
    // The old mask is released first, so that it is drawn again as an ordinary object and its
    // ancestors' counts drop.
    if (mask_ && mask_->maskOf_ == this) mask_->setMaskOf(nullptr);
    mask_ = std::move(m);
    if (mask_) {
        // A mask serves one object at a time, as on the platform.
        if (mask_->maskOf_ && mask_->maskOf_ != this) {
            // The former owner loses its mask and must be drawn unmasked. The mask itself survives
            // the reset because mask_ here already holds it.
            mask_->maskOf_->mask_.reset();
            mask_->maskOf_->contentChanged();
        }
        mask_->setMaskOf(this);
    }
    contentChanged();
}

void DisplayObject::setPerspectiveProjection(const std::optional<PerspectiveProjection>& p) {
    // There is no comparison with the old value: each call marks the content, as setFilters does.
    projection_ = p;
    contentChanged();
    // The 3D objects below, masks among them, are projected anew.
    markMasksWithin(contentStamp_);
}

void DisplayObject::setFilters(const FilterList& f) {
    filters_ = cloneFilters(f);
    contentChanged();
}

void DisplayObject::setBlendMode(BlendMode m) {
    if (m == blendMode_) return;
    blendMode_ = m;
    contentChanged();
}

void DisplayObject::setScrollRect(const std::optional<Rectangle>& r) {
    if (r == scrollRect_) return;
    scrollRect_ = r;
    contentChanged();
    // What is inside, masks among it, moves with the scrolled area.
    markMasksWithin(contentStamp_);
}

void DisplayObject::setOpaqueBackground(std::optional<uint32_t> c) {
    if (c == opaqueBackground_) return;
    opaqueBackground_ = c;
    contentChanged();
}

// --- geometry

Rectangle DisplayObject::boundsIn(const Matrix& toSpace) const {
    // A scroll rectangle stands in for the content's bounds, however large or small the content
    // is.
    if (scrollRect_) return toSpace.transformRect(*scrollRect_);
    Rectangle c = contentBounds();
    if (c.isEmpty() && c.width == 0 && c.height == 0) return {};
    return toSpace.transformRect(c);
}

Rectangle DisplayObject::getBounds(const DisplayObject* target) const {
    Matrix m;
    if (target && target != this) {
        m = matrixTo(nullptr);
        // Goes up to the top and down again through the inverse, so the target need not be an
        // ancestor, but both must share a top for the result to mean anything.
        m.concat(target->matrixTo(nullptr).inverted());
    }
    Rectangle r = boundsIn(m);
    if (r.width == 0 && r.height == 0) {
        // An object without size still reports where its origin lies in the target's space.
        Point o = m.transformPoint({0, 0});
        return {o.x, o.y, 0, 0};
    }
    return r;
}

Point DisplayObject::localToGlobal(const Point& p) const { return matrixTo(nullptr).transformPoint(p); }
Point DisplayObject::globalToLocal(const Point& p) const { return matrixTo(nullptr).inverted().transformPoint(p); }

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
    if (!shapeFlag) {
        Rectangle b = boundsIn(matrixTo(nullptr));
        // Points on the edges count as hits, but bounds without area are never hit.
        return b.width > 0 && b.height > 0 && stageX >= b.x && stageX <= b.right() && stageY >= b.y &&
               stageY <= b.bottom();
    }
    Point l = globalToLocal({stageX, stageY});
    if (scrollRect_ &&
        !Rectangle(scrollRect_->x, scrollRect_->y, scrollRect_->width, scrollRect_->height).contains(l.x, l.y))
        return false;
    // The mask is tested with the same stage point, since it stands at its own place in the tree,
    // and its own visibility is not asked.
    if (mask_ && !mask_->hitTestPoint(stageX, stageY, true)) return false;
    if (hitTestContent(l.x, l.y)) return true;
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(this)) {
        // Hidden children and masks are passed over. The visibility of the object first asked is
        // not tested.
        for (auto& ch : c->children())
            if (ch->visible() && !ch->isMask() && ch->hitTestPoint(stageX, stageY, true)) return true;
    }
    return false;
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    // Both bounds are taken to the top of their trees, so only rectangles are compared, not drawn
    // shapes.
    return boundsIn(matrixTo(nullptr)).intersects(other.boundsIn(other.matrixTo(nullptr)));
}

// --- dynamic properties

Value DisplayObject::getProperty(const std::string& name) const {
    auto it = props_.find(name);
    // A missing name gives a default Value and adds no entry; hasProperty tells the two cases
    // apart.
    return it == props_.end() ? Value() : it->second;
}

void DisplayObject::setProperty(const std::string& name, Value v) { props_[name] = std::move(v); }

// --- Tweenable

bool DisplayObject::getTweenProperty(const std::string& n, double& out) const {
    if (n == "x") out = x();
    else if (n == "y") out = y();
    else if (n == "z") out = z();
    else if (n == "scaleX") out = scaleX();
    else if (n == "scaleY") out = scaleY();
    else if (n == "scaleZ") out = scaleZ();
    else if (n == "rotation" || n == "rotationZ") out = rotation();
    else if (n == "rotationX") out = rotationX();
    else if (n == "rotationY") out = rotationY();
    else if (n == "alpha") out = alpha();
    else if (n == "width") out = width();
    else if (n == "height") out = height();
    else return false;
    // Reached for known names only; for others out keeps its old value.
    return true;
}

bool DisplayObject::setTweenProperty(const std::string& n, double v) {
    if (n == "x") setX(v);
    else if (n == "y") setY(v);
    else if (n == "z") setZ(v);
    else if (n == "scaleX") setScaleX(v);
    else if (n == "scaleY") setScaleY(v);
    else if (n == "scaleZ") setScaleZ(v);
    else if (n == "rotation" || n == "rotationZ") setRotation(v);
    else if (n == "rotationX") setRotationX(v);
    else if (n == "rotationY") setRotationY(v);
    else if (n == "alpha") setAlpha(v);
    else if (n == "width") setWidth(v);
    else if (n == "height") setHeight(v);
    else return false;
    // True means the name is known, not that the value was taken: setters ignore NaN and still end
    // here.
    return true;
}

void DisplayObject::notifyStage(bool added) {
    // Reaches this object alone; taking the event on to children is left to overrides.
    Event e(added ? Event::ADDED_TO_STAGE : Event::REMOVED_FROM_STAGE);
    dispatchAtTarget(e);
}

}  // namespace rt
