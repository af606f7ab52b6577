#pragma once
// The event dispatcher: listeners by type, with capture, target and bubble phases,
// priorities (higher first, then registration order) and owner binding.
//
// - A listener may name an owner (see Lifetime.h); it is never called once its owner
//   is gone, and all listeners of an owner for a type can be removed at once.
// - A listener given as (object, member function) is identified by that pair: adding
//   the same pair again for the same type and phase is ignored and returns the
//   existing handle. A plain function listener cannot be compared, so each add counts.
// - Listeners removed during a dispatch are not called by that dispatch; listeners
//   added during a dispatch are first called by the next one.
// - The propagation path is given by eventParent(), which the display list overrides;
//   a plain dispatcher has no parent.
// - Listeners of broadcast events (ENTER_FRAME, ACTIVATE, DEACTIVATE) are also entered
//   in the current host's BroadcastRegistry, which reaches every object, on or off the
//   display list; adding one without a current host throws std::logic_error.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/events/Event.h"
#include "runtime/events/Lifetime.h"

namespace rt {

using ListenerId = uint64_t;  // 0 is no listener
using Listener = std::function<void(Event&)>;

class EventDispatcher : public Lifetime {
public:
    EventDispatcher() = default;
    ~EventDispatcher() override;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    ListenerId addEventListener(const std::string& type, Listener fn, bool useCapture = false, int priority = 0);
    ListenerId addEventListener(const std::string& type, Owner owner, Listener fn, bool useCapture = false,
                                int priority = 0);
    // A member function of an owner; E may be Event or a subclass the type carries.
    template <class T, class E>
    ListenerId addEventListener(const std::string& type, T* obj, void (T::*method)(E&), bool useCapture = false,
                                int priority = 0) {
        static_assert(std::is_base_of_v<Lifetime, T>, "listener owners derive from rt::Lifetime");
        static_assert(std::is_base_of_v<Event, E>, "listeners take an event");
        return add(
            type, Owner(static_cast<const Lifetime*>(obj)),
            [obj, method](Event& e) { (obj->*method)(static_cast<E&>(e)); }, useCapture, priority,
            methodKey(obj, method));
    }

    // Removes one listener by its handle; false when it was not (or no longer) here.
    bool removeEventListener(ListenerId id);
    // Removes every listener of the owner for the type (both phases); returns how many.
    size_t removeEventListener(const std::string& type, Owner owner);
    template <class T, class E>
    bool removeEventListener(const std::string& type, T* obj, void (T::*method)(E&), bool useCapture = false) {
        return removeByKey(type, methodKey(obj, method), useCapture);
    }
    // Removes every listener of the owner, of any type.
    size_t removeOwnerListeners(Owner owner);
    void removeAllListeners();

    bool hasEventListener(const std::string& type) const;

    // Full dispatch: capture from the root down, the target, then (for bubbling
    // events) back up. Returns false when a listener prevented the default action.
    bool dispatchEvent(Event& e);
    bool dispatchEvent(Event&& e) { return dispatchEvent(e); }
    // Target phase only: no capture and no bubbling (used to notify each object of a
    // subtree in turn, e.g. added to or removed from the stage).
    bool dispatchAtTarget(Event& e);
    bool dispatchAtTarget(Event&& e) { return dispatchAtTarget(e); }

    // The next object up the propagation path; none for a plain dispatcher.
    virtual EventDispatcher* eventParent() const { return nullptr; }

    struct Entry {
        ListenerId id = 0;
        std::string type;
        Listener fn;
        Owner owner;
        std::string key;
        bool useCapture = false;
        int priority = 0;
        bool removed = false;
    };

private:
    friend class BroadcastRegistry;

    template <class T, class M>
    static std::string methodKey(T* obj, M method) {
        std::string k(sizeof(T*) + sizeof(M), '\0');
        std::memcpy(k.data(), &obj, sizeof(T*));
        std::memcpy(k.data() + sizeof(T*), &method, sizeof(M));
        return k;
    }

    ListenerId add(const std::string& type, Owner owner, Listener fn, bool useCapture, int priority, std::string key);
    bool removeByKey(const std::string& type, const std::string& key, bool useCapture);
    void drop(const std::shared_ptr<Entry>& e);
    // Calls this object's listeners of one phase; false when this object died meanwhile.
    bool invoke(Event& e, bool capture);

    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace rt
