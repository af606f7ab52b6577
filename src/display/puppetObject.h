#pragma once
// One node of a puppet tree: a clip converted as parts. A node is either a bitmap part
// (a clip with drawn content of its own, rasterised by a converter of its own) or a node
// of clips, whose child nodes record per frame of this node where they stand (matrix),
// how opaque they are and at which depth; a frame without a matrix means the child is
// absent there. The per-frame tables of a node are indexed by its parent's frame index.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/geom/Matrix.h"

namespace torvik {

class puppetObject {
public:
    bool vBitmap = false;
    int vBitmapIndex = 0;
    std::string vName;
    int vNBFrames = 0;
    std::vector<std::optional<rt::Matrix>> vMatrixTab;
    std::vector<double> vAlphaTab;
    std::vector<int> vIndexTab;
    std::optional<std::map<std::string, int>> vLabelsDictionary;
    int vID = -1;
    int vIDTotal = 0;
    std::vector<std::shared_ptr<puppetObject>> vPuppetList;
    // Command texts per frame index ("" where a frame has none).
    std::vector<std::string> vAnimsList;
    std::vector<std::string> vAnimsOnceList;
    // The working copy of the once-commands that bitmap clips run and clear.
    std::vector<std::string> vAnimsOnceListTemp;
    bool vStayAllFrames = false;

    bool hasMatrix(int frameIndex) const {
        return frameIndex >= 0 && frameIndex < static_cast<int>(vMatrixTab.size()) && vMatrixTab[frameIndex];
    }
    // Drops the name and the tables; the node then holds nothing.
    void destroy();
};

}  // namespace torvik
