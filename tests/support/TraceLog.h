#pragma once
// Collects the runtime's traces while alive, then puts the previous sink back.
#include <string>
#include <string_view>
#include <vector>

#include "runtime/platform/Trace.h"

namespace testsupport {

struct TraceLog {
    std::vector<std::string> lines;
    rt::TraceSink previous;
    TraceLog() {
        previous = rt::setTraceSink([this](std::string_view s) { lines.emplace_back(s); });
    }
    ~TraceLog() { rt::setTraceSink(previous); }
    TraceLog(const TraceLog&) = delete;
    TraceLog& operator=(const TraceLog&) = delete;
};

}  // namespace testsupport
