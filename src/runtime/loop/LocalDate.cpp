/*
 * Breaks a count of milliseconds since 1970 into local calendar fields through localtime_r,
 * leaving the 1970 defaults when the input is not finite or the conversion fails.
 */
#include "runtime/loop/LocalDate.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "runtime/host/Host.h"

namespace rt {

LocalDate LocalDate::now() {
    if (Host* h = Host::current()) return fromTime(h->wallClockMs());
    using namespace std::chrono;
    return fromTime(
        static_cast<double>(duration_cast<std::chrono::milliseconds>(system_clock::now().time_since_epoch()).count()));
}

LocalDate LocalDate::fromTime(double ms) {
    LocalDate d;
    if (!std::isfinite(ms)) return d;
    // Floor keeps the milliseconds at 0 or above before 1970: -1 gives secs -1 and 999 ms.
    double secs = std::floor(ms / 1000);
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return d;
    d.fullYear = tm.tm_year + 1900;
    d.month = tm.tm_mon;
    d.date = tm.tm_mday;
    d.day = tm.tm_wday;
    d.hours = tm.tm_hour;
    d.minutes = tm.tm_min;
    d.seconds = tm.tm_sec;
    d.milliseconds = static_cast<int>(ms - secs * 1000);
    d.time = ms;
    return d;
}

}  // namespace rt
