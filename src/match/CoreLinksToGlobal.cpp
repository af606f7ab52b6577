/*
 * Points the current core links at Global; vDev is linked by address, so later changes of it are
 * seen.
 */
#include "match/CoreLinksToGlobal.h"

#include "app/Global.h"
#include "match/core/CoreLinks.h"

namespace match {

void linkCoreToGlobal() {
    CoreLinks& links = CoreLinks::current();
    links.onError = [](std::string_view text, bool fatal) { Global::onError(text, fatal); };
    links.trace = [](std::string_view text) { Global::myTrace(text); };
    links.vDev = &Global::vDev;
}

}  // namespace match
