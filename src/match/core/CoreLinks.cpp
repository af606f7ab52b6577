/*
 * Keeps the process-wide links in one function-local static, with vDev aimed at a false switch so
 * devBuild can dereference it before any set-up.
 */
#include "match/core/CoreLinks.h"

namespace match {

CoreLinks& CoreLinks::current() {
    static bool ownDev = false;
    static CoreLinks links = [] {
        CoreLinks l;
        l.vDev = &ownDev;
        return l;
    }();
    return links;
}

void CoreLinks::reportError(std::string_view text, bool fatal) {
    if (current().onError) current().onError(text, fatal);
}

void CoreLinks::traceText(std::string_view text) {
    if (current().trace) current().trace(text);
}

}  // namespace match
