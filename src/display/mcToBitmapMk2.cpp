/*
 * Draws the frames of a vector clip into bitmaps, one frame for each call of convertBitmaps, and
 * finds the bitmap of a frame number or label afterwards. The set-up stores the settings, parses
 * the frame range and sizes the tables; startNow then enters conversionLoop, which works until its
 * time budget is used and resumes at the next ENTER_FRAME. vOrderTab maps a frame index to a
 * record in vBDTab, so equal neighbouring frames share one record. In a queue only the head
 * converts, and handOver passes the callback and the elapsed time to the next converter. In puppet
 * mode startNow scans the clip's parts instead.
 */
#include "display/mcToBitmapMk2.h"

#include <algorithm>
#include <cmath>

#include "display/FrameCommands.h"
#include "display/mcToBitmapQueue.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Stage.h"
#include "runtime/loop/WorkClock.h"
#include "runtime/platform/Trace.h"
#include "runtime/text/TextField.h"
#include "runtime/value/Numbers.h"
#include "util/Strings.h"

namespace torvik {

namespace {

// Gives frame indexes counted from 0, while the timeline's labels hold frame numbers. The result
// is none both for a clip without a timeline and for a timeline without labels.
std::optional<std::map<std::string, int>> labelsOf(const rt::DisplayObject* clip) {
    auto* mc = dynamic_cast<const rt::MovieClip*>(clip);
    if (!mc || mc->currentLabels().empty()) return std::nullopt;
    std::map<std::string, int> labels;
    // A later label of the same name wins.
    for (const auto& l : mc->currentLabels()) labels[l.name] = l.frame - 1;
    return labels;
}

// Only the text is lowered, so the word must be passed in lower case.
bool isWord(const std::string& text, const char* word) { return strings::lowerAscii(text) == word; }

// A positive, finite resolution multiplier held by a clip, or none.
std::optional<double> resolutionOf(const rt::DisplayObject& clip) {
    if (!clip.hasProperty("vResolution")) return std::nullopt;
    double r = clip.getProperty("vResolution").toNumber();
    if (!std::isfinite(r) || r <= 0) return std::nullopt;
    return r;
}

// Same size and every pixel equal, read straight from the surfaces (the converter compares
// every frame with the one before, so this runs once per converted frame).
bool samePixels(const rt::BitmapData& a, const rt::BitmapData& b) {
    if (a.disposed() || b.disposed()) return false;
    if (a.width() != b.width() || a.height() != b.height()) return false;
    // The direct comparison below masks both surfaces in the same way, so bitmaps of different
    // transparency go through compare.
    if (a.transparent() != b.transparent()) return a.compare(b) == 0;
    cairo_surface_t* sa = a.surface();
    cairo_surface_t* sb = b.surface();
    // Cairo may hold pending drawing; it must be flushed before the pixel memory is read.
    cairo_surface_flush(sa);
    cairo_surface_flush(sb);
    const unsigned char* da = cairo_image_surface_get_data(sa);
    const unsigned char* db = cairo_image_surface_get_data(sb);
    int strideA = cairo_image_surface_get_stride(sa), strideB = cairo_image_surface_get_stride(sb);
    // Opaque surfaces leave their top byte undefined.
    uint32_t mask = a.transparent() ? 0xFFFFFFFFu : 0x00FFFFFFu;
    // Rows are reached through each surface's own stride, which can be longer than the width times
    // 4.
    for (int y = 0; y < a.height(); ++y) {
        auto* ra = reinterpret_cast<const uint32_t*>(da + static_cast<size_t>(y) * strideA);
        auto* rb = reinterpret_cast<const uint32_t*>(db + static_cast<size_t>(y) * strideB);
        for (int x = 0; x < a.width(); ++x)
            if ((ra[x] & mask) != (rb[x] & mask)) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- construction and set-up

mcToBitmapMk2::mcToBitmapMk2(rt::DisplayObjectPtr pClip, rt::Value pFrames, double pResolution, bool pTransparent,
                             std::optional<rt::Rectangle> pLimitRect, double pDownscale, CallBackArg pCallBack,
                             double pMarge, bool pPuppet, std::string pQuality, bool pSmoothing, bool pWaitAFrame,
                             bool pResetFilters) {
    // Without a clip the converter stays inert: vMCVecto is null, so startConversion returns at
    // once.
    if (!pClip) return;
    vSavedResolution = pResolution;
    vDownscale = pDownscale;
    // A converter joins its queue before its set-up, so the queue's order is the order of
    // construction.
    if (auto* q = std::get_if<std::shared_ptr<mcToBitmapQueue>>(&pCallBack); q && *q) {
        vWaitAFrame = false;
        vQueue = *q;
        vQueue->addToQueue(this);
    }
    vPassInit = true;
    delayedMCToBitmapMk2(std::move(pClip), std::move(pFrames), pResolution, pTransparent, pLimitRect, pDownscale,
                         std::move(pCallBack), pMarge, pPuppet, std::move(pQuality), pSmoothing, pWaitAFrame,
                         pResetFilters);
}

// Prepares a conversion without running it. The set-up reads vDeferStart and returns before
// startNow, so frames are converted only once startConversion is called.
mcToBitmapMk2::mcToBitmapMk2(Deferred, rt::DisplayObjectPtr pClip, rt::Value pFrames, double pResolution,
                             bool pTransparent, double pDownscale, double pMarge, std::string pQuality,
                             bool pSmoothing) {
    if (!pClip) return;
    vSavedResolution = pResolution;
    vPassInit = true;
    vDeferStart = true;
    delayedMCToBitmapMk2(std::move(pClip), std::move(pFrames), pResolution, pTransparent, std::nullopt, pDownscale, {},
                         pMarge, false, std::move(pQuality), pSmoothing, false, false);
    vDeferStart = false;
}

mcToBitmapMk2::~mcToBitmapMk2() = default;

// Null when the clip is not a timeline. Callers test for that and then draw the clip as it stands,
// without moving it to a frame.
rt::MovieClip* mcToBitmapMk2::timeline() const { return dynamic_cast<rt::MovieClip*>(vMCVecto.get()); }

void mcToBitmapMk2::delayedMCToBitmapMk2(rt::DisplayObjectPtr pClip, rt::Value pFrames, double pResolution,
                                         bool pTransparent, std::optional<rt::Rectangle> pLimitRect, double pDownscale,
                                         CallBackArg pCallBack, double pMarge, bool pPuppet, std::string pQuality,
                                         bool pSmoothing, bool pWaitAFrame, bool pResetFilters) {
    if (!pClip || vDestroyed) return;
    vMCVecto = pClip;
    // A vNBFrames property on the clip takes precedence over the frames argument.
    if (pClip->hasProperty("vNBFrames")) pFrames = pClip->getProperty("vNBFrames");
    vNBFramesSaved = pFrames;
    vBitmapResolution = pResolution;
    vTransparent = pTransparent;
    vLimitRectangle = pLimitRect;
    vLimitZone = pLimitRect.has_value();
    vWaitAFrame = pWaitAFrame;

    // pCallBack holds either a function or a queue, so both members are cleared before the one
    // that applies is set.
    vConversionCallBack = nullptr;
    vQueue = nullptr;
    if (auto* fn = std::get_if<CallBack>(&pCallBack)) vConversionCallBack = std::move(*fn);
    if (auto* q = std::get_if<std::shared_ptr<mcToBitmapQueue>>(&pCallBack); q && *q) {
        vQueue = *q;
        vWaitAFrame = false;
    }
    vStageQuality = std::move(pQuality);
    vSmoothing = pSmoothing;
    vMarge = pMarge;
    vPuppet = pPuppet;
    vResetFilters = pResetFilters;

    // The downscale tolerance is given in clip units and turned into drawn pixels: a resolution of
    // 2 and a downscale of 8 give 16. The clip's own vResolution, applied further down, does not
    // enter into it.
    vDownscale = pResolution * pDownscale;
    vLabelsDictionary = labelsOf(pClip.get());
    int total = totalFramesOf(pClip.get());
    // One command text for each frame of the whole timeline, not of the range, so a frame index
    // can be used directly.
    vAnimsList.assign(total, std::string());
    vBitmapCut = false;

    // The range is held within the timeline: "5,9" on a clip of 7 frames becomes 5 to 7. A last
    // frame of 0 stands for the whole clip and is resolved when the tables are sized.
    FrameRange range = parseFrames(pFrames, vLabelsDictionary);
    vBitmapCut = range.bitmapCut;
    vFirstFrame = std::clamp(range.first, 0, total);
    vLastFrame = range.last > 0 ? std::clamp(range.last, std::max(vFirstFrame, 1), total) : 0;
    vNBFrames = vLastFrame;

    rt::MovieClip* mc = timeline();
    // A puppet asked for as a bitmap is tested on frame 1. If that frame holds only movie clips,
    // the range is dropped, and vNBFrames at 0 brings back the whole timeline.
    if (vPuppet && vBitmapCut) {
        if (mc) mc->gotoAndStop(1);
        if (!convertToBitmapTest(*pClip)) {
            vNBFrames = 0;
            vFirstFrame = 1;
            vLastFrame = 0;
        }
    }
    if (mc) mc->gotoAndStop(std::max(vFirstFrame, 1));
    vFirstScan = false;

    // The clip's own multiplier counts only outside puppet mode; otherwise the property is
    // overwritten with 1. cloneMC later reads this property on ancestors to decide how far up to
    // look for filters.
    if (auto r = resolutionOf(*pClip); r && !vPuppet) vBitmapResolution *= *r;
    else pClip->setProperty("vResolution", 1);
    vSavedResolution = vBitmapResolution;

    if (vPuppet) {
        vMCPuppetTab.clear();
        vIDScan = 0;
    }
    vVectoX = pClip->x();
    vVectoY = pClip->y();
    // Filter sizes are in pixels, so they must grow with the drawing: a blur of 4 at resolution 2
    // becomes 8. The scaled list is written back to the source clip.
    pClip->setFilters(resizeFilters(*pClip, vBitmapResolution));
    vConversion = false;

    vSizeTab.clear();
    for (int s = vMinSize; s <= vMaxSize; s *= 2) vSizeTab.push_back(s);
    vBitmapMemoryList.clear();
    vStageScale = 1;
    vBitmapResolutionX = vBitmapResolutionY = vBitmapResolution;
    // Placement and colour are read once. All frames are drawn with these saved values, whichever
    // clip vMCVecto holds by then.
    vMatrix = pClip->matrix();
    vColorTransform = pClip->colorTransform();

    // vNBFrames is the number of the last frame, not the length of the range. For frames 5 to 7
    // the tables get 7 entries and framesToConvert gives 7 - 5 + 1 = 3.
    if (vNBFrames > 0) {
        vFrameStart = std::max(vFirstFrame, 1);
    } else {
        vFrameStart = 1;
        vNBFrames = total;
    }
    vRangeStart = vFrameStart;
    vBDTab.assign(vNBFrames, nullptr);
    vOrderTab.assign(vNBFrames, 0);
    vBitmapIndex = 0;
    vSameID.clear();
    vRealBitmap.clear();
    // The queue's progress counts the frames of the range, now that they are known.
    if (vQueue) vQueue->setFrameCount(this, framesToConvert());

    // A queued or deferred converter stops here, fully prepared, until startConversion is called
    // on it.
    if (vQueue || vDeferStart) return;
    startNow();
}

// ---------------------------------------------------------------- loaded files and paths

bool mcToBitmapMk2::testLoader(const rt::DisplayObject*) { return false; }

// The callback is not called, so a caller must go by the false result and not wait for it.
bool mcToBitmapMk2::copyLoader(const std::string& pFile, CallBack) {
    rt::trace("mcToBitmapMk2.copyLoader: clips of loaded files are not converted (" + pFile + ")");
    return false;
}

// Multiplies the mean of the two scales of the clip and of its ancestors. A clip scaled 2 by 1 in
// a parent scaled 0.5 gives 1.5 * 0.5 = 0.75.
double mcToBitmapMk2::getResolutionFromScales(const rt::DisplayObject* pClip) {
    double r = 1;
    for (const rt::DisplayObject* o = pClip; o; o = o->parent()) r *= (o->scaleX() + o->scaleY()) * 0.5;
    return r;
}

// Joins the names with dots from the outside in, leaving out the first ancestor whose own parent
// is not a movie clip. It is empty when the clip's parent is not a movie clip.
std::string mcToBitmapMk2::getMCPath(const rt::DisplayObject* pClip) {
    std::vector<std::string> names;
    for (const rt::DisplayObject* o = pClip; o && dynamic_cast<const rt::MovieClip*>(o->parent()); o = o->parent())
        names.push_back(o->name());
    std::string out;
    for (auto it = names.rbegin(); it != names.rend(); ++it) out += (out.empty() ? "" : ".") + *it;
    return out;
}

// Resolves one name per call and recurses on the rest of the text. The search may move timelines:
// a clip stays on the frame where the child was found, or on its last frame when it was not.
rt::DisplayObjectPtr mcToBitmapMk2::path(const rt::DisplayObjectPtr& pRoot, const std::string& pPath,
                                         const std::string& pSeparator) {
    auto* root = dynamic_cast<rt::DisplayObjectContainer*>(pRoot.get());
    // An empty separator would cut nothing off the path, so the recursion could not shorten it.
    if (!root || pSeparator.empty()) return nullptr;
    size_t at = pPath.find(pSeparator);
    std::string first = pPath.substr(0, at);
    rt::DisplayObjectPtr child = root->getChildByName(first);
    if (auto* mc = dynamic_cast<rt::MovieClip*>(root); !child && mc) {
        // The child may appear on a later frame only.
        mc->gotoAndStop(1);
        child = mc->getChildByName(first);
        while (!child && mc->currentFrame() < mc->totalFrames()) {
            mc->gotoAndStop(mc->currentFrame() + 1);
            child = mc->getChildByName(first);
        }
    }
    // The last name may be any display object; a name with more path behind it must be a movie
    // clip.
    if (!child || at == std::string::npos) return child;
    if (!dynamic_cast<rt::MovieClip*>(child.get())) return nullptr;
    return path(child, pPath.substr(at + pSeparator.size()), pSeparator);
}

// ---------------------------------------------------------------- starting and the loop

void mcToBitmapMk2::startConversion(CallBack pCallBack, int pElapsed) {
    if (vDestroyed || !vMCVecto) return;
    vConversionCallBack = std::move(pCallBack);
    // Time already spent by the previous converter of the queue counts against this one's budget
    // for the current tick.
    if (!vPuppet) vTimerTMP = pElapsed;
    // Before the set-up has been reached, the request is only noted in vDelayedConversion.
    if (!vPassInit) {
        vDelayedConversion = true;
        return;
    }
    startNow();
}

void mcToBitmapMk2::startNow() {
    // A converter converts its frames once; a second start does nothing.
    if (vStarted || vDestroyed) return;
    vStarted = true;
    // The callback may drop the last outside owner of the converter, so a reference is held until
    // this method ends. It is null while no shared pointer owns the object, as during
    // construction.
    auto keep = weak_from_this().lock();
    if (!vPuppet) {
        conversionLoop();
        return;
    }
    // The scan must come first: the set-up emptied vMCPuppetTab and reset vIDScan, and both are
    // read right after it.
    vPuppetObject = scanPuppet(vMCVecto);
    vPuppetObject->vIDTotal = vIDScan;
    vBitmapMk2Tab.assign(vMCPuppetTab.size(), nullptr);
    bitmapPuppetConversion();
}

// Converts frames for one tick. The budget is tested before a frame, so a slow frame is finished
// even if it overruns; when the carried time alone reaches the limit, nothing is converted until
// the next tick.
void mcToBitmapMk2::conversionLoop() {
    if (vDestroyed || vConversion) return;
    auto keep = weak_from_this().lock();
    double t0 = rt::WorkClock::now();
    auto used = [&] { return rt::toInt(std::trunc(rt::WorkClock::now() - t0 + vTimerTMP)); };
    while (used() < vMaxTimerConversion) {
        // A converter of a queue converts only while it heads a queue that has not ended.
        if (vQueue && !vQueue->isHead(this)) return;
        if (convertBitmaps()) {
            handOver(used());
            return;
        }
        // convertBitmaps also returns false for a destroyed converter; without this test the loop
        // would spin until the budget ran out.
        if (vDestroyed) return;
    }
    // Carried time counts for one tick only; the next one starts with a full budget.
    vTimerTMP = 0;
    if (!vConversion && !vDestroyed) addEventListener(rt::Event::ENTER_FRAME, this, &mcToBitmapMk2::waitAFrame);
}

// Ends this converter's turn. In a queue the callback moves from converter to converter and is
// called once, by the last, after the queue has been destroyed. Without a queue it is called at
// once, or a frame later when vWaitAFrame is set.
void mcToBitmapMk2::handOver(int pElapsed) {
    vTimerTMP = 0;
    if (vQueue) {
        // The local reference keeps the queue alive through the calls below, even if vQueue is
        // cleared meanwhile.
        std::shared_ptr<mcToBitmapQueue> queue = vQueue;
        if (!queue->isHead(this)) return;
        queue->removeHead(this);
        if (auto next = queue->head()) {
            CallBack cb = std::move(vConversionCallBack);
            vConversionCallBack = nullptr;
            next->startConversion(std::move(cb), pElapsed);
            return;
        }
        queue->destroy();
        callBack();
        return;
    }
    if (!vConversionCallBack) return;
    if (vWaitAFrame) addEventListener(rt::Event::ENTER_FRAME, this, &mcToBitmapMk2::waitAFrameToFinish);
    else callBack();
}

void mcToBitmapMk2::callBack() {
    // The function is moved out before it runs, so it is called at most once and may destroy the
    // converter, which clears the member, without destroying itself.
    CallBack fn = std::move(vConversionCallBack);
    vConversionCallBack = nullptr;
    if (fn) fn();
}

void mcToBitmapMk2::waitAFrame(rt::Event&) {
    // The listener serves one tick; conversionLoop adds it again if frames remain.
    removeEventListener(rt::Event::ENTER_FRAME, this, &mcToBitmapMk2::waitAFrame);
    conversionLoop();
}

void mcToBitmapMk2::waitAFrameToFinish(rt::Event&) {
    removeEventListener(rt::Event::ENTER_FRAME, this, &mcToBitmapMk2::waitAFrameToFinish);
    if (vDestroyed) return;
    auto keep = weak_from_this().lock();
    callBack();
}

// ---------------------------------------------------------------- one frame

rt::Rectangle mcToBitmapMk2::parentBounds(const rt::DisplayObject& clip) const {
    // Without a parent, the clip's own matrix is applied by hand to get the same coordinates. An
    // empty clip then gives a rectangle of no size at its transformed position.
    if (clip.parent()) return clip.getBounds(clip.parent());
    rt::Rectangle own = clip.getBounds(&clip);
    if (own.width == 0 && own.height == 0) {
        rt::Point o = clip.matrix().transformPoint({own.x, own.y});
        return {o.x, o.y, 0, 0};
    }
    return clip.matrix().transformRect(own);
}

// Appends the command text the current frame left on the clip to that frame's entry. The property
// is then set to null so that the next frame does not collect the same text again.
void mcToBitmapMk2::readFrameCommands(rt::DisplayObject& clip, int frameIndex) {
    if (!clip.hasProperty("vAnims")) return;
    rt::Value anims = clip.getProperty("vAnims");
    if (anims.isNullish()) return;
    auto normalised = FrameCommands::normalise(anims.toString(), false);
    if (frameIndex >= 0 && frameIndex < static_cast<int>(vAnimsList.size()))
        vAnimsList[frameIndex] += normalised.commands;
    clip.setProperty("vAnims", rt::Value::null());
}

// Converts frame vFrameStart and moves on to the next. Returns true once no frame is left, false
// while frames remain or when the converter is destroyed.
bool mcToBitmapMk2::convertBitmaps() {
    if (vDestroyed) return false;
    if (vConversion || !vMCVecto) return true;
    // vMCVecto may be replaced or released before the end of this method, so the clip being drawn
    // is held here.
    rt::DisplayObjectPtr clipPtr = vMCVecto;
    rt::DisplayObject& clip = *clipPtr;

    // The frame must be reached first, because arriving on it can change the properties, bounds
    // and children read below.
    if (auto* mc = timeline()) mc->gotoAndStop(vFrameStart);
    if (clip.hasProperty("vTransparent")) vTransparent = clip.getProperty("vTransparent").toBool();
    readFrameCommands(clip, vFrameStart - 1);

    // The capture rectangle, in the coordinates of the clip's parent.
    rt::Rectangle R;
    if (vLimitZone) {
        R = *vLimitRectangle;
        R.x = std::trunc(R.x);
        R.y = std::trunc(R.y);
        R.width = std::ceil(R.width);
        R.height = std::ceil(R.height);
        vLimitRectangle = R;
    } else {
        // The extra units make up for the rounding. With no margin, x 10.4 and width 20.2 become 9
        // and 23, reaching 32, past the true edge at 30.6; x -10.4 truncates to -10 and the
        // further unit takes it to -11.
        rt::Rectangle b = parentBounds(clip);
        R.x = std::trunc(b.x - vMarge) - 1;
        R.y = std::trunc(b.y - vMarge) - 1;
        R.width = std::ceil(b.width + 2 * vMarge) + 2;
        R.height = std::ceil(b.height + 2 * vMarge) + 2;
    }
    double fx = 1, fy = 1;
    int W = fitSide(rt::toInt(std::ceil(vBitmapResolutionX * R.width)), vDownscale, fx);
    int H = fitSide(rt::toInt(std::ceil(vBitmapResolutionY * R.height)), vDownscale, fy);
    // A side changed by fitSide changes its axis's scale by the same factor, so the rectangle
    // still fills the bitmap. The two scales can therefore differ.
    double sx = vBitmapResolutionX * fx, sy = vBitmapResolutionY * fy;

    // Scales the filters of the children present on this frame, so it must run before the drawing.
    // This frame is still drawn from the current clip; a returned copy takes over from the next
    // frame.
    rt::DisplayObjectPtr copy = scanForFilters(clipPtr);

    uint32_t background = 0;
    if (!vTransparent && vLimitZone && R.width > 1 && R.height > 1) {
        // The colour one pixel inside the rectangle's corner fills the opaque bitmap.
        rt::BitmapData probe(1, 1, false, 0xFF000000u);
        probe.draw(clip, rt::Matrix(sx, 0, 0, sy, sx * (clip.x() - (R.x + 1)), sy * (clip.y() - (R.y + 1))));
        background = probe.getPixel32(0, 0);
    }
    // Without a capture rectangle the drawing is made transparent even when an opaque result is
    // wanted, because trimming has to tell clear pixels from drawn ones.
    auto A =
        std::make_shared<rt::BitmapData>(std::max(W, 1), std::max(H, 1), vLimitZone ? vTransparent : true, background);
    rt::Matrix m = vMatrix;
    // Scaling also alters the matrix's offset, so tx and ty are set afterwards. They put the
    // rectangle's corner on pixel 0: a clip at x 50 with R.x 39 and sx 2 has its registration
    // point at pixel 22.
    m.scale(sx, sy);
    m.tx = sx * (clip.x() - R.x);
    m.ty = sy * (clip.y() - R.y);
    A->drawWithQuality(clip, m, vColorTransform, rt::BlendMode::Normal, std::nullopt, vSmoothing, vStageQuality);

    // Trimming to the visible pixels (only without a capture rectangle).
    std::shared_ptr<rt::BitmapData> B;
    rt::Rectangle T;
    bool trimmed = false;
    if (!vLimitZone) {
        // Finds the smallest rectangle around the pixels that differ from fully clear.
        T = A->getColorBoundsRect(0xFFFFFFFFu, 0, false);
        if (T.width < A->width() || T.height < A->height()) {
            // An empty frame keeps one clear pixel.
            B = std::make_shared<rt::BitmapData>(std::max(rt::toInt(T.width), 1), std::max(rt::toInt(T.height), 1),
                                                 vTransparent, 0);
            B->copyPixels(*A, T, {0, 0});
            trimmed = true;
        } else if (!vTransparent) {
            // There is nothing to trim, but the drawing is transparent, so an opaque result needs
            // its own copy.
            B = std::make_shared<rt::BitmapData>(A->width(), A->height(), false, 0);
            B->copyPixels(*A, A->rect(), {0, 0});
        }
    }
    std::shared_ptr<rt::BitmapData> result = B ? B : A;
    // Trimmed pixels are turned back into parent units: with R.x 39, 6 pixels cut at sx 2 and the
    // clip at x 50, the offset is 39 + 3 - 50 = -8.
    double vx = R.x + (trimmed ? T.x / sx : 0) - clip.x();
    double vy = R.y + (trimmed ? T.y / sy : 0) - clip.y();

    // A frame reuses the bitmap before it only when it looks the same at the same place.
    bool shared = false;
    if (vBitmapIndex > 0) {
        // Only the last stored record is compared. A picture that comes back after a different one
        // gets a bitmap of its own.
        const auto& last = vBDTab[vBitmapIndex - 1];
        shared = last && last->vBD && last->vX == vx && last->vY == vy && last->vScaleX == 1 / sx &&
                 last->vScaleY == 1 / sy && samePixels(*result, *last->vBD);
    }
    if (!shared && vBitmapIndex < static_cast<int>(vBDTab.size())) {
        auto record = std::make_shared<bitmapObject>();
        record->vBD = result;
        record->vX = vx;
        record->vY = vy;
        record->vScaleX = 1 / sx;
        record->vScaleY = 1 / sy;
        vBDTab[vBitmapIndex++] = record;
        if (vTrace) {
            auto fitUp = [this](int side) {
                for (int s : vSizeTab)
                    if (s >= side) return s;
                return static_cast<int>(vMaxSize);
            };
            // Estimates memory with each side rounded up to a size of the table, at 4 bytes a
            // pixel when transparent and 3 when opaque.
            vBitmapMemoryList.push_back(double(fitUp(W)) * fitUp(H) * (vTransparent ? 4 : 3));
        }
    }
    // The full drawing is no longer needed once a trimmed or opaque copy exists, and a shared
    // frame needs neither, as it uses the stored record.
    if (result != A) A->dispose();
    if (shared) result->dispose();
    // vBitmapIndex - 1 is the last stored record, whether this frame added it or shares it. If
    // frames 1 and 2 look alike and 3 differs, the entries are 0, 0 and 1.
    if (vFrameStart - 1 < static_cast<int>(vOrderTab.size())) vOrderTab[vFrameStart - 1] = vBitmapIndex - 1;
    ++vFrameStart;

    if (copy) vMCVecto = copy;

    if (vFrameStart <= vNBFrames) return false;
    // Frames before the range show its first bitmap: indexes 0 to 3 for a range starting at frame
    // 5.
    for (int i = 0; i <= vFirstFrame - 2 && i < static_cast<int>(vOrderTab.size()); ++i) vOrderTab[i] = 0;
    vFrameStart = vNBFrames;
    if (vTrace && vQueue) {
        double sum = 0;
        for (double b : vBitmapMemoryList) sum += b;
        vQueue->vTotalMemory += rt::toInt(sum);
    }
    vMCVecto = nullptr;
    vConversion = true;
    return true;
}

// Returns the side to draw at and the factor that leads to it. A side above vMaxSize is reduced to
// it. A side slightly above one of the doubling sizes drops to that size: where 64 is one, 70 with
// a tolerance of 10 becomes 64, a factor of about 0.914, but with a tolerance of 4 it stays 70.
int mcToBitmapMk2::fitSide(int pSide, double pTolerance, double& pFactor) {
    pFactor = 1;
    if (pSide > vMaxSize) {
        pFactor = double(vMaxSize) / pSide;
        return vMaxSize;
    }
    int below = vMinSize;
    for (int s = vMinSize; s <= vMaxSize; s *= 2)
        if (s < pSide) below = s;
    if (pSide - pTolerance <= below && pSide > below) {
        pFactor = double(below) / pSide;
        return below;
    }
    return pSide;
}

// The number 5 means frames 1 to 5, while the text "5" means frame 5 alone. Text may also be a
// label, a pair such as "3,9", or either of these followed by "bitmap". A number of 0 or less, or
// another type of value, leaves the default range.
mcToBitmapMk2::FrameRange mcToBitmapMk2::parseFrames(const rt::Value& pFrames,
                                                     const std::optional<std::map<std::string, int>>& pLabels) {
    FrameRange r;
    if (pFrames.isNumber()) {
        int n = rt::toInt(pFrames.toNumber());
        if (n > 0) {
            r.first = 1;
            r.last = n;
        }
        return r;
    }
    if (!pFrames.isString()) return r;
    auto frameOf = [&](const std::string& piece) {
        // The number reading is tried first, so a label that reads as a number is not looked up.
        // Labels hold indexes, hence the added 1.
        double n = rt::toNumber(piece);
        if (!std::isnan(n)) return rt::toInt(n);
        if (pLabels)
            if (auto it = pLabels->find(piece); it != pLabels->end()) return it->second + 1;
        return 0;
    };
    std::vector<std::string> pieces = strings::split(pFrames.toString(), ',');
    int a = frameOf(pieces[0]);
    int b = a;
    if (pieces.size() == 3) {
        b = frameOf(pieces[1]);
        r.bitmapCut = isWord(pieces[2], "bitmap");
    } else if (pieces.size() == 2) {
        if (isWord(pieces[1], "bitmap")) r.bitmapCut = true;
        else b = frameOf(pieces[1]);
    }
    // An unknown label or a frame before the first reads as frame 1; a range never ends
    // before it starts.
    r.first = std::max(a, 1);
    r.last = std::max(b, r.first);
    return r;
}

int mcToBitmapMk2::framesToConvert() const { return std::max(0, vNBFrames - vRangeStart + 1); }

int mcToBitmapMk2::framesConverted() const {
    // The end of the conversion sets vFrameStart back to the last frame, so the subtraction below
    // would come out one short.
    if (vConversion) return framesToConvert();
    if (vPuppet) return 0;
    return std::clamp(vFrameStart - vRangeStart, 0, framesToConvert());
}

// ---------------------------------------------------------------- filters and copies

rt::FilterList mcToBitmapMk2::resizeFilters(const rt::DisplayObject& pObject, double pFactor) const {
    // With vResetFilters the scales of the clip's ancestors count as well; the clip's own scale
    // does not.
    if (vResetFilters && dynamic_cast<const rt::MovieClip*>(&pObject))
        for (const rt::DisplayObject* p = pObject.parent(); p; p = p->parent())
            pFactor *= (p->scaleX() + p->scaleY()) * 0.5;
    rt::FilterList out = pObject.filters();
    // Blur sizes scale with the drawing; the filters that offset their effect scale their
    // distance too; colour filters are left alone.
    auto blur = [&](auto* f) {
        if (!f) return false;
        f->blurX *= pFactor;
        f->blurY *= pFactor;
        return true;
    };
    auto offsetBlur = [&](auto* f) {
        if (!blur(f)) return false;
        f->distance *= pFactor;
        return true;
    };
    for (auto& f : out) {
        rt::BitmapFilter* raw = f.get();
        // The chain stops at the first type that matches, so a filter is scaled once.
        blur(dynamic_cast<rt::BlurFilter*>(raw)) || blur(dynamic_cast<rt::GlowFilter*>(raw)) ||
            offsetBlur(dynamic_cast<rt::BevelFilter*>(raw)) || offsetBlur(dynamic_cast<rt::DropShadowFilter*>(raw)) ||
            offsetBlur(dynamic_cast<rt::GradientBevelFilter*>(raw)) ||
            offsetBlur(dynamic_cast<rt::GradientGlowFilter*>(raw));
    }
    return out;
}

// Walks down through nested movie clips while pClip stays the topmost clip, the one that is
// copied. Returns a copy if a nested movie clip had filters and the copy could be made, otherwise
// null. Text fields get their filters scaled but do not ask for a copy, and other children are not
// entered.
rt::DisplayObjectPtr mcToBitmapMk2::scanForFilters(const rt::DisplayObjectPtr& pClip,
                                                   const rt::DisplayObjectPtr& pSub) {
    auto* container = dynamic_cast<rt::DisplayObjectContainer*>((pSub ? pSub : pClip).get());
    if (!container) return nullptr;
    rt::DisplayObjectPtr result;
    auto children = container->children();
    for (const auto& child : children) {
        if (dynamic_cast<rt::MovieClip*>(child.get())) {
            rt::DisplayObjectPtr inner = scanForFilters(pClip, child);
            if (!result) result = inner;
            if (!child->filtersRef().empty()) {
                child->setFilters(resizeFilters(*child, vBitmapResolution));
                if (!result) result = cloneMC(pClip);
            }
        } else if (dynamic_cast<rt::TextField*>(child.get()) && !child->filtersRef().empty()) {
            child->setFilters(resizeFilters(*child, vBitmapResolution));
        }
    }
    return result;
}

// Makes a new instance from the art library by class name, or else from the clip's symbol. Null
// means neither was possible, and the conversion goes on with the clip it has.
rt::DisplayObjectPtr mcToBitmapMk2::cloneMC(const rt::DisplayObjectPtr& pClip) {
    if (!pClip) return nullptr;
    rt::DisplayObjectPtr copy;
    auto* mc = dynamic_cast<rt::MovieClip*>(pClip.get());
    if (rt::ArtLibrary::has(pClip->className())) copy = rt::ArtLibrary::create(pClip->className());
    else if (mc && mc->symbol()) copy = rt::make<rt::MovieClip>(mc->symbol());
    if (!copy) return nullptr;
    // The copy has no parent, so the colours of the enclosing movie clips are folded into its own,
    // from the inside out, up to the stage or the first ancestor that is not a movie clip.
    rt::ColorTransform ct = pClip->colorTransform();
    for (const rt::DisplayObject* p = pClip->parent();
         dynamic_cast<const rt::MovieClip*>(p) && !dynamic_cast<const rt::Stage*>(p); p = p->parent())
        ct = p->colorTransform().concatenated(ct);
    copy->setColorTransform(ct);
    copy->setAlpha(1);
    // Filters of the topmost ancestor reached through clips that carry a resolution.
    const rt::DisplayObject* top = pClip.get();
    while (auto* p = dynamic_cast<const rt::MovieClip*>(top->parent())) {
        if (!p->getProperty("vResolution").toBool()) break;
        top = p;
    }
    // The clip's own filters are used when no such ancestor was found or when it has none.
    copy->setFilters(top != pClip.get() && !top->filtersRef().empty() ? top->filtersRef() : pClip->filtersRef());
    copy->setCacheAsBitmap(pClip->cacheAsBitmap());
    copy->setOpaqueBackground(pClip->opaqueBackground());
    return copy;
}

// True when the clip has something to draw besides nested movie clips: graphics of its own, or a
// child of another type. A container with no graphics and no children gives false.
bool mcToBitmapMk2::convertToBitmapTest(const rt::DisplayObject& pClip) {
    if (auto* sprite = dynamic_cast<const rt::Sprite*>(&pClip); sprite && !sprite->graphics().empty()) return true;
    auto* container = dynamic_cast<const rt::DisplayObjectContainer*>(&pClip);
    if (!container) return true;
    for (const auto& child : container->children())
        if (!dynamic_cast<const rt::MovieClip*>(child.get())) return true;
    return false;
}

// ---------------------------------------------------------------- lookup and release

std::shared_ptr<bitmapObject> mcToBitmapMk2::getBitmapObject(const rt::Value& pFrame) const {
    if (vDestroyed) return nullptr;
    // A puppet has no frame bitmaps of its own; callers get a record whose vBD is null and must
    // test for that.
    if (vPuppet) return std::make_shared<bitmapObject>();
    if (vBitmapIndex == 0 || vBDTab.empty() || vOrderTab.empty()) return nullptr;
    int index = 0;
    if (pFrame.isString()) {
        // Only the text before the first comma is looked up, and an unknown label falls back to
        // the first frame.
        std::string label = strings::split(pFrame.toString(), ',')[0];
        if (vLabelsDictionary)
            if (auto it = vLabelsDictionary->find(label); it != vLabelsDictionary->end()) index = it->second;
    } else if (pFrame.isNumber() && std::isfinite(pFrame.toNumber())) {
        index = rt::toInt(pFrame.toNumber()) - 1;
    } else {
        return nullptr;
    }
    // Numbers outside the table give the nearest frame, so 0 reads as frame 1. While the
    // conversion is still running, a frame not yet reached has entry 0 and gives the first bitmap.
    index = std::clamp(index, 0, static_cast<int>(vOrderTab.size()) - 1);
    int at = vOrderTab[index];
    if (at < 0 || at >= static_cast<int>(vBDTab.size())) return nullptr;
    return vBDTab[at];
}

// Frees the pixels, so a clip still holding one of the records is left with a disposed bitmap. The
// flag is set first: a repeated or nested call returns at once, and a part listed several times
// does its release only once.
void mcToBitmapMk2::destroyAll() {
    if (vDestroyed) return;
    vDestroyed = true;
    // Removes this converter's ENTER_FRAME listeners, whether it was waiting to convert or to call
    // back.
    removeEventListener(rt::Event::ENTER_FRAME, rt::Owner(this));
    for (auto& record : vBDTab) {
        if (record && record->vBD) record->vBD->dispose();
        record = nullptr;
    }
    vBDTab.clear();
    vOrderTab.clear();
    vMCPuppetTab.clear();
    vPuppetObject = nullptr;
    // Parts shared by several indexes are one object: each is released once.
    auto parts = std::move(vBitmapMk2Tab);
    // The table is emptied before the parts are destroyed, so nothing reached from their release
    // finds them in it.
    vBitmapMk2Tab.clear();
    for (auto& part : parts)
        if (part && part.get() != this) part->destroyAll();
    vMCVecto = nullptr;
    vLabelsDictionary.reset();
    vQueue = nullptr;
    vConversionCallBack = nullptr;
}

}  // namespace torvik
