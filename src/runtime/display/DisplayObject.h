#pragma once
// The base of everything on the display list.
//
// Objects are made with rt::make<T>(...) and held by std::shared_ptr; a container owns its
// children and `parent` is a plain pointer that removal clears. Events travel along the
// display list: eventParent() is the parent, so capture and bubble follow the tree.
//
// The 2D transform is kept as scale, rotation and skew (so that setting scaleX keeps the
// rotation exactly) and exposed as a Matrix. Setting z, rotationX, rotationY or a
// Matrix3D makes the object 3D: its Matrix3D then holds the transform and the renderer
// projects it with the nearest perspective projection up the tree (or the stage's).
//
// A timeline that places an object also moves it from frame to frame until code sets one
// of its transform properties; from then on the code owns the transform (see
// MovieClip), as the platform does.
//
// Change tracking. Everything a drawing of an object depends on is covered by two stamps
// read from one change clock (see ChangeClock below):
// - contentStamp: the object's own content (a Graphics, a bitmap's pixels or the bitmap
//   shown, a text, filters, blend, mask, scroll rectangle, ...), not its transform, colour
//   or visibility, which belong to the parent's drawing;
// - treeStamp: anything that changes how the object draws in its own space: its content,
//   its list of children, and every change of any descendant (transforms included).
// Every setter that changes something marks it, so a reader (the window, a cached picture)
// that took a mark before drawing knows whether a new drawing could differ: a tree with
// treeStamp() < mark draws exactly as it did. Changes travel up the parents; an object drawn
// by another one off the display list (a cached view's source, a mask without a parent)
// reports to that object instead. A mask is drawn where it masks whether it is shown or not
// and wherever it stands, so its changes, and the moves of its ancestors, also reach the
// object it masks; it is not drawn where it stands, so becoming or ceasing to be a mask
// changes its parent's drawing.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/display/BitmapFilter.h"
#include "runtime/display/BlendMode.h"
#include "runtime/events/EventDispatcher.h"
#include "runtime/geom/ColorTransform.h"
#include "runtime/geom/Matrix.h"
#include "runtime/geom/Matrix3D.h"
#include "runtime/geom/Point.h"
#include "runtime/geom/Rectangle.h"
#include "runtime/tween/Tweenable.h"
#include "runtime/value/Value.h"

typedef struct _cairo cairo_t;

namespace rt {

class DisplayObjectContainer;
class Stage;
struct RenderOptions;

// The change clock: a counter shared by every display object and bitmap of the process.
// A reader calls takeMark() before it draws; whatever changes afterwards carries a stamp at
// or above that mark.
struct ChangeClock {
    static uint64_t now();
    static uint64_t takeMark();
    // A value no earlier stamp has (bitmap versions, content stamps).
    static uint64_t unique();
};

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

class DisplayObject : public EventDispatcher, public Tweenable, public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    ~DisplayObject() override;

    // Class name as code that switches on it expects ("Shape", "Sprite", "MovieClip", ...).
    virtual std::string className() const { return "DisplayObject"; }

    // --- identity and tree
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    DisplayObjectContainer* parent() const { return parent_; }
    // The stage when the object is on the display list, else null.
    Stage* stage() const;
    // The topmost ancestor (the stage's child on the display list, or the top of a tree).
    DisplayObject* root();
    EventDispatcher* eventParent() const override;
    std::shared_ptr<DisplayObject> shared() { return shared_from_this(); }

    // --- 2D transform
    double x() const;
    double y() const;
    void setX(double v);
    void setY(double v);
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    void setScaleX(double v);
    void setScaleY(double v);
    // Degrees in (-180, 180].
    double rotation() const;
    void setRotation(double degrees);
    double alpha() const { return colorTransform_.alphaMultiplier; }
    void setAlpha(double v);
    bool visible() const { return visible_; }
    void setVisible(bool v);
    // Width and height of the bounds in the parent's space; setting rescales.
    double width() const;
    double height() const;
    virtual void setWidth(double v);
    virtual void setHeight(double v);

    // transform.matrix (identity-free 2D form; in 3D mode the x/y part of the 3D matrix).
    Matrix matrix() const;
    void setMatrix(const Matrix& m);
    ColorTransform colorTransform() const { return colorTransform_; }
    void setColorTransform(const ColorTransform& ct);
    // This object's colour transform concatenated with its ancestors' (transform.concatenatedColorTransform).
    ColorTransform concatenatedColorTransform() const;
    // Local to stage (or to the top of the tree) 2D matrix, scroll rectangles included.
    Matrix concatenatedMatrix() const;

    // --- 3D
    double z() const;
    void setZ(double v);
    double scaleZ() const;
    void setScaleZ(double v);
    double rotationX() const;
    double rotationY() const;
    double rotationZ() const { return rotation(); }
    void setRotationX(double v);
    void setRotationY(double v);
    void setRotationZ(double v) { setRotation(v); }
    bool is3D() const { return matrix3D_.has_value(); }
    // transform.matrix3D: a copy, or none for a 2D object. Setting none returns to 2D.
    std::optional<Matrix3D> matrix3D() const { return matrix3D_; }
    void setMatrix3D(const std::optional<Matrix3D>& m);
    // transform.perspectiveProjection of this object (applies to its 3D descendants).
    const std::optional<PerspectiveProjection>& perspectiveProjection() const { return projection_; }
    void setPerspectiveProjection(const std::optional<PerspectiveProjection>& p);

    // --- look
    FilterList filters() const { return cloneFilters(filters_); }
    void setFilters(const FilterList& f);
    const FilterList& filtersRef() const { return filters_; }
    BlendMode blendMode() const { return blendMode_; }
    void setBlendMode(BlendMode m);
    void setBlendMode(const std::string& name) { setBlendMode(blendModeFromName(name)); }
    const std::shared_ptr<DisplayObject>& mask() const { return mask_; }
    // The mask is drawn only as a mask; passing null removes it. An ancestor, or a mask that
    // is masked (directly or not) by this object, is refused (traced).
    void setMask(std::shared_ptr<DisplayObject> m);
    bool isMask() const { return maskOf_ != nullptr; }
    const std::optional<Rectangle>& scrollRect() const { return scrollRect_; }
    void setScrollRect(const std::optional<Rectangle>& r);
    bool cacheAsBitmap() const { return cacheAsBitmap_; }
    void setCacheAsBitmap(bool v) { cacheAsBitmap_ = v; }
    std::optional<uint32_t> opaqueBackground() const { return opaqueBackground_; }
    void setOpaqueBackground(std::optional<uint32_t> c);

    // --- change tracking (see the top of this file)
    // A number no other display object of the process has had (identity that survives the
    // reuse of a freed object's address).
    uint64_t id() const { return id_; }
    uint64_t contentStamp() const { return contentStamp_; }
    uint64_t treeStamp() const { return treeStamp_; }
    // True when something that this object's drawing in its own space depends on changed
    // at or after `mark`.
    bool changedSince(uint64_t mark) const { return treeStamp_ >= mark; }
    // The object that draws this one while it has no parent (a cached view of it); its
    // changes are reported there. Null: none.
    void setRenderHost(DisplayObject* host);
    DisplayObject* renderHost() const { return renderHost_; }
    // The own content changed (subclasses that draw, a Graphics, a bitmap's pixels): a new
    // content stamp, and the tree above learns of it.
    void contentChanged();
    // The object's transform or colour changed: its parent's drawing changes (while it is
    // shown).
    void placementChanged();
    // Something inside changed (a child was added, removed or reordered).
    void treeChanged() { markUp(this, ChangeClock::now()); }

    // --- input (InteractiveObject on the platform; Shape and Bitmap are not interactive)
    virtual bool isInteractive() const { return false; }
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }

    // --- geometry
    // Bounds of this object and its descendants in targetSpace's coordinates (this object's
    // own when null). getRect is the same without stroke widths; strokes are included in both.
    Rectangle getBounds(const DisplayObject* targetSpace) const;
    Rectangle getRect(const DisplayObject* targetSpace) const { return getBounds(targetSpace); }
    Point localToGlobal(const Point& p) const;
    Point globalToLocal(const Point& p) const;
    // The stage point against this object: its bounds (shapeFlag false) or its drawn
    // content (true). Invisible parts do not count for shapeFlag.
    bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
    bool hitTestObject(const DisplayObject& other) const;
    // The matrix from this object's space to `ancestor`'s (null: to the top).
    Matrix matrixTo(const DisplayObject* ancestor) const;
    // Parent-space matrix of the content: scroll offset, then the object's own matrix.
    Matrix localToParentMatrix() const;
    // Projects a 3D transform that lands in `space`'s coordinates onto a 2D matrix there,
    // with the nearest perspective projection of `space` or its ancestors (else the stage's
    // default: 55 degrees over the stage width, centred on the stage).
    static Matrix flatten3D(const Matrix3D& m, const DisplayObject* space);

    // --- dynamic properties (the property bag of dynamic classes)
    Value getProperty(const std::string& name) const;
    void setProperty(const std::string& name, Value v);
    bool hasProperty(const std::string& name) const { return props_.count(name) != 0; }
    bool deleteProperty(const std::string& name) { return props_.erase(name) != 0; }
    const std::map<std::string, Value>& properties() const { return props_; }

    // --- Tweenable: x, y, z, scaleX, scaleY, scaleZ, rotation, rotationX/Y/Z, alpha, width, height
    bool getTweenProperty(const std::string& name, double& out) const override;
    bool setTweenProperty(const std::string& name, double value) override;

    // --- for the renderer and subclasses
    // Bounds of the object's own content (not its children) in its own space.
    virtual Rectangle contentBounds() const { return {}; }
    // Paints the own content in the context's current space (this object's local space).
    virtual void renderContent(cairo_t*, const ColorTransform&, const RenderOptions&) const {}
    // True when the local point lies on the own content.
    virtual bool hitTestContent(double, double) const { return false; }
    // Whether the timeline that placed this object may still move it (see MovieClip).
    bool timelineOwnsTransform() const { return !scriptMovedTransform_; }
    // Sets the transform from a timeline without taking it over from the timeline.
    void applyTimelineTransform(const Matrix& m, const ColorTransform& ct);

protected:
    friend class DisplayObjectContainer;
    // Called with the new parent (or null) after the parent pointer changed.
    virtual void onParentChanged() {}
    // Dispatches ADDED_TO_STAGE or REMOVED_FROM_STAGE to this object and its subtree,
    // parents before children.
    virtual void notifyStage(bool added);
    // Union of own content and children bounds in the space that `toSpace` maps to.
    virtual Rectangle boundsIn(const Matrix& toSpace) const;
    void touchTransform() { scriptMovedTransform_ = true; }

private:
    struct Placement {
        Matrix matrix;
        std::optional<Matrix3D> matrix3D;
        ColorTransform color;
    };
    Placement placement() const;
    // Calls placementChanged() when the placement differs from `before`.
    void placedFrom(const Placement& before);
    static void markUp(DisplayObject* from, uint64_t stamp);
    // What the masks of this subtree (itself included) mask changed: the masks moved.
    void markMasksWithin(uint64_t stamp);
    // Adds delta to the mask counts of `from` and its ancestors.
    static void countMasks(DisplayObject* from, int64_t delta);
    // Makes this object the mask of `target` (null: of none).
    void setMaskOf(DisplayObject* target);
    // This object joined or left `parent` (null: a parent that ends); called by the container
    // after the link changed.
    void carryMasks(DisplayObject* parent, bool joined);
    DisplayObject* drawnBy() const;
    void rebuildMatrix();
    void decompose3D(Vector3D& t, Vector3D& r, Vector3D& s) const;
    void set3DComponent(int which, double v);

    std::string name_;
    DisplayObjectContainer* parent_ = nullptr;
    DisplayObject* maskOf_ = nullptr;
    // Objects of this subtree, itself included, that mask another object: a mask is drawn
    // where it masks, shown or hidden, so a move of any of its ancestors changes that drawing.
    int64_t masksWithin_ = 0;

    Matrix matrix_;
    double scaleX_ = 1, scaleY_ = 1;
    double skewX_ = 0, skewY_ = 0;  // radians; rotation is skewY
    std::optional<Matrix3D> matrix3D_;
    std::optional<PerspectiveProjection> projection_;
    ColorTransform colorTransform_;
    bool visible_ = true;

    FilterList filters_;
    BlendMode blendMode_ = BlendMode::Normal;
    std::shared_ptr<DisplayObject> mask_;
    std::optional<Rectangle> scrollRect_;
    bool cacheAsBitmap_ = false;
    std::optional<uint32_t> opaqueBackground_;
    bool mouseEnabled_ = true;
    bool scriptMovedTransform_ = false;
    std::map<std::string, Value> props_;
    DisplayObject* renderHost_ = nullptr;
    uint64_t id_;
    uint64_t contentStamp_ = 0;
    uint64_t treeStamp_ = 0;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace rt
