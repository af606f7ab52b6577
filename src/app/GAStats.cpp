/*
 * Forwards page views, events and errors to a tracker that exists only while vRunning is true. The
 * constructor decides this once: an empty identifier leaves both unset, and the reporting methods
 * test vRunning before they touch the tracker.
 */
#include "app/GAStats.h"

#include "app/Global.h"

GAStats::GAStats(const std::string& pTrackingId, std::shared_ptr<rt::Analytics> tracker) {
    std::string trackingId = pTrackingId;
    // Versions 1 to 5 switch reporting off; the default of -1 does not.
    if (Global::vIOSVersion > 0 && Global::vIOSVersion < 6) trackingId.clear();
    if (trackingId.empty()) return;
    vTracker = tracker ? std::move(tracker) : std::make_shared<rt::AnalyticsLog>();
    vRunning = true;
    vTracker->screenView("AppStart");
    traceDevice();
}

void GAStats::Stats_PageView(const std::string& page) {
    // Only direct repeats are dropped: A, A, B, A reports A, B, A.
    if (page == vLastPageView) return;
    vLastPageView = page;
    if (vRunning) vTracker->screenView(page);
}

void GAStats::Stats_Event(const std::string& category, const std::string& action, const std::string& label, int value) {
    Global::addLogTrace("GA event: " + category + " | " + action + " = " + std::to_string(value) + " ( " + label +
                        " )");
    if (vRunning) vTracker->event(category, action, label, value);
}

void GAStats::Stats_Error(const std::string& text) {
    if (!vRunning) return;
    Global::addLogTrace("GA error: " + text);
    vTracker->exception(text, false);
}
