#pragma once
// The runtime-wide list of ENTER_FRAME listeners, in registration order. Every frame
// the cycle calls dispatchFrame(), which reaches each listener registered before the
// dispatch began, whether its object is on the display list or not. A listener added
// during the dispatch first runs on the next frame; one removed during it is skipped.
#include <memory>
#include <vector>

#include "runtime/events/EventDispatcher.h"

namespace rt {

class EnterFrameRegistry {
public:
    static EnterFrameRegistry& instance();

    void dispatchFrame();
    size_t size() const;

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
