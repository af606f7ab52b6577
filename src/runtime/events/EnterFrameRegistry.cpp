/*
 * Keeps one process-wide list of frame listeners and calls them once per dispatchFrame(). Removal
 * is in two steps: an entry is first marked, then erased by purge(), so a dispatch in progress can
 * still test it.
 */
#include "runtime/events/EnterFrameRegistry.h"

#include <algorithm>

namespace rt {

EnterFrameRegistry& EnterFrameRegistry::instance() {
    static EnterFrameRegistry registry;
    return registry;
}

void EnterFrameRegistry::add(EventDispatcher* target,
                             std::shared_ptr<EventDispatcher::Entry> entry) {
    items_.push_back({target, std::move(entry)});
}

void EnterFrameRegistry::purge() {
    std::erase_if(items_, [](const Item& i) { return i.entry->removed; });
}

// Counts unmarked entries only, since marked ones stay in the list until the next purge.
size_t EnterFrameRegistry::size() const {
    return std::count_if(items_.begin(), items_.end(),
                         [](const Item& i) { return !i.entry->removed; });
}

void EnterFrameRegistry::dispatchFrame() {
    purge();
    // The listeners of this frame are fixed now; higher priorities first.
    std::vector<Item> snapshot = items_;
    // Sorts the copy and leaves items_ in registration order; listeners of equal priority keep
    // that order.
    std::stable_sort(snapshot.begin(), snapshot.end(), [](const Item& a, const Item& b) {
        return a.entry->priority > b.entry->priority;
    });
    for (const Item& item : snapshot) {
        // A destroyed dispatcher marks its entries removed, so `target` is valid here.
        if (item.entry->removed) continue;
        // The listener's owner is gone, so its callback must not run; it is unregistered through
        // its dispatcher instead.
        if (!item.entry->owner.alive()) {
            item.target->removeEventListener(item.entry->id);
            continue;
        }
        Event e(Event::ENTER_FRAME);
        e.beginDispatch(item.target);
        e.phase_ = EventPhase::AT_TARGET;
        e.currentTarget_ = item.target;
        item.entry->fn(e);
    }
    purge();
}

}  // namespace rt
