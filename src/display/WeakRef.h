#pragma once
// A non-owning reference to an object that derives from rt::Lifetime: get() gives the
// object while it lives and null once it is gone, so a holder never reaches freed memory.
// Used where a strong reference would make a cycle (a puppet child and its root, a queue
// and its converters) or where the referee registers itself from its constructor, before
// a shared_ptr to it exists.
#include <memory>

#include "runtime/events/Lifetime.h"

namespace torvik {

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* object) : ptr_(object), owner_(static_cast<const rt::Lifetime*>(object)) {}

    T* get() const { return ptr_ && owner_.alive() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    // A shared reference for the time of a call, so that the object outlives what the call
    // does (a callback that drops the last owner, for example). Null for an object that is
    // gone, is being destroyed or is not held by a shared_ptr.
    std::shared_ptr<T> lock() const {
        T* p = get();
        if (!p) return nullptr;
        return std::static_pointer_cast<T>(p->weak_from_this().lock());
    }
    bool is(const T* object) const { return object && get() == object; }

private:
    T* ptr_ = nullptr;
    rt::Owner owner_;
};

}  // namespace torvik
