/*
 * Keeps an ordered list of shared children in step with the raw parent pointer held by the child.
 * addChildAt does the inserting for both add methods, while removeChild announces a removal and
 * then leaves the unlinking to detach. Event handlers run in the middle of both and may rearrange
 * the same list, so the code checks the child's parent again after a dispatch. Changes of order or
 * membership end in treeChanged, and stage notices and bounds recurse through the children.
 */
#include "runtime/display/DisplayObjectContainer.h"

#include <algorithm>

#include "runtime/display/Stage.h"
#include "runtime/platform/Trace.h"

namespace rt {

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children that other owners keep alive must not point at a dead parent; the masks among
    // them now stand in their own space.
    for (auto& c : children_) c->parent_ = nullptr;
    // A separate pass, so that no child still names this container as its parent while masks are
    // carried over.
    for (auto& c : children_) c->carryMasks(nullptr, false);
}

DisplayObjectPtr DisplayObjectContainer::addChild(DisplayObjectPtr child) {
    int at = numChildren();
    // A child already here gives up its slot before it is put back, so its last valid index is one
    // lower: with 3 children the target is 2, as setChildIndex would refuse 3.
    if (child && child->parent() == this) at = numChildren() - 1;
    return addChildAt(std::move(child), at);
}

DisplayObjectPtr DisplayObjectContainer::addChildAt(DisplayObjectPtr child, int index) {
    if (!child) {
        trace("DisplayObjectContainer.addChild: no child given");
        return nullptr;
    }
    // contains(this) climbs from this container through its parents, so it is also true when child
    // is this container. Linking either one would close a loop that parent walks never leave.
    if (auto* c = dynamic_cast<DisplayObjectContainer*>(child.get()); c && c->contains(this)) {
        trace("DisplayObjectContainer.addChild: an object cannot be added to itself or to its own descendant");
        return nullptr;
    }
    if (dynamic_cast<Stage*>(child.get())) {
        trace("DisplayObjectContainer.addChild: the stage cannot be a child");
        return nullptr;
    }
    if (child->parent() == this) {
        // No slot is gained here, so the range ends at numChildren() - 1. An index outside it is
        // traced by setChildIndex, and the child is still returned, in its old place. No ADDED
        // event is sent.
        setChildIndex(child.get(), index);
        return child;
    }
    if (index < 0 || index > numChildren()) {
        trace("DisplayObjectContainer.addChildAt: index " + std::to_string(index) + " out of range");
        return nullptr;
    }
    // The shared pointer in child keeps the object alive while it belongs to neither container.
    if (child->parent()) child->parent()->removeChild(child.get());
    // The old parent's removal handlers may have changed this container.
    index = std::min(index, numChildren());
    // List and parent pointer are both set before the hooks and the event, so that handlers see a
    // consistent tree.
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    child->carryMasks(this, true);
    treeChanged();
    child->onParentChanged();
    child->dispatchEvent(Event(Event::ADDED, true));
    // An ADDED handler may have taken the child away again, and then this container must not
    // announce the stage to it.
    if (child->parent() == this && stage()) child->notifyStage(true);
    return child;
}

// The silent half of a removal, with no events. Erasing drops the list's reference and the child
// is still used afterwards, so the caller must hold one of its own, as removeChild does.
void DisplayObjectContainer::detach(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == child; });
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    child->carryMasks(this, false);
    treeChanged();
    child->onParentChanged();
    onChildRemoved(child);
}

DisplayObjectPtr DisplayObjectContainer::removeChild(DisplayObject* child) {
    int i = getChildIndex(child);
    if (i < 0) {
        trace("DisplayObjectContainer.removeChild: not a child of this object");
        return nullptr;
    }
    DisplayObjectPtr keep = children_[i];
    // The event and the stage notice go out while the child is still linked, so handlers can still
    // reach its parent and stage.
    keep->dispatchEvent(Event(Event::REMOVED, true));
    if (keep->parent() == this && stage()) keep->notifyStage(false);
    // A handler may already have moved or removed the child.
    if (keep->parent() == this) detach(keep.get());
    return keep;
}

DisplayObjectPtr DisplayObjectContainer::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) {
        trace("DisplayObjectContainer.removeChildAt: index " + std::to_string(index) + " out of range");
        return nullptr;
    }
    return removeChild(children_[index].get());
}

void DisplayObjectContainer::removeChildren(int begin, int end) {
    if (numChildren() == 0) return;
    // Brings the default INT_MAX down to the last index: with 5 children, a range of 1 to 9
    // becomes 1 to 4.
    end = std::min(end, numChildren() - 1);
    if (begin < 0 || begin > end) {
        trace("DisplayObjectContainer.removeChildren: range out of bounds");
        return;
    }
    // A copy, because removal handlers may change children_. Those that have left by the time
    // their turn comes are skipped.
    std::vector<DisplayObjectPtr> doomed(children_.begin() + begin, children_.begin() + end + 1);
    for (auto& c : doomed)
        if (c->parent() == this) removeChild(c.get());
}

DisplayObjectPtr DisplayObjectContainer::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) {
        trace("DisplayObjectContainer.getChildAt: index " + std::to_string(index) + " out of range");
        return nullptr;
    }
    return children_[index];
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child) return static_cast<int>(i);
    return -1;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
    int from = getChildIndex(child);
    if (from < 0) {
        trace("DisplayObjectContainer.setChildIndex: not a child of this object");
        return;
    }
    if (index < 0 || index >= numChildren()) {
        trace("DisplayObjectContainer.setChildIndex: index " + std::to_string(index) + " out of range");
        return;
    }
    if (from == index) return;
    DisplayObjectPtr keep = children_[from];
    children_.erase(children_.begin() + from);
    // The index counts after the erase, so it is the final position: moving A from 0 to 2 in A B C
    // D gives B C A D.
    children_.insert(children_.begin() + index, keep);
    treeChanged();
}

void DisplayObjectContainer::swapChildren(DisplayObject* a, DisplayObject* b) {
    int ia = getChildIndex(a), ib = getChildIndex(b);
    if (ia < 0 || ib < 0) {
        trace("DisplayObjectContainer.swapChildren: not a child of this object");
        return;
    }
    if (ia == ib) return;
    std::swap(children_[ia], children_[ib]);
    treeChanged();
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
    if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren()) {
        trace("DisplayObjectContainer.swapChildrenAt: index out of range");
        return;
    }
    if (a == b) return;
    std::swap(children_[a], children_[b]);
    treeChanged();
}

bool DisplayObjectContainer::contains(const DisplayObject* o) const {
    for (; o; o = o->parent())
        if (o == this) return true;
    return false;
}

DisplayObjectPtr DisplayObjectContainer::getChildByName(const std::string& name) const {
    for (auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

void DisplayObjectContainer::notifyStage(bool added) {
    DisplayObject::notifyStage(added);
    // The copy keeps the loop valid and the children alive if a notified child changes the list.
    std::vector<DisplayObjectPtr> snapshot = children_;
    for (auto& c : snapshot)
        if (c->parent() == this) c->notifyStage(added);
}

Rectangle DisplayObjectContainer::boundsIn(const Matrix& toSpace) const {
    // With a scroll rectangle the object's own result stands alone, and children reaching outside
    // it do not widen the bounds.
    if (scrollRect()) return DisplayObject::boundsIn(toSpace);
    Rectangle r = DisplayObject::boundsIn(toSpace);
    for (auto& c : children_) {
        // The child's own matrix applies first and toSpace second, so b is already in the
        // requested space and can be joined to r.
        Rectangle b = c->boundsIn(c->localToParentMatrix().then(toSpace));
        r = r.unionWith(b);
    }
    return r;
}

}  // namespace rt
