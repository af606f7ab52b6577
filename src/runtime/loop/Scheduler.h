#pragma once
// Timed callbacks on the host's millisecond clock: the delayed calls and the runtime's
// Timer objects. The frame cycle calls runDue() once per frame; it runs, in order of
// due time then of scheduling, every task that was due and scheduled before the call
// began. A task scheduled meanwhile waits for the next frame, so a task that schedules
// itself again runs at most once per frame. A task whose owner is gone is dropped.
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "runtime/events/Lifetime.h"

namespace rt {

using TaskId = uint64_t;  // 0 is no task

class Scheduler {
public:
    TaskId schedule(double dueMs, Owner owner, std::function<void()> fn);
    bool cancel(TaskId id);
    size_t cancelOwner(Owner owner);
    bool pending(TaskId id) const;
    size_t size() const { return tasks_.size(); }
    // Due time of the earliest task (infinity when there is none).
    double nextDueMs() const;
    void runDue(double nowMs);

private:
    struct Task {
        Owner owner;
        std::function<void()> fn;
    };
    using Key = std::pair<double, TaskId>;
    std::map<Key, Task> tasks_;
    std::unordered_map<TaskId, Key> keys_;
};

}  // namespace rt
