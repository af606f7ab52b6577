// The converter's puppet mode: the scan that builds the part tree, the conversion of the
// bitmap parts one after another, and the sharing of parts that came out identical.
#include <algorithm>

#include "display/FrameCommands.h"
#include "display/WeakRef.h"
#include "display/mcToBitmapMk2.h"
#include "runtime/value/Numbers.h"

namespace torvik {

namespace {

void readCommands(rt::DisplayObject& clip, puppetObject& node, int frameIndex) {
    if (!clip.hasProperty("vAnims")) return;
    rt::Value anims = clip.getProperty("vAnims");
    if (anims.isNullish()) return;
    auto normalised = FrameCommands::normalise(anims.toString(), true);
    if (frameIndex >= 0 && frameIndex < static_cast<int>(node.vAnimsList.size())) {
        node.vAnimsList[frameIndex] += normalised.commands;
        node.vAnimsOnceList[frameIndex] += normalised.once;
    }
    clip.setProperty("vAnims", rt::Value::null());
}

}  // namespace

std::shared_ptr<puppetObject> mcToBitmapMk2::scanPuppet(const rt::DisplayObjectPtr& pClip) {
    auto node = std::make_shared<puppetObject>();
    if (!pClip) return node;
    auto* mc = dynamic_cast<rt::MovieClip*>(pClip.get());
    int total = totalFramesOf(pClip.get());
    if (mc) mc->gotoAndStop(vFirstScan ? 1 : std::clamp(vFirstFrame, 1, total));
    bool isBitmap = convertToBitmapTest(*pClip);
    if (!pClip->getProperty("vResolution").toBool()) pClip->setProperty("vResolution", 1);
    node->vID = vIDScan++;

    if (isBitmap) {
        node->vBitmap = true;
        node->vNBFrames = vFirstScan ? total : vNBFrames;
        node->vBitmapIndex = static_cast<int>(vMCPuppetTab.size());
        node->vName = pClip->name();
        // The part is rasterised from a fresh copy: its ancestors' colour transforms are
        // baked in, its own matrix and alpha come from the tables.
        rt::DisplayObjectPtr copy = cloneMC(pClip);
        if (!copy) copy = pClip;
        copy->setProperty("vBitmapIndex", node->vBitmapIndex);
        if (rt::Value res = pClip->getProperty("vResolution"); res.toBool()) copy->setProperty("vResolution", res);
        vMCPuppetTab.push_back(copy);
        return node;
    }

    if (mc && !mc->currentLabels().empty()) {
        node->vLabelsDictionary.emplace();
        for (const auto& l : mc->currentLabels()) (*node->vLabelsDictionary)[l.name] = l.frame - 1;
    }
    node->vAnimsList.assign(total, std::string());
    node->vAnimsOnceList.assign(total, std::string());
    node->vBitmap = false;

    int first = 1, last = total;
    if (!vFirstScan) {
        first = std::clamp(vFirstFrame, 1, total);
        last = std::clamp(vNBFrames, first, total);
        vFirstScan = true;
    }
    node->vNBFrames = last;

    // The children that have a node, by identity. A child that leaves the timeline and comes
    // back as the same instance keeps its node; marks left on the art by an earlier scan
    // play no part (they are written afresh).
    std::vector<std::pair<rt::DisplayObjectPtr, int>> seen;
    std::vector<std::shared_ptr<puppetObject>> list;
    auto* container = dynamic_cast<rt::DisplayObjectContainer*>(pClip.get());
    for (int f = first; f <= last; ++f) {
        if (mc) mc->gotoAndStop(f);
        readCommands(*pClip, *node, f - 1);
        if (!container) continue;
        std::vector<rt::DisplayObjectPtr> children = container->children();
        for (int depth = 0; depth < static_cast<int>(children.size()); ++depth) {
            const rt::DisplayObjectPtr& child = children[depth];
            if (!dynamic_cast<rt::MovieClip*>(child.get())) continue;
            auto it = std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == child; });
            int index;
            if (it != seen.end()) {
                index = it->second;
            } else {
                auto childNode = scanPuppet(child);
                childNode->vMatrixTab.assign(node->vNBFrames, std::nullopt);
                childNode->vAlphaTab.assign(node->vNBFrames, 1.0);
                childNode->vIndexTab.assign(node->vNBFrames, 0);
                childNode->vName = child->name();
                list.push_back(childNode);
                index = static_cast<int>(list.size()) - 1;
                seen.emplace_back(child, index);
                child->setProperty("vAdded", true);
                child->setProperty("vIndex", index);
            }
            puppetObject& c = *list[index];
            c.vMatrixTab[f - 1] = child->matrix();
            c.vAlphaTab[f - 1] = child->alpha();
            c.vIndexTab[f - 1] = depth;
        }
    }
    node->vPuppetList = list;
    // A range that starts later: the frames before it repeat its first frame.
    if (first > 1)
        for (auto& c : list)
            for (int i = 0; i <= first - 2; ++i) {
                c->vMatrixTab[i] = c->vMatrixTab[first - 1];
                c->vAlphaTab[i] = c->vAlphaTab[first - 1];
                c->vIndexTab[i] = c->vIndexTab[first - 1];
            }
    for (auto& c : list)
        c->vStayAllFrames = std::all_of(c->vMatrixTab.begin(), c->vMatrixTab.end(), [](const auto& m) { return m; });
    return node;
}

void mcToBitmapMk2::bitmapPuppetConversion() {
    if (vDestroyed) return;
    auto keep = weak_from_this().lock();
    if (vPuppetObject && vPuppetObject->vBitmap) {
        // A root with drawn content of its own is no puppet: plain frames.
        vBitmapMk2Tab.clear();
        vPuppet = false;
        vPuppetObject = nullptr;
        vMCPuppetTab.clear();
        conversionLoop();
        return;
    }
    if (!vMCPuppetTab.empty()) {
        rt::DisplayObjectPtr part = vMCPuppetTab.front();
        vMCPuppetTab.erase(vMCPuppetTab.begin());
        int index = rt::toInt(part->getProperty("vBitmapIndex").toNumber());
        rt::Value frames = vBitmapCut ? vNBFramesSaved : rt::Value(0);
        std::shared_ptr<mcToBitmapMk2> converter(new mcToBitmapMk2(
            Deferred{}, part, frames, vSavedResolution, vTransparent, vDownscale, vMarge, vStageQuality, vSmoothing));
        if (index >= 0 && index < static_cast<int>(vBitmapMk2Tab.size())) vBitmapMk2Tab[index] = converter;
        WeakRef<mcToBitmapMk2> self(this);
        // Each part converts over its own frames and budget, then calls back for the next.
        converter->startConversion([self] {
            if (auto s = self.get()) s->bitmapPuppetConversion();
        });
        return;
    }
    vMCVecto = nullptr;
    vMCPuppetTab.clear();
    vConversion = true;

    vSameID.clear();
    vRealBitmap.clear();
    for (size_t i = 0; i < vBitmapMk2Tab.size(); ++i) {
        vSameID.push_back(static_cast<int>(i));
        vRealBitmap.push_back(true);
        std::shared_ptr<mcToBitmapMk2> p = vBitmapMk2Tab[i];
        if (!p) continue;
        for (size_t j = 0; j < vBitmapMk2Tab.size(); ++j) {
            std::shared_ptr<mcToBitmapMk2> q = vBitmapMk2Tab[j];
            if (j == i || !q || q == p || q->vBDTab.size() != p->vBDTab.size() || !compareBitmapMk2(*p, *q)) continue;
            q->destroyAll();
            vBitmapMk2Tab[j] = p;
            vSameID[i] = static_cast<int>(j);
            vRealBitmap[i] = false;
        }
    }
    handOver(0);
}

bool mcToBitmapMk2::compareBitmapMk2(const mcToBitmapMk2& a, const mcToBitmapMk2& b) {
    std::shared_ptr<bitmapObject> lastA, lastB;
    for (size_t i = 0; i < a.vBDTab.size(); ++i) {
        if (a.vBDTab[i]) lastA = a.vBDTab[i];
        if (i < b.vBDTab.size() && b.vBDTab[i]) lastB = b.vBDTab[i];
        if (!lastA || !lastB || !lastA->vBD || !lastB->vBD) return false;
        // Equal pixels at a different offset would show one part at the other's place.
        if (lastA->vX != lastB->vX || lastA->vY != lastB->vY || lastA->vScaleX != lastB->vScaleX ||
            lastA->vScaleY != lastB->vScaleY)
            return false;
        if (lastA->vBD->compare(*lastB->vBD) != 0) return false;
    }
    return true;
}

}  // namespace torvik
