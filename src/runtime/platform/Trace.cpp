/*
 * Passes trace lines to one replaceable sink, at first stderr.
 */
#include "runtime/platform/Trace.h"

#include <cstdio>

namespace rt {
namespace {
TraceSink& sink() {
    static TraceSink s = [](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    };
    return s;
}
}  // namespace

void trace(std::string_view text) {
    // An empty sink silences tracing.
    if (sink()) sink()(text);
}

TraceSink setTraceSink(TraceSink s) {
    // Returned so that the caller can restore it.
    TraceSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

}  // namespace rt
