/*
 * Delivers broadcast events straight to listeners, without a walk through the display list.
 * EventDispatcher adds entries and marks them removed; the registry skips marked ones and erases
 * them in purge(), before and after a broadcast. A broadcast works on a copy of the list, so
 * listeners may add or remove others, or start another broadcast, while it runs.
 */
#include "runtime/events/BroadcastRegistry.h"

#include <algorithm>

namespace rt {

bool BroadcastRegistry::isBroadcast(const std::string& type) {
    return type == Event::ENTER_FRAME || type == Event::ACTIVATE || type == Event::DEACTIVATE;
}

void BroadcastRegistry::add(EventDispatcher* target, std::shared_ptr<EventDispatcher::Entry> entry) {
    items_.push_back({target, std::move(entry)});
}

void BroadcastRegistry::purge() {
    std::erase_if(items_, [](const Item& i) { return i.entry->removed; });
}

size_t BroadcastRegistry::size(const std::string& type) const {
    return std::count_if(items_.begin(), items_.end(),
                         [&](const Item& i) { return !i.entry->removed && i.entry->type == type; });
}

void BroadcastRegistry::broadcast(const std::string& type) {
    purge();
    // The listeners of this broadcast are fixed now; higher priorities first.
    std::vector<Item> snapshot;
    // Copying the shared entry keeps the running callback alive even if a nested broadcast purges
    // it from items_.
    for (const Item& i : items_) {
        if (i.entry->type == type) snapshot.push_back(i);
    }
    // Stable, so equal priorities keep registration order: A, B, C with priorities 0, 5, 0 run as
    // B, A, C.
    std::stable_sort(snapshot.begin(), snapshot.end(),
                     [](const Item& a, const Item& b) { return a.entry->priority > b.entry->priority; });
    for (const Item& item : snapshot) {
        // A destroyed dispatcher marks its entries removed, so `target` is valid here.
        if (item.entry->removed) continue;
        if (!item.entry->owner.alive()) {
            item.target->removeEventListener(item.entry->id);
            continue;
        }
        // A fresh event per listener: stopping propagation in one does not keep the event from the
        // next.
        Event e(type);
        e.beginDispatch(item.target);
        e.phase_ = EventPhase::AT_TARGET;
        e.currentTarget_ = item.target;
        item.entry->fn(e);
    }
    purge();
}

}  // namespace rt
