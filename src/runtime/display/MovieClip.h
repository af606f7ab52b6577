#pragma once
// A sprite with a timeline, built from a SymbolDef (or a one-frame clip without one).
//
// A playing clip advances one frame per frame cycle (in the Timelines phase) and wraps
// from its last frame to the first; clips play whether or not they are on the display
// list. A frame's script runs when the playhead enters the frame: by playing into it, or by
// any go-to (nextFrame, prevFrame, gotoAndStop, gotoAndPlay), the current frame included.
// A new clip runs its first frame's script in the next Timelines phase, unless code moves
// it first. Scripts that jump run one after another, never nested (at most 64 in a row).
//
// addFrameScript(index, fn) sets the script of a frame (index 0 is frame 1), replacing the
// symbol's own script of that frame; an empty function removes it.
//
// A clip joins the timelines of the host current when it is made (made while no host
// exists, of the host current when it is next played) and stays with that host.
//
// An unknown label or a frame outside 1..totalFrames is traced and changes nothing.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Sprite.h"
#include "runtime/display/SymbolDef.h"
#include "runtime/host/Host.h"

namespace rt {

struct FrameLabel {
    std::string name;
    int frame;
};

class MovieClip : public Sprite {
public:
    MovieClip();
    explicit MovieClip(std::shared_ptr<const SymbolDef> def);
    ~MovieClip() override;

    std::string className() const override;
    const std::shared_ptr<const SymbolDef>& symbol() const { return def_; }

    int currentFrame() const { return currentFrame_; }
    int totalFrames() const { return totalFrames_; }
    // The label of the current frame or of the nearest labelled frame before it ("" when none).
    std::string currentLabel() const;
    // The label of exactly the current frame ("" when none).
    std::string currentFrameLabel() const;
    std::vector<FrameLabel> currentLabels() const;
    bool isPlaying() const { return playing_; }

    void play();
    void stop();
    void nextFrame();
    void prevFrame();
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndStop(const Value& frame);
    void gotoAndStop(const char* label) { gotoAndStop(std::string(label)); }
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void gotoAndPlay(const Value& frame);
    void gotoAndPlay(const char* label) { gotoAndPlay(std::string(label)); }

    void addFrameScript(int frameIndex, std::function<void()> script);

    // Called by the frame cycle: runs a pending first-frame script, else advances one frame.
    void advanceTimeline();
    bool hasPendingScript() const { return pendingScript_; }
    void runPendingScripts();

protected:
    // Hooks for symbol classes: a placed child entered or left the timeline.
    virtual void onChildPlaced(const std::string& /*name*/, const DisplayObjectPtr& /*child*/) {}
    virtual void onChildUnplaced(const std::string& /*name*/, const DisplayObjectPtr& /*child*/) {}

private:
    struct Active {
        int span = -1;
        std::weak_ptr<DisplayObject> child;
        int key = -1;  // the keyframe whose visibility the child last took
    };
    int resolveLabel(const std::string& label, const char* caller) const;
    bool validFrame(int frame, const char* caller) const;
    // Moves the playhead and updates the placed children; runs no script.
    void showFrame(int frame);
    // The playhead entered its frame: run that frame's script (now, or after the running one).
    void enterFrameScripts();
    void runScriptOf(int frame);
    void runOp(const FrameScriptOp& op);
    // Visibility is taken at each keyframe the playhead reaches, so that code may hide a
    // child between keyframes (a glow switched off stays off while its parent plays).
    void applyKey(DisplayObject& child, const TimelinePlacement& p, int frame, int& lastKey);
    void updateMasks();
    // Joins the current host's timelines unless the clip is on a host's already.
    void joinTimelines();

    std::shared_ptr<const SymbolDef> def_;
    int totalFrames_ = 1;
    int currentFrame_ = 1;
    bool playing_ = true;
    bool pendingScript_ = true;
    bool inScript_ = false;
    std::map<int, std::function<void()>> codeScripts_;  // by frame
    std::vector<Active> active_;                        // by layer
    HostLink host_;                                     // whose timelines advance the clip
};

}  // namespace rt
