#pragma once
// Lifetime binding for callbacks that may outlive their owner.
//
// `Lifetime` is a base for objects that own callbacks (listeners, timers, tweens,
// delayed calls, network answers). It holds a token that dies with the object, so
// that the runtime can check a weak reference before every call. `Owner` names the
// owner of one callback: a Lifetime, an object held by shared_ptr, or nobody (an
// unbound callback that is always called). Owners also give identity, so that all
// callbacks of one owner can be removed together.
#include <memory>
#include <type_traits>

namespace rt {

class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    // A copy is a new object with a token of its own.
    Lifetime(const Lifetime&) : Lifetime() {}
    Lifetime& operator=(const Lifetime&) { return *this; }
    virtual ~Lifetime() = default;

    std::weak_ptr<void> lifetimeToken() const { return token_; }

    // Ends the lifetime before the object goes: every callback it owns stops as if it were
    // gone, while the object itself stays until its last reference does (a screen that is
    // left from inside one of its own handlers is kept until the handler returned).
    void endLifetime() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

class Owner {
public:
    Owner() = default;
    Owner(std::nullptr_t) {}
    Owner(const Lifetime* l) {
        if (l) {
            id_ = l;
            alive_ = l->lifetimeToken();
            bound_ = true;
        }
    }
    Owner(const Lifetime& l) : Owner(&l) {}
    template <class T>
    Owner(const std::shared_ptr<T>& p) {
        if (!p) return;
        if constexpr (std::is_base_of_v<Lifetime, T>) {
            *this = Owner(static_cast<const Lifetime*>(p.get()));
        } else {
            id_ = p.get();
            alive_ = std::shared_ptr<const void>(p);
            bound_ = true;
        }
    }

    // The owner's identity (null for an unbound callback).
    const void* id() const { return id_; }
    bool bound() const { return bound_; }
    // An unbound callback is always alive; a bound one while its owner lives.
    bool alive() const { return !bound_ || !alive_.expired(); }

private:
    const void* id_ = nullptr;
    std::weak_ptr<const void> alive_;
    bool bound_ = false;
};

}  // namespace rt
