#pragma once
// The analytics wrapper: page views, events and error reports go to the runtime's analytics
// log (JSON lines in the data folder; nothing leaves the machine), and every event and error
// is also written to the game's log. Reporting is on when a tracking identifier is given.
#include <memory>
#include <string>

#include "runtime/platform/AnalyticsLog.h"

class GAStats {
public:
    // The tracker; the local analytics log unless one is given (tests).
    explicit GAStats(const std::string& trackingId, std::shared_ptr<rt::Analytics> tracker = nullptr);
    virtual ~GAStats() = default;

    bool vRunning = false;
    std::string vLastPageView;

    virtual void Stats_PageView(const std::string& page);
    virtual void Stats_Event(const std::string& category, const std::string& action, const std::string& label = "null",
                             int value = 0);
    virtual void Stats_Error(const std::string& text);
    // Reporting hooks that report nothing.
    virtual void Stats_Custom(const std::string&) {}
    virtual void appLaunched() {}
    virtual void traceDevice() {}
    virtual void doTraceDevice(const std::string& a, const std::string&) { Stats_Custom(a); }

private:
    std::shared_ptr<rt::Analytics> vTracker;
};
