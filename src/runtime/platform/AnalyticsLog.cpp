/*
 * Writes each analytics call as one JSON object on its own line. The public methods build the
 * record and pass it to append(), which opens and closes the file each time, so no descriptor is
 * held between calls. A failed write is traced and the record is lost; the caller is not told.
 */
#include "runtime/platform/AnalyticsLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "runtime/host/Host.h"
#include "runtime/platform/DataDirectory.h"
#include "runtime/platform/Trace.h"

namespace rt {

namespace {
// Milliseconds from the current host's clock, or the system time in whole seconds times 1000 when
// there is no host.
double wallClock() {
    if (Host* h = Host::current()) return h->wallClockMs();
    return static_cast<double>(std::time(nullptr)) * 1000;
}
}  // namespace

AnalyticsLog::AnalyticsLog() : AnalyticsLog(dataDirectory() + "/analytics.log") {}

AnalyticsLog::AnalyticsLog(std::string path) : path_(std::move(path)) {}

void AnalyticsLog::screenView(const std::string& name) {
    // The replace handler substitutes invalid UTF-8, on which dump() would otherwise throw. Line
    // breaks inside strings are escaped, so a record stays on one line.
    append(nlohmann::json{{"time", wallClock()}, {"type", "screen"}, {"name", name}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::event(const std::string& category, const std::string& action, const std::string& label,
                         double value) {
    nlohmann::json j{
        {"time", wallClock()}, {"type", "event"}, {"category", category}, {"action", action}, {"label", label}};
    // JSON has no NaN or infinity: such a value is written as null.
    j["value"] = std::isfinite(value) ? nlohmann::json(value) : nlohmann::json(nullptr);
    append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::exception(const std::string& description, bool fatal) {
    append(nlohmann::json{{"time", wallClock()}, {"type", "exception"}, {"description", description}, {"fatal", fatal}}
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::append(const std::string& line) {
    std::error_code ec;
    // The error is ignored because open() fails too if the folder is really missing.
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        trace("analytics: cannot write " + path_);
        return;
    }
    std::string out = line + "\n";
    // One write per line, so that lines of concurrent runs never interleave.
    if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
        trace("analytics: cannot write " + path_);
    ::close(fd);
}

}  // namespace rt
