#include "app/Global.h"

#include "display/Toolz.h"
#include "runtime/platform/Trace.h"

namespace {

constexpr size_t TRACE_MAX_CHARS = 3000;

// The first n characters of a UTF-8 text (never half a character).
std::string firstChars(std::string_view text, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == n) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

}  // namespace

std::string Global::traceLine(std::string_view text) {
    if (text.find("header") != std::string_view::npos) return "'Header'>trace muted";
    return firstChars(text, TRACE_MAX_CHARS);
}

void Global::myTrace(std::string_view text) {
    std::string line = traceLine(text);
    if (vTraceOutput) rt::trace(torvik::Toolz::getDate(false) + " " + line);
}

void Global::addLogTrace(std::string_view text) {
    std::string line = torvik::Toolz::getDate(false) + " " + std::string(text);
    myTrace("LogTrace:" + line);
    if (vLogInfo) vLogTrace += line + "\n";
}

std::string Global::onError(std::string_view text, bool fatal) {
    std::string t(text);
    if (fatal) t = " [FATAL] " + t;
    if (vServer) t = "[id:" + (vServerUserId ? vServerUserId() : std::string()) + "] " + t;
    myTrace("Global.onError " + t);
    if (vStatsError) vStatsError(t);
    return t;
}
