#pragma once
// The trace sink: every trace of the game and the runtime goes through rt::trace.
// By default lines go to standard error; tests and the shell may replace the sink.
#include <functional>
#include <string>
#include <string_view>

namespace rt {

using TraceSink = std::function<void(std::string_view)>;

void trace(std::string_view text);
// Replaces the sink and returns the previous one; an empty sink mutes traces.
TraceSink setTraceSink(TraceSink sink);

}  // namespace rt
