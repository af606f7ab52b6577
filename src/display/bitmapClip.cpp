/*
 * Plays converted frames in one of two modes: a plain clip swaps the data of a single bitmap,
 * while a puppet moves child clips with a matrix per frame. The controls set the position, range
 * and end behaviour and register loop(), which advances vIndex by the elapsed time and shows the
 * frame. Showing a frame also runs its commands, and these call the controls again, on this clip
 * or on its parts. All clips of one puppet find each other through the root's vBitmapClipList,
 * indexed by vID. While the conversion is pending, a frame listener waits for it. destroy() is
 * final, so code that has run commands or callbacks tests vDestroyed before it goes on.
 */
#include "display/bitmapClip.h"

#include <algorithm>
#include <cmath>

#include "display/FrameCommands.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/value/Numbers.h"
#include "util/Strings.h"

namespace torvik {

namespace {

// The frame index of a label, or none.
std::optional<int> labelIndex(const std::optional<std::map<std::string, int>>* labels, const std::string& name) {
    // A clip without a source and a source without a label table both count as an unknown label.
    if (!labels || !*labels) return std::nullopt;
    auto it = (*labels)->find(name);
    if (it == (*labels)->end()) return std::nullopt;
    return it->second;
}

}  // namespace

// ---------------------------------------------------------------- set-up

bitmapClip::bitmapClip(std::shared_ptr<mcToBitmapMk2> pConverter, std::string pAutoPlay, bool pAutoClean,
                       std::shared_ptr<puppetObject> pPuppet)
    : vAutoPlay(std::move(pAutoPlay)), vAutoClean(pAutoClean) {
    // Without a converter vBitmapObject stays null, so hasFrames() is false and nothing is shown.
    // buildPart() can pass null here for a part whose bitmap index is out of range.
    if (!pConverter) return;
    vReady = false;
    vBitmapObject = std::move(pConverter);
    vPuppet = vBitmapObject->vPuppet;
    // Parts are built with vAutoClean off, because updateBitmapClips() takes them off the display
    // list and puts them back later; cleaning on removal would destroy them in between.
    if (vAutoClean) addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &bitmapClip::onRemovedFromStage);
    vLoop = false;
    vPivotX = vPivotY = 0;
    vSmoothing = vBitmapObject->vSmoothing;
    setMouseEnabled(false);
    setMouseChildren(false);
    vIndex = 0;
    vPause = false;
    vNBTimes = 0;
    vChangeIndex = false;
    if (!vPuppet) {
        // The clip stands where the vector clip stood.
        if (std::isfinite(vBitmapObject->vVectoX)) setX(vBitmapObject->vVectoX);
        if (std::isfinite(vBitmapObject->vVectoY)) setY(vBitmapObject->vVectoY);
        vBitmap = rt::make<rt::Bitmap>(nullptr, "auto", true);
        checkBitmapObject();
        if (!vReady) addEventListener(rt::Event::ENTER_FRAME, this, &bitmapClip::onCheckBitmap);
    } else {
        vPuppetObject = pPuppet;
        if (vBitmapObject->vConversion) {
            // Only the root gets no node from its caller. It takes the converter's node and sizes
            // the table before makePuppet(), since buildPart() stores clips by vID only within the
            // table's size. A part skips this block: buildPart() calls makePuppet() for it with
            // the shared root.
            if (!pPuppet && vBitmapObject->vPuppetObject) {
                vPuppetObject = vBitmapObject->vPuppetObject;
                vPuppetRoot = this;
                vBitmapClipList.assign(std::max(0, vPuppetObject->vIDTotal), nullptr);
                makePuppet(vPuppetObject, this, this);
                totalFrames = vPuppetObject->vNBFrames;
            }
            vReady = true;
        } else {
            checkPuppetObject();
            if (!vReady) addEventListener(rt::Event::ENTER_FRAME, this, &bitmapClip::onCheckPuppet);
        }
        setX(0);
        setY(0);
    }
    // -1 means that no rate is known yet; takeStageRate() fills it in once the clip has a stage.
    vFPS = -1;
    vTimerDT = 0;
    vFPSCoefElastic = 0;
    vFPSCoef = 1;
}

bitmapClip::~bitmapClip() = default;

std::shared_ptr<bitmapClip> bitmapClip::part(const std::string& pName) const {
    auto it = vParts.find(pName);
    return it == vParts.end() ? nullptr : it->second;
}

// The constructor calls this at once and adds the waiting listener only if the conversion is not
// finished. The vReady test makes the set-up below run a single time.
void bitmapClip::checkBitmapObject(rt::Event*) {
    if (vReady || vDestroyed || !vBitmapObject || !vBitmapObject->vConversion) return;
    removeEventListener(rt::Event::ENTER_FRAME, this, &bitmapClip::onCheckBitmap);
    vReady = true;
    updateBitmap();
    if (vBitmap) addChild(vBitmap);
    // An automatic start with three parts, such as "1,10,loop", is a range for gotoAndPlay().
    // "play" loops the whole clip, and any other text leaves it standing on its first frame.
    if (strings::split(vAutoPlay, ',').size() == 3) gotoAndPlay(rt::Value(vAutoPlay));
    else if (vAutoPlay == "play") play(-1);
}

void bitmapClip::checkPuppetObject(rt::Event*) {
    if (vReady || vDestroyed || !vBitmapObject || !vBitmapObject->vConversion) return;
    removeEventListener(rt::Event::ENTER_FRAME, this, &bitmapClip::onCheckPuppet);
    if (!vBitmapObject->vPuppet) {
        // The root had drawn content of its own: the converter made plain frames.
        vReady = false;
        // From here on hasFrames(), frameCount() and showFrame() take the plain branch.
        // checkBitmapObject() can finish the set-up immediately, because the conversion is known
        // to be done.
        vPuppet = false;
        vPuppetObject = nullptr;
        vBitmap = rt::make<rt::Bitmap>(nullptr, "auto", true);
        checkBitmapObject();
        return;
    }
    if (!vPuppetObject && vBitmapObject->vPuppetObject) {
        vPuppetObject = vBitmapObject->vPuppetObject;
        vPuppetRoot = this;
        vBitmapClipList.assign(std::max(0, vPuppetObject->vIDTotal), nullptr);
        makePuppet(vPuppetObject, this, this);
        totalFrames = vPuppetObject->vNBFrames;
    }
    vReady = true;
}

// ---------------------------------------------------------------- frames and labels

bool bitmapClip::hasFrames() const {
    // A converter that has been destroyed counts as having no frames, even though this clip still
    // holds a reference to it.
    if (vDestroyed || !vBitmapObject || vBitmapObject->destroyed()) return false;
    if (vPuppet) return vPuppetObject != nullptr;
    return !vBitmapObject->vBDTab.empty() && !vBitmapObject->vOrderTab.empty();
}

// In plain mode vOrderTab has one entry per frame and each entry points into vBDTab, so several
// frames can share one bitmap and the size of vBDTab is not the frame count.
int bitmapClip::frameCount() const {
    if (vPuppet) return vPuppetObject ? vPuppetObject->vNBFrames : 0;
    return vBitmapObject ? static_cast<int>(vBitmapObject->vOrderTab.size()) : 0;
}

// The pointer leads into the node or converter, so it must not be kept beyond the clip's own
// reference to them.
const std::optional<std::map<std::string, int>>* bitmapClip::labels() const {
    if (vPuppet) return vPuppetObject ? &vPuppetObject->vLabelsDictionary : nullptr;
    return vBitmapObject ? &vBitmapObject->vLabelsDictionary : nullptr;
}

// For a puppet the working list of once-commands is read, not the full one: a once-command that
// has already run no longer holds up the playhead in loop().
bool bitmapClip::hasCommands(int k) const {
    if (k < 0) return false;
    if (vPuppet) {
        if (!vPuppetObject) return false;
        const auto& node = *vPuppetObject;
        return (k < static_cast<int>(node.vAnimsList.size()) && !node.vAnimsList[k].empty()) ||
               (k < static_cast<int>(node.vAnimsOnceListTemp.size()) && !node.vAnimsOnceListTemp[k].empty());
    }
    return vBitmapObject && k < static_cast<int>(vBitmapObject->vAnimsList.size()) &&
           !vBitmapObject->vAnimsList[k].empty();
}

// Both ends are included; -1 means that no frame has commands, or that from lies behind to.
int bitmapClip::firstCommandFrame(int from, int to) const {
    for (int k = from; k <= to; ++k)
        if (hasCommands(k)) return k;
    return -1;
}

// updateBitmapClips() empties entries of the working list as it runs them; this copies the full
// list back. Both lists belong to the node, not to the clip.
void bitmapClip::rearmOnce() {
    if (vPuppetObject) vPuppetObject->vAnimsOnceListTemp = vPuppetObject->vAnimsOnceList;
}

// vIndex counts from 0 and can hold a fraction, while the result counts from 1: 2.7 gives frame 3.
int bitmapClip::currentFrame() const { return rt::toInt(vIndex + 1); }

void bitmapClip::takeStageRate() {
    if (vFPS == -1 && stage()) vFPS = stage()->frameRate();
}

// ---------------------------------------------------------------- showing a frame

void bitmapClip::updateBitmap() {
    if (!hasFrames()) {
        stop();
        return;
    }
    int index = std::clamp(rt::toInt(vIndex), 0, frameCount() - 1);
    // An unchanged frame returns here, so its commands do not run again. vCurrentIndex is stored
    // before gotoAnims() below, which keeps a command that goes to its own frame from recursing
    // without end.
    if (index == vCurrentIndex) return;
    vCurrentIndex = index;
    const auto& conv = *vBitmapObject;
    int at = conv.vOrderTab[index];
    // A frame without a usable bitmap leaves the previous picture in place, but its commands still
    // run.
    if (vBitmap && at >= 0 && at < static_cast<int>(conv.vBDTab.size()) && conv.vBDTab[at]) {
        const bitmapObject& record = *conv.vBDTab[at];
        vBitmap->setBitmapData(record.vBD);
        vBitmap->setX(record.vX - vPivotX);
        vBitmap->setY(record.vY - vPivotY);
        vBitmap->setScaleX(record.vScaleX);
        vBitmap->setScaleY(record.vScaleY);
        vBitmap->setSmoothing(vSmoothing);
    }
    if (index < static_cast<int>(conv.vAnimsList.size()) && !conv.vAnimsList[index].empty())
        gotoAnims(conv.vAnimsList[index]);
}

void bitmapClip::showFrame() {
    if (vPuppet) updateBitmapClips();
    else updateBitmap();
}

void bitmapClip::updateBitmapClips() {
    if (!vPuppetObject || vDestroyed) return;
    int f = rt::toInt(vIndex);
    if (f == vCurrentIndex) return;
    vCurrentIndex = f;
    bitmapClip* r = root();
    if (!r) return;
    // The local reference keeps the node alive through the commands at the end, since destroy()
    // clears vPuppetObject.
    auto node = vPuppetObject;
    bool added = false;
    for (const auto& p : node->vPuppetList) {
        if (p->vID < 0 || p->vID >= static_cast<int>(r->vBitmapClipList.size())) continue;
        std::shared_ptr<bitmapClip> c = r->vBitmapClipList[p->vID];
        // These parts are only moved here: they are neither built, added nor removed, so they
        // depend on makePuppet() having built them for frame 0.
        if (p->vStayAllFrames) {
            if (c && p->hasMatrix(f)) {
                c->setMatrix(*p->vMatrixTab[f]);
                c->setAlpha(p->vAlphaTab[f]);
            }
            continue;
        }
        if (p->hasMatrix(f)) {
            // A part that is absent from frame 0 is built the first time a frame needs it and is
            // then reused from the root's table.
            if (!c) c = buildPart(p, this, r);
            c->setMatrix(*p->vMatrixTab[f]);
            c->setAlpha(p->vAlphaTab[f]);
            if (c->parent() != this) {
                addChild(c);
                c->vChangeIndex = true;
                added = true;
            }
        } else if (c && c->parent() == this) {
            // The part leaves this frame; its clip is kept for the frames where it returns.
            removeChild(c.get());
            // Leaving the display list does not clear the part's playing state, so the part and
            // its descendants are stopped explicitly.
            c->stopChildren();
        }
    }
    // Depths are set in a second pass, when all parts of the frame are present. During the first
    // pass a depth of 3 with only two children so far would be clamped to 1 and put the part in
    // the wrong place.
    if (added)
        for (const auto& p : node->vPuppetList) {
            if (p->vID < 0 || p->vID >= static_cast<int>(r->vBitmapClipList.size())) continue;
            const auto& c = r->vBitmapClipList[p->vID];
            if (!c || !c->vChangeIndex) continue;
            c->vChangeIndex = false;
            int depth = f < static_cast<int>(p->vIndexTab.size()) ? p->vIndexTab[f] : 0;
            if (c->parent() == this) setChildIndex(c.get(), std::clamp(depth, 0, numChildren() - 1));
        }
    // Commands come after the parts are placed, so that a path can reach a part that was built for
    // this very frame. Ordinary commands run before once-commands.
    if (f < static_cast<int>(node->vAnimsList.size()) && !node->vAnimsList[f].empty()) gotoAnims(node->vAnimsList[f]);
    if (f < static_cast<int>(node->vAnimsOnceListTemp.size()) && !node->vAnimsOnceListTemp[f].empty()) {
        // The text is taken out and its entry emptied before it runs, because a command may call
        // rearmOnce() and overwrite the list. Emptying it afterwards would undo that.
        std::string once = std::move(node->vAnimsOnceListTemp[f]);
        node->vAnimsOnceListTemp[f].clear();
        gotoAnims(once);
    }
}

// ---------------------------------------------------------------- puppet tree

bitmapClip* bitmapClip::root() const { return vPuppetRoot.get(); }

// Makes the clip for one node and enters it in the root's table and in the parent's names, but
// does not place it: the caller sets matrix and alpha and adds it to the display list. A bitmap
// node gets its own converter; any other node shares the root's converter and builds its own
// parts. vAutoPlay is handed down because plain clips are the ones that act on it.
std::shared_ptr<bitmapClip> bitmapClip::buildPart(const std::shared_ptr<puppetObject>& p, bitmapClip* pParent,
                                                  bitmapClip* pRoot) {
    std::shared_ptr<bitmapClip> c;
    const auto& conv = pRoot->vBitmapObject;
    if (p->vBitmap) {
        std::shared_ptr<mcToBitmapMk2> part;
        if (conv && p->vBitmapIndex >= 0 && p->vBitmapIndex < static_cast<int>(conv->vBitmapMk2Tab.size()))
            part = conv->vBitmapMk2Tab[p->vBitmapIndex];
        c = rt::make<bitmapClip>(part, vAutoPlay, false, nullptr);
    } else {
        c = rt::make<bitmapClip>(conv, vAutoPlay, false, p);
        c->makePuppet(p, c.get(), pRoot);
    }
    c->vPuppetRoot = pRoot;
    if (p->vID >= 0 && p->vID < static_cast<int>(pRoot->vBitmapClipList.size())) pRoot->vBitmapClipList[p->vID] = c;
    // Command paths are resolved through these names. If two parts of one parent share a name, the
    // later one takes the entry, while both remain reachable by vID.
    pParent->vParts[p->vName] = c;
    c->totalFrames = p->vNBFrames;
    c->setName(p->vName);
    c->vName = p->vName;
    return c;
}

// Builds the parts visible on frame 0, depth first, as buildPart() calls this again for nested
// nodes. The order of vPuppetList becomes the stacking order. Parts that appear later are left to
// updateBitmapClips().
void bitmapClip::makePuppet(const std::shared_ptr<puppetObject>& pNode, bitmapClip* pParent, bitmapClip* pRoot) {
    if (!pNode || !pParent || !pRoot) return;
    vPuppetRoot = pRoot;
    for (const auto& p : pNode->vPuppetList) {
        if (!p->hasMatrix(0)) continue;
        auto c = buildPart(p, pParent, pRoot);
        c->setMatrix(*p->vMatrixTab[0]);
        c->setAlpha(p->vAlphaTab[0]);
        pParent->addChild(c);
    }
}

// ---------------------------------------------------------------- controls

void bitmapClip::registerLoop() {
    vLoop = true;
    addEventListener(rt::Event::ENTER_FRAME, this, &bitmapClip::loop);
}

// Leaves vLoop alone on purpose: pause() drops the listener this way, and resume() registers it
// again if vLoop is still set. Callers that really stop clear vLoop themselves.
void bitmapClip::unregisterLoop() { removeEventListener(rt::Event::ENTER_FRAME, this, &bitmapClip::loop); }

void bitmapClip::gotoAndPlay(const rt::Value& pFrame, std::function<void()> pFun) {
    CallBack fn;
    // An empty pFun has to stay an empty CallBack. Once wrapped it would look set, and
    // callRangeBack() would call the empty function inside.
    if (pFun) fn = [pFun = std::move(pFun)](const std::vector<rt::Value>&) { pFun(); };
    gotoAndPlay(pFrame, std::move(fn));
}

// A text with one part is a label and loops over the whole clip. Two or more parts mean from, to,
// type and rate, where from and to are labels or frame numbers counted from 1. A finite number is
// a frame counted from 1, also looping over the whole clip. Any other value keeps the current
// frame, range and type.
void bitmapClip::gotoAndPlay(const rt::Value& pFrame, CallBack pFun, std::vector<rt::Value> pParams) {
    if (vDestroyed) return;
    // A wait left over from a random sequence would otherwise start another animation in the
    // middle of this one.
    deleteTimer();
    takeStageRate();
    vTimerDT = rt::nowMs();
    vFun = std::move(pFun);
    vFunParams = std::move(pParams);
    if (vLoop) {
        unregisterLoop();
        vLoop = false;
    }
    // A call that ends early leaves the clip stopped and forgets its callback.
    auto endEarly = [this] {
        vFun = nullptr;
        vFunParams.clear();
    };
    if (vPuppet) {
        // Asking again for the animation that is already current does not re-arm, so its
        // once-commands stay spent.
        if (!(pFrame.isString() && vCurrentAnim && *vCurrentAnim == pFrame.toString())) rearmOnce();
    } else if (!hasFrames()) {
        return endEarly();
    }
    int N = frameCount();
    if (N < 2 || !hasFrames()) return endEarly();
    double index = vIndex;
    int start = vStartIndex, end = vEndIndex;
    std::string type = vIndexType;
    if (pFrame.isString()) {
        std::vector<std::string> parts = strings::split(pFrame.toString(), ',');
        if (parts.size() == 1) {
            // A single part is not tried as a number: a text "5" is looked up as a label here,
            // whereas gotoAndStop() reads it as frame 5.
            auto at = labelIndex(labels(), parts[0]);
            if (!at) return endEarly();
            index = *at;
            start = 0;
            end = N - 1;
            type = "loop";
        } else {
            double a = rt::toNumber(parts[0]);
            if (!std::isnan(a)) {
                index = a - 1;
                start = rt::toInt(index);
            } else {
                auto at = labelIndex(labels(), parts[0]);
                if (!at) return endEarly();
                index = start = *at;
            }
            double b = rt::toNumber(parts[1]);
            if (!std::isnan(b)) {
                end = rt::toInt(b - 1);
            } else {
                auto at = labelIndex(labels(), parts[1]);
                if (!at) return endEarly();
                end = *at;
            }
            type = parts.size() < 3 ? "stop" : parts[2];
            if (parts.size() == 4) {
                double fps = rt::toNumber(parts[3]);
                if (std::isfinite(fps) && fps > 0) vFPS = fps;
            }
            // A looping range leaves out its last named frame: "3,10,loop" gives start 2 and end
            // 8, counted from 0.
            if (type == "loop") end -= 1;
        }
    } else if (pFrame.isNumber() && std::isfinite(pFrame.toNumber())) {
        index = rt::toInt(pFrame.toNumber()) - 1;
        start = 0;
        end = N - 1;
        type = "loop";
    }
    vIndex = index;
    vStartIndex = start;
    // A range that names frames past the end stops on the last frame.
    vEndIndex = std::min(end, N - 1);
    vIndexType = type;
    // A start outside the clip moves the range start along with the position: "0,5,stop" first
    // gives -1 and then plays from index 0.
    if (vIndex < 0) vIndex = vStartIndex = 0;
    if (vIndex >= N) vIndex = vStartIndex = N - 1;
    vCurrentAnim = pFrame.isString() ? std::optional<std::string>(pFrame.toString()) : std::nullopt;
    showFrame();
    // Commands of the frame just shown may have destroyed the clip, and no listener may be added
    // after that.
    if (vDestroyed) return;
    registerLoop();
}

// The old range, callback and wait are dropped before the target is looked up, so an unknown label
// still stops the clip but leaves its frame unchanged.
void bitmapClip::gotoAndStop(const rt::Value& pFrame) {
    if (vDestroyed) return;
    vFun = nullptr;
    vFunParams.clear();
    deleteTimer();
    if (vLoop) {
        vLoop = false;
        unregisterLoop();
    }
    if (vPuppet) {
        if (!(pFrame.isString() && vCurrentAnim && *vCurrentAnim == pFrame.toString())) rearmOnce();
    } else if (!hasFrames()) {
        return;
    }
    if (!hasFrames()) return;
    double index = vIndex;
    if (pFrame.isString()) {
        // A number is tried first, so "3" is index 2. Otherwise the part before the first comma is
        // the label, which lets a range text serve as a target too.
        double n = rt::toNumber(pFrame.toString());
        if (!std::isnan(n)) {
            index = n - 1;
        } else {
            auto at = labelIndex(labels(), strings::split(pFrame.toString(), ',')[0]);
            if (!at) return;
            index = *at;
        }
    } else if (pFrame.isNumber() && std::isfinite(pFrame.toNumber())) {
        index = rt::toInt(pFrame.toNumber()) - 1;
    }
    vIndex = std::clamp(index, 0.0, double(std::max(0, frameCount() - 1)));
    showFrame();
    vEndIndex = rt::toInt(vIndex);
    vIndexType = "stop";
    vCurrentAnim = pFrame.isString() ? std::optional<std::string>(pFrame.toString()) : std::nullopt;
}

// Continues from the current frame and loops over the whole clip. It shows nothing itself; the
// next frame event does. A negative pFPS keeps the present rate.
void bitmapClip::play(double pFPS) {
    if (vDestroyed) return;
    if (pFPS >= 0) vFPS = pFPS;
    vFun = nullptr;
    vFunParams.clear();
    takeStageRate();
    vTimerDT = rt::nowMs();
    deleteTimer();
    if (vLoop) unregisterLoop();
    if (vPuppet) rearmOnce();
    else if (!hasFrames()) return;
    vStartIndex = 0;
    vEndIndex = frameCount() - 1;
    vIndexType = "loop";
    registerLoop();
}

// Stops this clip only and leaves its frame as it is; parts of a puppet play on, and
// stopChildren() is the call that reaches them. A callback still waiting for the end of a range is
// dropped without being called.
void bitmapClip::stop() {
    vFun = nullptr;
    vFunParams.clear();
    deleteTimer();
    if (vLoop) {
        vLoop = false;
        unregisterLoop();
    }
}

void bitmapClip::nextFrame() {
    stop();
    if (vDestroyed) return;
    // Stepping ends at the last frame instead of wrapping round; prevFrame() ends at the first in
    // the same way.
    vIndex = std::min(vIndex + 1, double(std::max(0, frameCount() - 1)));
    if (vPuppet) rearmOnce();
    else if (!hasFrames()) return;
    showFrame();
}

void bitmapClip::prevFrame() {
    stop();
    if (vDestroyed) return;
    vIndex = std::max(vIndex - 1, 0.0);
    if (vPuppet) rearmOnce();
    else if (!hasFrames()) return;
    showFrame();
}

void bitmapClip::changePivotXY(double pX, double pY) {
    vPivotX = pX;
    vPivotY = pY;
    updateBitmap();
}

// Visits the direct parts through the root's table, so parts that are off the display list in this
// frame are reached as well. pause(), resume() and stopChildren() recurse through it. A plain clip
// without a node has nothing to visit.
void bitmapClip::forEachPartClip(const std::function<void(bitmapClip&)>& fn) {
    bitmapClip* r = root();
    if (!r || !vPuppetObject) return;
    for (const auto& p : vPuppetObject->vPuppetList)
        if (p->vID >= 0 && p->vID < static_cast<int>(r->vBitmapClipList.size()))
            if (auto c = r->vBitmapClipList[p->vID]) fn(*c);
}

void bitmapClip::pause() {
    if (vPause || vDestroyed) return;
    // The wait between random sequences is held too, otherwise it could start an animation during
    // the pause.
    if (vTimer) vTimer->stop();
    vPause = true;
    if (vLoop) unregisterLoop();
    forEachPartClip([](bitmapClip& c) { c.pause(); });
}

void bitmapClip::resume() {
    if (!vPause || vDestroyed) return;
    if (vTimer) vTimer->start();
    vPause = false;
    if (vLoop) registerLoop();
    forEachPartClip([](bitmapClip& c) { c.resume(); });
}

void bitmapClip::stopChildren() {
    stop();
    forEachPartClip([](bitmapClip& c) { c.stopChildren(); });
}

// ---------------------------------------------------------------- the frame handler

void bitmapClip::callRangeBack() {
    if (!vFun) return;
    // The callback is moved out and the member cleared before the call, because it may start a new
    // range with a callback of its own. Clearing afterwards would erase that one. Each callback
    // therefore runs at most once.
    CallBack fn = std::move(vFun);
    vFun = nullptr;
    std::vector<rt::Value> params = std::move(vFunParams);
    vFunParams.clear();
    fn(params);
}

void bitmapClip::loop(rt::Event&) {
    // Holds the clip until this method returns: the callback or a frame command may drop its last
    // owner.
    auto keep = weak_from_this().lock();
    if (!hasFrames()) {
        stop();
        return;
    }
    // A control used during a pause registers the listener again. It is removed here while vLoop
    // stays set, so resume() carries on with the new range.
    if (vPause) {
        unregisterLoop();
        return;
    }
    int N = frameCount();
    if (!vLoop || (vPuppet && N < 2)) {
        vLoop = false;
        unregisterLoop();
        return;
    }
    if (vFPS == -1) {
        takeStageRate();
    } else {
        double t = rt::nowMs();
        // The number of frames the elapsed time is worth: 80 ms at 25 frames per second is 2. The
        // step moves half the way towards it, from 1 to 1.5 and then to 1.75, which smooths uneven
        // frame times.
        double measured = (t - vTimerDT) * 0.001 * vFPS;
        vFPSCoefElastic = (measured - vFPSCoef) * 0.5;
        vFPSCoef += vFPSCoefElastic;
        vTimerDT = t;
    }
    // The first frame after the current one. At 3.2 with a step of 2.5 the clip would land on 5.7,
    // but the search covers 4 and 5, and commands on frame 4 bring it back to 4.
    int first = rt::toInt(vIndex + 1);
    vIndex += vFPSCoef;
    // A frame with commands is always shown, however far the clip would jump.
    if (int k = firstCommandFrame(first, std::min(rt::toInt(vIndex), vEndIndex)); k >= 0) vIndex = k;
    if (vIndex > vEndIndex || vIndex >= N) {
        if (vIndexType == "loop") {
            // Keeps the overshoot: in the range 2 to 8 a position of 9.5 becomes 3.5. If the step
            // was longer than the range, the next line falls back to the start. Command frames
            // between the start and the landing point are then looked for as well.
            vIndex -= (vEndIndex - vStartIndex);
            if (vIndex > vEndIndex || vIndex < vStartIndex) vIndex = vStartIndex;
            if (int k = firstCommandFrame(vStartIndex, rt::toInt(vIndex)); k >= 0) vIndex = k;
        } else {
            // Types other than "loop" end exactly on the last frame of the range, even after a
            // long step.
            vIndex = vEndIndex;
            vLoop = false;
            unregisterLoop();
        }
        // This also happens when a loop wraps, not just when a range ends. It comes before
        // showFrame(), so a callback that picks another frame decides what is shown.
        callRangeBack();
        if (vDestroyed) return;
    }
    showFrame();
}

// ---------------------------------------------------------------- random sequences

void bitmapClip::gotoAndPlayRandom(std::vector<std::string> pAnims, const rt::Value& pTimes, double pWaitMin,
                                   double pWaitMax) {
    if (vDestroyed) return;
    vFun = nullptr;
    vFunParams.clear();
    double times = pTimes.toNumber();
    // "loop", a text that is no number and a negative count all mean endless, stored as -1. A
    // count of 0 still plays one sequence, because the count is first looked at when a sequence
    // ends.
    bool endless = (pTimes.isString() && pTimes.toString() == "loop") || std::isnan(times) || times < 0;
    vNBTimes = endless ? -1 : rt::toInt(times);
    vAnimTab = std::move(pAnims);
    vWaitMin = pWaitMin;
    vWaitMax = pWaitMax;
    if (vPuppet) rearmOnce();
    launchRandomAnim();
}

void bitmapClip::launchRandomAnim(rt::Event*) {
    deleteTimer();
    if (vAnimTab.empty() || vDestroyed) return;
    size_t i = static_cast<size_t>(rt::randomUnit() * static_cast<double>(vAnimTab.size()));
    // Guards against a product that rounds up to the size of the list.
    i = std::min(i, vAnimTab.size() - 1);
    // The added type makes the range run once and then report back: "1,5" becomes "1,5,random",
    // and any type but "loop" stops at the end. Each entry therefore needs both a start and an
    // end.
    gotoAndPlay(rt::Value(vAnimTab[i] + ",random"), [this](const std::vector<rt::Value>&) { setRandomTimer(); });
}

void bitmapClip::setRandomTimer() {
    // Counts the sequence that has just ended: 3 goes to 2, 1 and 0, which gives three sequences
    // in all. -1 is never lowered and so never ends.
    if (vNBTimes >= 1) --vNBTimes;
    if (vNBTimes == 0) return;
    // In milliseconds. vWaitMax scales the random share that is added to the minimum: with 0 and 1
    // the wait lies between 0 and 999. A wait that is not finite becomes 0 below.
    double wait = vWaitMin * 1000 + std::trunc(rt::randomUnit() * vWaitMax * 1000);
    vTimer = std::make_shared<rt::Timer>(std::isfinite(wait) ? wait : 0, 1);
    vTimer->addEventListener(rt::Event::TIMER, this, &bitmapClip::onRandomTimer);
    vTimer->start();
}

void bitmapClip::deleteTimer() {
    if (!vTimer) return;
    vTimer->stop();
    // The listener is removed as well, so that a timer still referenced elsewhere cannot call this
    // clip.
    vTimer->removeEventListener(rt::Event::TIMER, rt::Owner(this));
    vTimer = nullptr;
}

// ---------------------------------------------------------------- commands

void bitmapClip::gotoAnims(const std::string& pCommands) {
    if (pCommands.empty() || vDestroyed) return;
    // A command can release the last owner of this clip while the loop is still running.
    auto keep = weak_from_this().lock();
    for (const std::string& text : strings::splitNonEmpty(pCommands, ';')) {
        FrameCommands::Command command = FrameCommands::parse(text);
        std::shared_ptr<bitmapClip> held;
        bitmapClip* target = this;
        if (!command.path.empty()) {
            // Commands with a path only reach the parts of a puppet.
            if (!vPuppetObject) return;
            for (const std::string& name : command.path) {
                held = target->part(name);
                // An unknown name gives up the rest of the text too, not just this command. held
                // keeps the part found so far alive while the command runs on it.
                if (!held) return;
                target = held.get();
            }
        }
        if (command.action == "gotoandplayrandom") {
            FrameCommands::RandomArgs r = FrameCommands::parseRandom(command.argument);
            target->gotoAndPlayRandom(r.ranges, rt::Value(r.times), r.waitMin, r.waitMax);
        } else {
            // The frame is passed as text even when the command was written with a bare number.
            rt::Value frame(FrameCommands::frameText(command.argument));
            if (command.action == "play") target->play(-1);
            else if (command.action == "gotoandstop") target->gotoAndStop(frame);
            else if (command.action == "gotoandplay") target->gotoAndPlay(frame);
            else if (command.action == "prevframe") target->prevFrame();
            else if (command.action == "nextframe") target->nextFrame();
            else target->stop();
        }
        if (vDestroyed) return;
    }
}

// ---------------------------------------------------------------- release

void bitmapClip::onRemovedFromStage(rt::Event& e) {
    // Only this clip's own removal counts, not a descendant's.
    if (e.target() == this) destroy(&e);
}

void bitmapClip::destroy(rt::Event*) {
    if (vDestroyed) return;
    // Set before anything is released, so that a removal event or a child that leads back here
    // returns at once.
    vDestroyed = true;
    auto keep = weak_from_this().lock();
    vLoop = false;
    removeEventListener(rt::Event::ENTER_FRAME, rt::Owner(this));
    removeEventListener(rt::Event::REMOVED_FROM_STAGE, rt::Owner(this));
    if (vBitmap) {
        if (vBitmap->parent() == this) removeChild(vBitmap.get());
        vBitmap->setBitmapData(nullptr);
        vBitmap = nullptr;
    }
    if (vPuppet) removeChildren();
    // Has to come before the table, the node and the root are cleared, because it finds the parts
    // through all three.
    destroyChildren();
    vBitmapClipList.clear();
    vParts.clear();
    vBitmapObject = nullptr;
    vPuppetObject = nullptr;
    vPuppetRoot = {};
    vFun = nullptr;
    vFunParams.clear();
    deleteTimer();
}

// Each part's destroy() calls this again for its own node, so the release runs down the whole
// tree. Parts that are off the display list are included, as the root's table still holds them. If
// the root is already gone, only the names are erased.
void bitmapClip::destroyChildren() {
    bitmapClip* r = root();
    if (!vPuppetObject) return;
    for (const auto& p : vPuppetObject->vPuppetList) {
        vParts.erase(p->vName);
        if (r && p->vID >= 0 && p->vID < static_cast<int>(r->vBitmapClipList.size()))
            if (auto c = r->vBitmapClipList[p->vID]) c->destroy();
    }
}

}  // namespace torvik
