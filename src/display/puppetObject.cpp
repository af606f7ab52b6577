/*
 * Empties the node's name, tables and child list; its flags, counts and ids keep their values.
 */
#include "display/puppetObject.h"

namespace torvik {

void puppetObject::destroy() {
    vName.clear();
    vMatrixTab.clear();
    vAlphaTab.clear();
    vIndexTab.clear();
    vLabelsDictionary.reset();
    vPuppetList.clear();
    vAnimsList.clear();
    vAnimsOnceList.clear();
    vAnimsOnceListTemp.clear();
}

}  // namespace torvik
