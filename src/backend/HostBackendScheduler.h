#pragma once
// The backend client's clock on the runtime's host: its wall clock, its random source and
// its delayed calls, which are dropped when this object goes.
#include "backend/BackendScheduler.h"
#include "runtime/events/Lifetime.h"

namespace backend {

class HostBackendScheduler : public BackendScheduler, public rt::Lifetime {
public:
    double nowMs() override;
    double random() override;
    TimerId callLater(double ms, std::function<void()> fn) override;
    void cancel(TimerId id) override;
};

}  // namespace backend
