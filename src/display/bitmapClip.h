#pragma once
// A bitmap clip takes the place of a vector timeline clip on screen: it shows, frame by
// frame, the bitmaps a converter (mcToBitmapMk2) made of the clip, with the controls of a
// timeline (play, stop, go to a frame number, a label or a range, next and previous frame).
//
// - It advances at the animation's own frame rate whatever rate the display achieves, with
//   a smoothed number of frames per display tick, and never skips a frame that carries
//   commands (see FrameCommands): it stops its advance there and runs them.
// - gotoAndPlay over a range calls a callback once, when the range has been played.
// - gotoAndPlayRandom plays random ranges with random waits between them.
// - Puppet mode: when the converter made a part tree, the clip builds one child clip per
//   part and moves, fades, shows, hides and re-stacks them frame by frame; the children are
//   reachable by part name (part()).
// - With auto-clean (the default) it destroys itself when it leaves the stage.
//
// Frame numbers count from 1, frame indexes from 0. A frame argument that is a number is a
// frame number; a text is a label ("walk"), a range ("start,end" with an optional end type
// "loop", "stop" or "random" and an optional frame rate), or for gotoAndStop a number in
// text form. The frame bitmaps belong to the converter; destroying the clip does not free
// them, destroying the converter makes the clip show nothing more.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display/WeakRef.h"
#include "display/mcToBitmapMk2.h"
#include "display/puppetObject.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Sprite.h"
#include "runtime/loop/Timer.h"
#include "runtime/value/Value.h"

namespace torvik {

class bitmapClip : public rt::Sprite {
public:
    // A range's callback, called with the params given to gotoAndPlay.
    using CallBack = std::function<void(const std::vector<rt::Value>&)>;

    explicit bitmapClip(std::shared_ptr<mcToBitmapMk2> pConverter = nullptr, std::string pAutoPlay = "stop",
                        bool pAutoClean = true, std::shared_ptr<puppetObject> pPuppet = nullptr);
    ~bitmapClip() override;
    std::string className() const override { return "bitmapClip"; }

    std::shared_ptr<rt::Bitmap> vBitmap;
    double vIndex = 0;
    int vStartIndex = 0;
    int vEndIndex = 0;
    std::string vIndexType;
    std::string vAutoPlay;
    bool vLoop = false;
    double vPivotX = 0, vPivotY = 0;
    bool vAutoClean = true;
    bool vSmoothing = true;
    CallBack vFun;
    std::vector<rt::Value> vFunParams;
    bool vPause = false;
    bool vReady = false;
    std::shared_ptr<mcToBitmapMk2> vBitmapObject;
    bool vPuppet = false;
    std::shared_ptr<puppetObject> vPuppetObject;
    WeakRef<bitmapClip> vPuppetRoot;
    int totalFrames = 0;
    std::vector<std::shared_ptr<bitmapClip>> vBitmapClipList;
    int vNBTimes = 0;
    std::vector<std::string> vAnimTab;
    double vWaitMin = rt::NaN, vWaitMax = rt::NaN;
    std::shared_ptr<rt::Timer> vTimer;
    bool vChangeIndex = false;
    std::optional<std::string> vCurrentAnim;  // none when the last go-to was given a number
    int vCurrentIndex = -1;
    double vTimerDT = 0;
    double vFPS = -1;
    double vFPSCoefElastic = 0;
    double vFPSCoef = 1;
    bool vTrace = false;
    std::string vName;

    // The puppet child clip of a part, by the part's name (null when none).
    std::shared_ptr<bitmapClip> part(const std::string& pName) const;
    const std::map<std::string, std::shared_ptr<bitmapClip>>& parts() const { return vParts; }

    void setFPS(double pFPS = 25) { vFPS = pFPS; }
    void changePivotXY(double pX = 0, double pY = 0);
    void pause();
    void resume();
    void makePuppet(const std::shared_ptr<puppetObject>& pNode, bitmapClip* pParent, bitmapClip* pRoot);
    void checkBitmapObject(rt::Event* e = nullptr);
    void checkPuppetObject(rt::Event* e = nullptr);
    void gotoAndStop(const rt::Value& pFrame);
    // Runs a stored command text on this clip.
    void gotoAnims(const std::string& pCommands);
    void gotoAndPlay(const rt::Value& pFrame, CallBack pFun = nullptr, std::vector<rt::Value> pParams = {});
    void gotoAndPlay(const rt::Value& pFrame, std::function<void()> pFun);
    void prevFrame();
    void nextFrame();
    void stop();
    // Plays the whole clip in a loop from the current frame; an fps of 0 or more becomes the
    // clip's frame rate.
    void play(double pFPS = -1);
    int currentFrame() const;
    // Random ranges ("a,b"), times "loop" (endless) or a count, waits in seconds between
    // pWaitMin and pWaitMin + pWaitMax.
    void gotoAndPlayRandom(std::vector<std::string> pAnims, const rt::Value& pTimes = "loop", double pWaitMin = 0,
                           double pWaitMax = 1);
    void launchRandomAnim(rt::Event* e = nullptr);
    void setRandomTimer();
    void deleteTimer();
    void loop(rt::Event& e);
    void updateBitmap();
    void updateBitmapClips();
    void stopChildren();
    void destroy(rt::Event* e = nullptr);
    void destroyChildren();

    // Frame count: the converter's frames, or the node's in puppet mode.
    int frameCount() const;
    bool destroyed() const { return vDestroyed; }

private:
    bool hasFrames() const;
    void showFrame();
    const std::optional<std::map<std::string, int>>* labels() const;
    bool hasCommands(int frameIndex) const;
    // First frame index from..to (both included) that carries commands, or -1.
    int firstCommandFrame(int from, int to) const;
    void rearmOnce();
    void registerLoop();
    void unregisterLoop();
    void callRangeBack();
    void onRemovedFromStage(rt::Event& e);
    void onCheckBitmap(rt::Event& e) { checkBitmapObject(&e); }
    void onCheckPuppet(rt::Event& e) { checkPuppetObject(&e); }
    void onRandomTimer(rt::Event& e) { launchRandomAnim(&e); }
    void takeStageRate();
    std::shared_ptr<bitmapClip> buildPart(const std::shared_ptr<puppetObject>& p, bitmapClip* pParent,
                                          bitmapClip* pRoot);
    bitmapClip* root() const;
    // Calls fn on every built child clip of this clip's parts.
    void forEachPartClip(const std::function<void(bitmapClip&)>& fn);

    std::map<std::string, std::shared_ptr<bitmapClip>> vParts;
    bool vDestroyed = false;
};

}  // namespace torvik
