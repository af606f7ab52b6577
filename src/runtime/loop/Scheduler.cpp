/*
 * Keeps tasks in a map ordered by due time and then id, with a second map from id to key so that a
 * cancel finds its task without a search. Both maps change together: an id in one has its entry in
 * the other.
 */
#include "runtime/loop/Scheduler.h"

#include <limits>

#include <cmath>
#include <vector>

namespace rt {

namespace {
// Ids are unique across schedulers, so that an id kept past its host's end can never
// cancel another host's task.
TaskId nextTaskId = 1;
}  // namespace

TaskId Scheduler::schedule(double dueMs, Owner owner, std::function<void()> fn) {
    if (!fn) return 0;
    // NaN compares false with everything and would break the map's ordering.
    if (std::isnan(dueMs)) dueMs = 0;
    TaskId id = nextTaskId++;
    Key key{dueMs, id};
    tasks_.emplace(key, Task{std::move(owner), std::move(fn)});
    keys_.emplace(id, key);
    return id;
}

bool Scheduler::cancel(TaskId id) {
    auto it = keys_.find(id);
    if (it == keys_.end()) return false;
    tasks_.erase(it->second);
    keys_.erase(it);
    return true;
}

size_t Scheduler::cancelOwner(Owner owner) {
    std::vector<TaskId> ids;
    if (!owner.bound()) return 0;
    for (const auto& [key, task] : tasks_) {
        if (task.owner.id() == owner.id()) ids.push_back(key.second);
    }
    for (TaskId id : ids) cancel(id);
    return ids.size();
}

bool Scheduler::pending(TaskId id) const { return keys_.count(id) != 0; }

double Scheduler::nextDueMs() const {
    return tasks_.empty() ? std::numeric_limits<double>::infinity() : tasks_.begin()->first.first;
}

void Scheduler::runDue(double nowMs) {
    const TaskId limit = nextTaskId;
    std::vector<TaskId> due;
    for (const auto& [key, task] : tasks_) {
        if (key.first > nowMs) break;
        if (key.second < limit) due.push_back(key.second);
    }
    for (TaskId id : due) {
        auto it = keys_.find(id);
        if (it == keys_.end()) continue;  // cancelled by an earlier task
        // Out of both maps before it runs, so the callback may schedule or cancel freely, and
        // cancelling its own id returns false. The node keeps the closure alive until the call
        // ends.
        auto node = tasks_.extract(it->second);
        keys_.erase(it);
        Task& task = node.mapped();
        if (task.owner.alive()) task.fn();
    }
}

}  // namespace rt
