#pragma once
// What a tween animates: a Tweenable, how to know it still lives, and its identity
// (used to kill its tweens and to let a new tween take over a property).
#include <memory>
#include <type_traits>

#include "runtime/events/Lifetime.h"
#include "runtime/tween/Tweenable.h"

namespace rt {

class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(std::nullptr_t) {}

    // An object that is both Tweenable and a Lifetime (display objects).
    template <class T>
    requires(std::is_base_of_v<Tweenable, T>&& std::is_base_of_v<Lifetime, T>) TweenTarget(T* obj) {
        if (!obj) return;
        object_ = obj;
        owner_ = Owner(static_cast<const Lifetime*>(obj));
        id_ = dynamic_cast<const void*>(static_cast<const Tweenable*>(obj));
    }
    // A shared Tweenable; the tween holds it weakly.
    template <class T>
    requires std::is_base_of_v<Tweenable, T> TweenTarget(const std::shared_ptr<T>& obj) {
        if (!obj) return;
        object_ = obj.get();
        owner_ = Owner(obj);
        id_ = dynamic_cast<const void*>(static_cast<const Tweenable*>(obj.get()));
    }
    // An accessor standing for another object: the tween keeps the accessor, stops when
    // `owner` is gone, and counts as a tween of `id` (so killTweensOf(id) reaches it).
    static TweenTarget accessor(const void* id, Owner owner, std::shared_ptr<Tweenable> acc) {
        TweenTarget t;
        t.object_ = acc.get();
        t.keep_ = std::move(acc);
        t.owner_ = std::move(owner);
        t.id_ = id;
        return t;
    }
    // Identity only, to name a target when killing its tweens.
    static TweenTarget identity(const void* id) {
        TweenTarget t;
        t.id_ = id;
        return t;
    }

    Tweenable* object() const { return alive() ? object_ : nullptr; }
    const void* id() const { return id_; }
    bool alive() const { return object_ && owner_.alive(); }
    bool empty() const { return id_ == nullptr; }

private:
    Tweenable* object_ = nullptr;
    std::shared_ptr<Tweenable> keep_;
    Owner owner_;
    const void* id_ = nullptr;
};

}  // namespace rt
