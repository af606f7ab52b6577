#pragma once
// A display object with children, drawn in order (index 0 at the bottom). Adding a child
// that has a parent moves it. Mistakes (an index out of range, a child that is not here,
// adding an object to itself or to its own descendant) are traced and change nothing.
#include <climits>
#include <vector>

#include "runtime/display/DisplayObject.h"

namespace rt {

class DisplayObjectContainer : public DisplayObject {
public:
    ~DisplayObjectContainer() override;
    std::string className() const override { return "DisplayObjectContainer"; }
    bool isInteractive() const override { return true; }

    int numChildren() const { return static_cast<int>(children_.size()); }
    const std::vector<DisplayObjectPtr>& children() const { return children_; }

    DisplayObjectPtr addChild(DisplayObjectPtr child);
    DisplayObjectPtr addChildAt(DisplayObjectPtr child, int index);
    DisplayObjectPtr removeChild(DisplayObject* child);
    DisplayObjectPtr removeChild(const DisplayObjectPtr& child) { return removeChild(child.get()); }
    DisplayObjectPtr removeChildAt(int index);
    // Removes the children from beginIndex to endIndex, both included.
    void removeChildren(int beginIndex = 0, int endIndex = INT_MAX);
    DisplayObjectPtr getChildAt(int index) const;
    int getChildIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, int index);
    void swapChildren(DisplayObject* a, DisplayObject* b);
    void swapChildrenAt(int a, int b);
    // True for this object itself and every descendant.
    bool contains(const DisplayObject* o) const;
    // The first child (lowest index) with the name, or null.
    DisplayObjectPtr getChildByName(const std::string& name) const;
    template <class T>
    std::shared_ptr<T> getChild(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

protected:
    void notifyStage(bool added) override;
    Rectangle boundsIn(const Matrix& toSpace) const override;
    // Hooks for timelines: called after a child was added or removed by any means.
    virtual void onChildRemoved(DisplayObject*) {}

private:
    void detach(DisplayObject* child);
    std::vector<DisplayObjectPtr> children_;
    bool mouseChildren_ = true;
};

}  // namespace rt
