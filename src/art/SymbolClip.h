#pragma once
// The base of the art symbol classes that have a timeline. A class binds its symbol, keeps
// typed fields for the symbol's named children and registers the symbol's frame scripts.
//
// Fields follow the timeline: a child placed when the playhead enters its span fills its
// field, and the field is cleared when the child leaves. The children of frame 1 are
// placed while the base clip is built, before the class exists, so the class binds them
// itself once it is constructed (`bindPlacedChildren`).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display/MovieClip.h"

namespace symbols {

class SymbolClip : public rt::MovieClip {
public:
    explicit SymbolClip(std::shared_ptr<const rt::SymbolDef> def) : rt::MovieClip(std::move(def)) {}

    // The child at a dotted path of instance names ("mcTimer.txtTimerMinut"), or null
    // when a step is missing or is not of type T.
    template <class T>
    std::shared_ptr<T> childAt(const std::string& path) const {
        return std::dynamic_pointer_cast<T>(findPath(path));
    }

    // The typed fields, by instance name (empty ones included).
    virtual std::vector<std::pair<std::string, rt::DisplayObjectPtr>> fields() const { return {}; }

protected:
    // Sets the field of that instance name to the child, or clears it when `child` is
    // null; names without a field are ignored.
    virtual void bindChild(const std::string& /*name*/, const rt::DisplayObjectPtr& /*child*/) {}
    void bindPlacedChildren();

    void onChildPlaced(const std::string& name, const rt::DisplayObjectPtr& child) override;
    void onChildUnplaced(const std::string& name, const rt::DisplayObjectPtr& child) override;

private:
    rt::DisplayObjectPtr findPath(const std::string& path) const;
};

// Casts a bound child to a field's type; a child of another type leaves the field empty.
template <class T>
void bindAs(std::shared_ptr<T>& field, const rt::DisplayObjectPtr& child) {
    field = std::dynamic_pointer_cast<T>(child);
}

}  // namespace symbols
