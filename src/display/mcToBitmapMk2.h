#pragma once
// The clip rasteriser: turns a vector timeline clip into a cache of bitmaps, one per
// distinct frame, so that the game draws bitmaps instead of vectors. A converter steps its
// clip through a frame range, draws each frame at a resolution, trims it to its visible
// pixels, keeps it with its offset from the clip's registration point and its display
// scale, and lets a frame reuse the bitmap of the frame before when both look the same at
// the same place. It works within a time budget per display frame (read from the
// runtime's work clock), so long conversions spread over several frames, then calls its
// callback or hands on to the next converter of its queue.
//
// Puppet mode converts a clip as a tree of parts instead (see puppetObject and the
// scanPuppet / bitmapPuppetConversion members): every clip with drawn content of its own
// gets a converter of its own, and the tree records per frame where each part stands.
//
// Frame numbers given as numbers count from 1, as on the art's timeline; labels resolve
// to frame indexes counted from 0. A frame argument is an int (frames 1 to N; 0 or less
// for all) or a text: "3", "2,5", "labelA,labelB", "4,bitmap", "1,10,bitmap".
//
// The converter derives from Sprite only to receive frame events; it is never shown.
// It owns its bitmaps and its part converters; destroyAll releases them, stops a running
// conversion and leaves the converter inert (every later call does nothing). Converting
// clips of loaded files is not supported: this runtime loads no external movies.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "display/bitmapObject.h"
#include "display/puppetObject.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/geom/ColorTransform.h"
#include "runtime/geom/Matrix.h"
#include "runtime/geom/Rectangle.h"
#include "runtime/value/Value.h"

namespace torvik {

class mcToBitmapQueue;

// The frames of a clip the converter reads: a movie clip's own, 1 for any other object.
inline int totalFramesOf(const rt::DisplayObject* clip) {
    auto* mc = dynamic_cast<const rt::MovieClip*>(clip);
    return mc ? mc->totalFrames() : 1;
}

class mcToBitmapMk2 : public rt::Sprite {
public:
    using CallBack = std::function<void()>;
    // The callback argument: nothing, a completion function, or the queue to join.
    using CallBackArg = std::variant<std::monostate, CallBack, std::shared_ptr<mcToBitmapQueue>>;

    static constexpr int vMaxSize = 2048;
    static constexpr int vMinSize = 4;
    static constexpr int vMaxTimerConversion = 1000;
    // Diagnostic mode: memory estimates of the stored bitmaps, summed on the queue.
    static inline bool vTrace = false;

    explicit mcToBitmapMk2(rt::DisplayObjectPtr pClip = nullptr, rt::Value pFrames = 0, double pResolution = 1,
                           bool pTransparent = false, std::optional<rt::Rectangle> pLimitRect = std::nullopt,
                           double pDownscale = 8, CallBackArg pCallBack = {}, double pMarge = 0, bool pPuppet = false,
                           std::string pQuality = "best", bool pSmoothing = true, bool pWaitAFrame = true,
                           bool pResetFilters = false);
    ~mcToBitmapMk2() override;
    std::string className() const override { return "mcToBitmapMk2"; }

    // --- what users read (after completion)
    std::vector<double> vBitmapMemoryList;
    std::vector<std::shared_ptr<bitmapObject>> vBDTab;
    std::vector<int> vOrderTab;
    double vBitmapResolutionX = rt::NaN;
    double vBitmapResolutionY = rt::NaN;
    bool vConversion = false;
    std::optional<std::map<std::string, int>> vLabelsDictionary;
    std::vector<std::string> vAnimsList;
    rt::Matrix vMatrix;
    rt::ColorTransform vColorTransform;
    int vFrameStart = 0;
    int vIndex = 0, vStartIndex = 0, vEndIndex = 0;
    std::string vIndexType;
    std::optional<rt::Rectangle> vLimitRectangle;
    std::vector<int> vSizeTab;
    double vStageScale = rt::NaN;
    rt::DisplayObjectPtr vMCVecto;
    int vNBFrames = 0;
    rt::Value vNBFramesSaved;
    bool vBitmapCut = false;
    int vFirstFrame = 0, vLastFrame = 0;
    bool vFirstScan = false;
    double vBitmapResolution = rt::NaN;
    bool vTransparent = false;
    bool vLimitZone = false;
    double vDownscale = rt::NaN;
    int vBitmapIndex = 0;
    std::shared_ptr<mcToBitmapQueue> vQueue;
    CallBack vConversionCallBack;
    double vVectoX = rt::NaN, vVectoY = rt::NaN;
    bool vSmoothing = true;
    double vMarge = rt::NaN;
    std::string vStageQuality;
    bool vPuppet = false;
    std::vector<rt::DisplayObjectPtr> vMCPuppetTab;
    std::shared_ptr<puppetObject> vPuppetObject;
    std::vector<std::shared_ptr<mcToBitmapMk2>> vBitmapMk2Tab;
    std::vector<int> vSameID;
    std::vector<bool> vRealBitmap;
    int vIDScan = 0;
    bool vWaitAFrame = false;
    bool vResetFilters = false;
    bool vPassInit = false;
    double vSavedResolution = rt::NaN;
    int vTimerTMP = 0;
    bool vDelayedConversion = false;

    // --- operations
    void delayedMCToBitmapMk2(rt::DisplayObjectPtr pClip, rt::Value pFrames, double pResolution, bool pTransparent,
                              std::optional<rt::Rectangle> pLimitRect, double pDownscale, CallBackArg pCallBack,
                              double pMarge, bool pPuppet, std::string pQuality, bool pSmoothing, bool pWaitAFrame,
                              bool pResetFilters);
    // Whether the clip comes from a loaded file: never in this runtime.
    static bool testLoader(const rt::DisplayObject* pClip);
    // The private copy of a loaded file is refused (it would reload the bytes with code
    // import allowed): traced, and false.
    bool copyLoader(const std::string& pFile, CallBack pCallBack);
    // Product over the clip and its parents of (scaleX + scaleY) / 2.
    static double getResolutionFromScales(const rt::DisplayObject* pClip);
    // The clip found by a path of instance names below root (stepping root's timeline
    // from frame 1 while a name is missing), or null.
    static rt::DisplayObjectPtr path(const rt::DisplayObjectPtr& pRoot, const std::string& pPath,
                                     const std::string& pSeparator = ".");
    // Starts a converter that waits for its queue (the queue calls it).
    void startConversion(CallBack pCallBack = nullptr, int pElapsed = 0);
    void bitmapPuppetConversion();
    static bool compareBitmapMk2(const mcToBitmapMk2& a, const mcToBitmapMk2& b);
    std::shared_ptr<puppetObject> scanPuppet(const rt::DisplayObjectPtr& pClip);
    // True when the clip has drawn content of its own (own graphics, or a child that is
    // not a timeline clip).
    static bool convertToBitmapTest(const rt::DisplayObject& pClip);
    // A fresh instance of the clip's class carrying its look (colour transform of its
    // clip ancestors, filters, cache flags); null when the class cannot be made again.
    static rt::DisplayObjectPtr cloneMC(const rt::DisplayObjectPtr& pClip);
    static std::string getMCPath(const rt::DisplayObject* pClip);
    // The object's filters with distances and blur sizes multiplied by the factor (and,
    // with vResetFilters, by the scales of its parents).
    rt::FilterList resizeFilters(const rt::DisplayObject& pObject, double pFactor) const;
    // Rescales the filters of every descendant; returns a fresh copy of the clip when some
    // child clip carried filters (the next frame is drawn from the copy), else null.
    rt::DisplayObjectPtr scanForFilters(const rt::DisplayObjectPtr& pClip, const rt::DisplayObjectPtr& pSub = nullptr);
    void conversionLoop();
    void waitAFrame(rt::Event& e);
    void waitAFrameToFinish(rt::Event& e);
    // Converts the frame vFrameStart; true when all frames are done.
    bool convertBitmaps();
    // The stored bitmap of a frame: a number counts from 1, a text is a label (before its
    // first ","); clamped to the frames. Null without bitmaps, after destroyAll, and for
    // other values; an empty record in puppet mode.
    std::shared_ptr<bitmapObject> getBitmapObject(const rt::Value& pFrame) const;
    // Releases everything and stops; a second call does nothing.
    void destroyAll();

    // --- helpers with tables of their own (tested directly)
    struct FrameRange {
        int first = 0;  // first frame number (0 until resolved)
        int last = 0;   // last frame number; 0 means all frames
        bool bitmapCut = false;
    };
    // The range a frames argument asks for. Unknown labels and a start at 0 read as frame 1.
    static FrameRange parseFrames(const rt::Value& pFrames, const std::optional<std::map<std::string, int>>& pLabels);
    // Fits one bitmap side: above 2048 it becomes 2048; a side that exceeds a power of two
    // (4 to 2048) by at most pTolerance pixels shrinks onto it. Returns the new side and
    // sets the factor applied.
    static int fitSide(int pSide, double pTolerance, double& pFactor);

    bool destroyed() const { return vDestroyed; }
    // For the queue: frames this converter converts, and how many are done.
    int framesToConvert() const;
    int framesConverted() const;

private:
    struct Deferred {};
    // A part converter: set up now, started by its owner once it is stored.
    mcToBitmapMk2(Deferred, rt::DisplayObjectPtr pClip, rt::Value pFrames, double pResolution, bool pTransparent,
                  double pDownscale, double pMarge, std::string pQuality, bool pSmoothing);

    rt::MovieClip* timeline() const;
    void startNow();
    // The end of a whole conversion (plain or puppet): the queue's next converter, or the
    // callback (at once or on the next frame event).
    void handOver(int pElapsed);
    void callBack();
    rt::Rectangle parentBounds(const rt::DisplayObject& clip) const;
    void readFrameCommands(rt::DisplayObject& clip, int frameIndex);

    bool vDestroyed = false;
    bool vStarted = false;
    bool vDeferStart = false;
    // The first frame number this converter converts (for the queue's progress).
    int vRangeStart = 1;
};

}  // namespace torvik
