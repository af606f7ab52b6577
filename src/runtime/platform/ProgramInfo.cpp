/*
 * Keeps the process-wide program info in a function-local static, created on first use.
 */
#include "runtime/platform/ProgramInfo.h"

namespace rt {

namespace {
ProgramInfo& info() {
    static ProgramInfo i;
    return i;
}
}  // namespace

const ProgramInfo& programInfo() { return info(); }

void setProgramInfo(ProgramInfo i) {
    // An empty name falls back to the default.
    if (i.name.empty()) i.name = ProgramInfo().name;
    info() = std::move(i);
}

}  // namespace rt
