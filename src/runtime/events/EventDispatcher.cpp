/*
 * Keeps a priority-ordered list of listener entries for each dispatcher and walks an event through
 * capture, target and bubbling. Adding goes through add(), and single removals end in drop(),
 * which both flags the entry and takes it out of the list. That double step lets a running
 * dispatch, which works on a snapshot of shared entries, notice removals. Lifetime tokens are
 * checked around listener calls, because a listener may destroy its owner, this dispatcher or an
 * ancestor.
 */
#include "runtime/events/EventDispatcher.h"

#include <algorithm>

#include "runtime/events/BroadcastRegistry.h"
#include "runtime/host/Host.h"

namespace rt {

namespace {
// Starts at 1 because 0 means no listener. The counter is shared by all dispatchers, so a handle
// from one does not match an entry in another.
ListenerId nextListenerId = 1;
}

EventDispatcher::~EventDispatcher() { removeAllListeners(); }

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, bool useCapture, int priority) {
    return add(type, Owner(), std::move(fn), useCapture, priority, {});
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Owner owner, Listener fn, bool useCapture,
                                             int priority) {
    return add(type, std::move(owner), std::move(fn), useCapture, priority, {});
}

ListenerId EventDispatcher::add(const std::string& type, Owner owner, Listener fn, bool useCapture, int priority,
                                std::string key) {
    // An empty function is turned away before the host is looked up, so it yields 0 even for a
    // broadcast type without a current host.
    if (!fn) return 0;
    // A frame, activation or deactivation listener is the current host's to call.
    Host* host = BroadcastRegistry::isBroadcast(type) ? &Host::require("addEventListener " + type) : nullptr;
    // Plain functions come with an empty key and skip this check. For a repeated object and method
    // the old handle is returned and the entry keeps its first priority, even if the new call
    // names another.
    if (!key.empty()) {
        // An entry whose owner died may share the key of a new object at the same
        // address; it is dropped rather than taken for a duplicate.
        for (const auto& e : std::vector(entries_)) {
            if (e->removed || e->type != type || e->useCapture != useCapture || e->key != key) continue;
            if (e->owner.alive()) return e->id;
            drop(e);
        }
    }
    auto entry = std::make_shared<Entry>();
    entry->id = nextListenerId++;
    entry->type = type;
    entry->fn = std::move(fn);
    entry->owner = std::move(owner);
    entry->key = std::move(key);
    entry->useCapture = useCapture;
    entry->priority = priority;
    // Higher priority first; equal priorities keep registration order.
    auto pos = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e->priority < priority; });
    // With priorities 5, 3, 3, 0 in the list, a new 3 goes in just before the 0.
    entries_.insert(pos, entry);
    // The host was obtained before the list was touched, so the exception for a missing host
    // leaves no entry behind. The registry gets the same shared entry, and thus sees its removed
    // flag.
    if (host) host->broadcasts().add(this, entry);
    return entry->id;
}

// Callers must not pass a reference to an element of entries_ itself: erasing shifts the elements
// while still comparing against the argument. Hence the copies made by callers that loop over the
// live list.
void EventDispatcher::drop(const std::shared_ptr<Entry>& e) {
    e->removed = true;
    std::erase(entries_, e);
}

bool EventDispatcher::removeEventListener(ListenerId id) {
    for (const auto& e : entries_) {
        if (e->id == id) {
            drop(std::shared_ptr<Entry>(e));
            return true;
        }
    }
    return false;
}

size_t EventDispatcher::removeEventListener(const std::string& type, Owner owner) {
    size_t n = 0;
    if (!owner.bound()) return 0;  // unowned listeners go by handle only
    // Loops over a copy because drop() changes entries_.
    for (const auto& e : std::vector(entries_)) {
        if (e->type == type && e->owner.id() == owner.id()) {
            drop(e);
            ++n;
        }
    }
    return n;
}

bool EventDispatcher::removeByKey(const std::string& type, const std::string& key, bool useCapture) {
    for (const auto& e : entries_) {
        if (e->type == type && e->useCapture == useCapture && e->key == key) {
            drop(std::shared_ptr<Entry>(e));
            return true;
        }
    }
    return false;
}

size_t EventDispatcher::removeOwnerListeners(Owner owner) {
    size_t n = 0;
    // Unowned entries have a null id, so an unbound owner would otherwise match every one of them.
    if (!owner.bound()) return 0;
    for (const auto& e : std::vector(entries_)) {
        if (e->owner.id() == owner.id()) {
            drop(e);
            ++n;
        }
    }
    return n;
}

void EventDispatcher::removeAllListeners() {
    // The flags must be set before the list is cleared, since snapshots and the broadcast registry
    // may still hold these entries.
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
}

// Counts listeners of both phases on this object alone; ancestors are not asked.
bool EventDispatcher::hasEventListener(const std::string& type) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const auto& e) { return e->type == type && !e->removed && e->owner.alive(); });
}

bool EventDispatcher::invoke(Event& e, bool capture) {
    // The snapshot's shared pointers also keep a listener's function alive while it runs, even if
    // it removes itself.
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (const auto& en : entries_) {
        if (en->type == e.type() && en->useCapture == capture) snapshot.push_back(en);
    }
    // Held weakly and taken before the first call, so it can be tested after this object is gone.
    auto self = lifetimeToken();
    for (const auto& en : snapshot) {
        if (e.stoppedNow_) break;
        if (en->removed) continue;
        if (!en->owner.alive()) {
            drop(en);
            continue;
        }
        e.currentTarget_ = this;
        en->fn(e);
        // No member may be touched once the token has expired, so the remaining listeners are
        // skipped.
        if (self.expired()) return false;
    }
    return true;
}

bool EventDispatcher::dispatchEvent(Event& e) {
    e.beginDispatch(this);
    struct Node {
        EventDispatcher* d;
        std::weak_ptr<void> alive;
    };
    std::vector<Node> ancestors;
    // The path is fixed before any listener runs, nearest parent first, so moving the target
    // during the dispatch does not change who is reached. Each ancestor gets its own token because
    // a listener may destroy it before its turn.
    for (EventDispatcher* p = eventParent(); p; p = p->eventParent()) ancestors.push_back({p, p->lifetimeToken()});
    auto self = lifetimeToken();

    e.phase_ = EventPhase::CAPTURING_PHASE;
    // Walks in reverse, from root to parent. stopped_ is tested between objects, so the current
    // object's other listeners still run; stoppedNow_ cuts those off inside invoke().
    for (auto it = ancestors.rbegin(); it != ancestors.rend() && !e.stopped_; ++it) {
        if (!it->alive.expired()) it->d->invoke(e, true);
    }
    // The target's capture listeners are not called here; they serve only events aimed at its
    // descendants.
    if (!e.stopped_ && !self.expired()) {
        e.phase_ = EventPhase::AT_TARGET;
        invoke(e, false);
    }
    // Bubbling goes on even if the target died in its own listener. From here on the code uses
    // only the event and the local path, not this object's members.
    if (e.bubbles()) {
        e.phase_ = EventPhase::BUBBLING_PHASE;
        for (auto it = ancestors.begin(); it != ancestors.end() && !e.stopped_; ++it) {
            if (!it->alive.expired()) it->d->invoke(e, false);
        }
    }
    e.currentTarget_ = nullptr;
    e.phase_ = EventPhase::NONE;
    return !e.isDefaultPrevented();
}

bool EventDispatcher::dispatchAtTarget(Event& e) {
    e.beginDispatch(this);
    e.phase_ = EventPhase::AT_TARGET;
    invoke(e, false);
    e.currentTarget_ = nullptr;
    e.phase_ = EventPhase::NONE;
    return !e.isDefaultPrevented();
}

}  // namespace rt
