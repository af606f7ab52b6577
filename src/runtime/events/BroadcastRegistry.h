#pragma once
// A host's list of listeners of broadcast events (ENTER_FRAME, ACTIVATE and DEACTIVATE),
// in registration order. A listener joins the list of the host current when it is added
// (adding one while no host exists throws std::logic_error). Such events reach every listener of their type
// registered before the broadcast began, on every dispatcher, whether it is on the
// display list or not; each listener sees its own dispatcher as target. A listener
// added during a broadcast first runs on the next one; one removed during it is
// skipped. The frame cycle calls dispatchFrame() once per frame.
#include <memory>
#include <string>
#include <vector>

#include "runtime/events/EventDispatcher.h"

namespace rt {

class BroadcastRegistry {
public:
    BroadcastRegistry() = default;
    BroadcastRegistry(const BroadcastRegistry&) = delete;
    BroadcastRegistry& operator=(const BroadcastRegistry&) = delete;

    static bool isBroadcast(const std::string& type);

    void broadcast(const std::string& type);
    void dispatchFrame() { broadcast(Event::ENTER_FRAME); }
    // Live listeners of the type.
    size_t size(const std::string& type = Event::ENTER_FRAME) const;

private:
    friend class EventDispatcher;
    struct Item {
        EventDispatcher* target;
        std::shared_ptr<EventDispatcher::Entry> entry;
    };
    void add(EventDispatcher* target, std::shared_ptr<EventDispatcher::Entry> entry);
    void purge();

    std::vector<Item> items_;
};

}  // namespace rt
