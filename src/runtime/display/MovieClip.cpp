/*
 * Plays a frame timeline described by a shared, constant definition. showFrame makes the children
 * match a frame: for each layer it finds the span covering that frame, swaps the placed child when
 * the span changes, and applies the current key. Navigation methods set the playing flag, show the
 * frame and run its script last, so that a script finds the frame's children in place and has the
 * final word on playing or stopping. A jump made inside a script shows its frame at once, but the
 * new frame's script waits until the running one has returned.
 */
#include "runtime/display/MovieClip.h"

#include <cmath>
#include <numbers>

#include "runtime/display/Timelines.h"
#include "runtime/platform/Trace.h"

namespace rt {

namespace {

// The most frame scripts that one call of enterFrameScripts runs in a row.
constexpr int kMaxScriptChain = 64;

double lerp(double a, double b, double t) { return a + (b - a) * t; }

double lerpAngle(double a, double b, double t) {
    // Brings the difference into -pi..pi so that the turn takes the short way: from 170 to -170
    // degrees it is 20 degrees forward, not 340 back.
    double d = std::remainder(b - a, 2 * std::numbers::pi);
    return a + d * t;
}

// Interpolates two matrices through scale, skew and translation so that turns stay turns.
Matrix lerpMatrix(const Matrix& m0, const Matrix& m1, double t) {
    auto parts = [](const Matrix& m, double& sx, double& sy, double& kx, double& ky) {
        // Scales are the lengths of the transformed axes and never negative, so a mirrored axis
        // shows up in its angle instead.
        sx = std::hypot(m.a, m.b);
        sy = std::hypot(m.c, m.d);
        ky = std::atan2(m.b, m.a);
        kx = std::atan2(-m.c, m.d);
    };
    double sx0, sy0, kx0, ky0, sx1, sy1, kx1, ky1;
    parts(m0, sx0, sy0, kx0, ky0);
    parts(m1, sx1, sy1, kx1, ky1);
    double sx = lerp(sx0, sx1, t), sy = lerp(sy0, sy1, t);
    double kx = lerpAngle(kx0, kx1, t), ky = lerpAngle(ky0, ky1, t);
    // The reverse of parts. Halfway between no turn and a quarter turn this gives 45 degrees at
    // full scale, where blending a to d directly would shrink the shape to about 0.71.
    return {sx * std::cos(ky), sx * std::sin(ky),     -sy * std::sin(kx),
            sy * std::cos(kx), lerp(m0.tx, m1.tx, t), lerp(m0.ty, m1.ty, t)};
}

ColorTransform lerpColor(const ColorTransform& a, const ColorTransform& b, double t) {
    return {lerp(a.redMultiplier, b.redMultiplier, t),   lerp(a.greenMultiplier, b.greenMultiplier, t),
            lerp(a.blueMultiplier, b.blueMultiplier, t), lerp(a.alphaMultiplier, b.alphaMultiplier, t),
            lerp(a.redOffset, b.redOffset, t),           lerp(a.greenOffset, b.greenOffset, t),
            lerp(a.blueOffset, b.blueOffset, t),         lerp(a.alphaOffset, b.alphaOffset, t)};
}

}  // namespace

MovieClip::MovieClip() : MovieClip(nullptr) {}

MovieClip::MovieClip(std::shared_ptr<const SymbolDef> def) : def_(std::move(def)) {
    if (def_) {
        // At least one frame, so that frame 1 is valid even for an empty definition.
        totalFrames_ = std::max(1, def_->totalFrames);
        for (auto& [name, v] : def_->variables) setProperty(name, v);
        // Must be sized before showFrame, which indexes active_ by layer.
        active_.resize(def_->layers.size());
    }
    showFrame(1);
    joinTimelines();
}

MovieClip::~MovieClip() {
    // The link may no longer yield a host, and then there is no list to leave.
    if (Host* h = host_.get()) h->timelines().remove(this);
}

// Does nothing once joined or while there is no current host. A clip built without a host
// therefore gets another chance in play and gotoAndPlay.
void MovieClip::joinTimelines() {
    if (host_) return;
    Host* h = Host::current();
    if (!h) return;
    host_ = h->link();
    h->timelines().add(this);
}

std::string MovieClip::className() const { return def_ && !def_->className.empty() ? def_->className : "MovieClip"; }

// Finds the label with the highest frame not after the current one: with labels on 1, 10 and 20,
// frame 15 gives the one on 10. When two share a frame, the later entry wins.
std::string MovieClip::currentLabel() const {
    std::string best;
    int bestFrame = 0;
    if (!def_) return best;
    for (auto& [name, f] : def_->labels)
        if (f <= currentFrame_ && f >= bestFrame) {
            best = name;
            bestFrame = f;
        }
    return best;
}

// Only a label exactly on this frame counts. When two share it the first entry is returned, unlike
// in currentLabel.
std::string MovieClip::currentFrameLabel() const {
    if (!def_) return {};
    for (auto& [name, f] : def_->labels)
        if (f == currentFrame_) return name;
    return {};
}

std::vector<FrameLabel> MovieClip::currentLabels() const {
    std::vector<FrameLabel> out;
    if (def_)
        for (auto& [name, f] : def_->labels) out.push_back({name, f});
    return out;
}

// Returns 0 when the label is unknown; frames count from 1, so callers test for a positive result.
// The caller's name serves only the message.
int MovieClip::resolveLabel(const std::string& label, const char* caller) const {
    if (def_) {
        // A later label of the same name wins, as the platform's label table does.
        int found = 0;
        for (auto& [name, f] : def_->labels)
            if (name == label) found = f;
        if (found > 0) return found;
    }
    trace(std::string("MovieClip.") + caller + ": no frame label \"" + label + "\" in " + className());
    return 0;
}

bool MovieClip::validFrame(int frame, const char* caller) const {
    if (frame >= 1 && frame <= totalFrames_) return true;
    trace(std::string("MovieClip.") + caller + ": frame " + std::to_string(frame) + " outside 1.." +
          std::to_string(totalFrames_) + " in " + className());
    return false;
}

void MovieClip::play() {
    playing_ = true;
    joinTimelines();
}

void MovieClip::stop() { playing_ = false; }

void MovieClip::nextFrame() {
    playing_ = false;
    // On the last frame the clip stays put, but the frame's script still runs again below.
    if (currentFrame_ < totalFrames_) showFrame(currentFrame_ + 1);
    enterFrameScripts();
}

void MovieClip::prevFrame() {
    playing_ = false;
    if (currentFrame_ > 1) showFrame(currentFrame_ - 1);
    enterFrameScripts();
}

void MovieClip::gotoAndStop(int frame) {
    if (!validFrame(frame, "gotoAndStop")) return;
    // Set before the scripts run, so that a play() in the frame's script takes effect.
    playing_ = false;
    showFrame(frame);
    enterFrameScripts();
}

void MovieClip::gotoAndStop(const std::string& label) {
    int f = resolveLabel(label, "gotoAndStop");
    if (f > 0) gotoAndStop(f);
}

void MovieClip::gotoAndStop(const Value& frame) {
    // A string is looked up as a label even when it looks like a number: "5" means the label 5,
    // not frame 5.
    if (frame.isString()) return gotoAndStop(frame.toString());
    double n = frame.toNumber();
    if (!std::isfinite(n)) {
        trace("MovieClip.gotoAndStop: frame " + frame.toString() + " is not a frame");
        return;
    }
    // Fractions are cut towards zero, so 3.7 goes to frame 3.
    gotoAndStop(static_cast<int>(std::trunc(n)));
}

void MovieClip::gotoAndPlay(int frame) {
    if (!validFrame(frame, "gotoAndPlay")) return;
    // Set before the scripts run, so that a stop() in the target frame's script holds.
    playing_ = true;
    joinTimelines();
    showFrame(frame);
    enterFrameScripts();
}

void MovieClip::gotoAndPlay(const std::string& label) {
    int f = resolveLabel(label, "gotoAndPlay");
    if (f > 0) gotoAndPlay(f);
}

void MovieClip::gotoAndPlay(const Value& frame) {
    if (frame.isString()) return gotoAndPlay(frame.toString());
    double n = frame.toNumber();
    if (!std::isfinite(n)) {
        trace("MovieClip.gotoAndPlay: frame " + frame.toString() + " is not a frame");
        return;
    }
    gotoAndPlay(static_cast<int>(std::trunc(n)));
}

void MovieClip::addFrameScript(int frameIndex, std::function<void()> script) {
    if (frameIndex < 0 || frameIndex >= totalFrames_) {
        trace("MovieClip.addFrameScript: frame index " + std::to_string(frameIndex) + " outside 0.." +
              std::to_string(totalFrames_ - 1) + " in " + className());
        return;
    }
    // Callers count from 0 and the map from 1, so index 0 is stored under frame 1. An empty
    // function removes the entry, after which the definition's script for that frame applies
    // again.
    if (script) codeScripts_[frameIndex + 1] = std::move(script);
    else codeScripts_.erase(frameIndex + 1);
}

void MovieClip::advanceTimeline() {
    // A script still waiting takes this step instead of a frame change, so its frame is not left
    // before it has run.
    if (pendingScript_) {
        runPendingScripts();
        return;
    }
    // A clip with a single frame does not re-enter it, so its script is not repeated on each step.
    if (!playing_ || totalFrames_ < 2) return;
    showFrame(currentFrame_ == totalFrames_ ? 1 : currentFrame_ + 1);
    enterFrameScripts();
}

void MovieClip::runPendingScripts() {
    if (!pendingScript_ || inScript_) return;
    enterFrameScripts();
}

void MovieClip::enterFrameScripts() {
    pendingScript_ = true;
    // Reached when a running script jumps: only the flag is left for the loop below in the outer
    // call. If a script goes to frame 8 and then to 10, both are shown in turn, but only the
    // script of 10 runs, after the first has ended.
    if (inScript_) return;
    int runs = 0;
    while (pendingScript_) {
        // Two frames whose scripts jump to each other would otherwise loop forever. The 65th run
        // is refused and the clip stays on the frame it has reached.
        if (++runs > kMaxScriptChain) {
            trace("MovieClip: frame scripts of " + className() + " keep jumping; stopped after " +
                  std::to_string(kMaxScriptChain) + " in a row");
            pendingScript_ = false;
            break;
        }
        // Cleared before the script runs, so that a jump made by the script sets it again and the
        // loop goes on.
        pendingScript_ = false;
        inScript_ = true;
        runScriptOf(currentFrame_);
        inScript_ = false;
    }
}

void MovieClip::runScriptOf(int frame) {
    // A script added by code replaces the definition's script for that frame; they do not both
    // run.
    if (auto it = codeScripts_.find(frame); it != codeScripts_.end()) {
        auto fn = it->second;  // the script may replace itself
        fn();
        return;
    }
    if (!def_) return;
    auto it = def_->scripts.find(frame);
    if (it == def_->scripts.end()) return;
    // A jump does not end the list: the remaining operations still run, and before the script of
    // the target frame.
    for (const auto& op : it->second) runOp(op);
}

void MovieClip::runOp(const FrameScriptOp& op) {
    using Op = FrameScriptOp::Op;
    switch (op.op) {
        case Op::Stop:
            stop();
            break;
        case Op::Play:
            play();
            break;
        case Op::NextFrame:
            nextFrame();
            break;
        case Op::PrevFrame:
            prevFrame();
            break;
        case Op::Hide:
            setVisible(false);
            break;
        case Op::Show:
            setVisible(true);
            break;
        case Op::Alpha:
            setAlpha(op.number);
            break;
        case Op::SetVar:
            setProperty(op.var, op.value);
            break;
        case Op::StopOffStage:
            if (!stage()) stop();
            break;
        case Op::GotoAndStop:
            // An empty label means that the target is given as a number.
            if (op.label.empty()) gotoAndStop(static_cast<int>(op.number));
            else gotoAndStop(op.label);
            break;
        case Op::GotoAndPlay:
            if (op.label.empty()) gotoAndPlay(static_cast<int>(op.number));
            else gotoAndPlay(op.label);
            break;
    }
}

void MovieClip::applyKey(DisplayObject& child, const TimelinePlacement& p, int frame, int& lastKey) {
    if (p.keys.empty()) return;
    size_t k = 0;
    // Picks the last key that is not after the frame, which relies on keys in ascending frame
    // order. Before the first key, k stays 0 and that key is used.
    for (size_t i = 0; i < p.keys.size(); ++i)
        if (p.keys[i].frame <= frame) k = i;
    const TimelineKey& key = p.keys[k];
    // Visibility is set only when the key changes, so a script that hides the child is not
    // overruled on every frame.
    if (int(k) != lastKey) child.setVisible(key.visible);
    lastKey = int(k);
    // Without ownership of the transform, the timeline still controls visibility but no longer
    // moves or colors the child.
    if (!child.timelineOwnsTransform()) return;
    // The next key must lie strictly later, which keeps the division below from being by zero, and
    // the frame must not precede this key, which could happen with the fallback to key 0.
    if (key.tween && k + 1 < p.keys.size() && p.keys[k + 1].frame > key.frame && frame >= key.frame) {
        const TimelineKey& next = p.keys[k + 1];
        // With keys on frames 10 and 20, frame 15 gives 0.5. It stays below 1, as frame 20 already
        // selects the next key.
        double t = double(frame - key.frame) / double(next.frame - key.frame);
        child.applyTimelineTransform(lerpMatrix(key.matrix, next.matrix, t),
                                     lerpColor(key.colorTransform, next.colorTransform, t));
        return;
    }
    child.applyTimelineTransform(key.matrix, key.colorTransform);
}

void MovieClip::showFrame(int frame) {
    currentFrame_ = frame;
    if (!def_) return;
    bool changed = false;
    for (size_t li = 0; li < def_->layers.size(); ++li) {
        const TimelineLayer& layer = def_->layers[li];
        // -1 means that the layer is empty on this frame. If spans overlap, the first match wins.
        int span = -1;
        for (size_t si = 0; si < layer.spans.size(); ++si)
            if (layer.spans[si].from <= frame && frame <= layer.spans[si].to) {
                span = int(si);
                break;
            }
        Active& a = active_[li];
        // Within one span the same child instance is kept and only its key is updated. A child
        // that code has removed is not created again until the span changes.
        if (a.span == span) {
            if (span >= 0)
                if (auto c = a.child.lock(); c && c->parent() == this) applyKey(*c, layer.spans[span], frame, a.key);
            continue;
        }
        changed = true;
        if (auto old = a.child.lock(); old && old->parent() == this) {
            removeChild(old.get());
            // Still needs the old span index for the name, so the record is reset only afterwards.
            onChildUnplaced(layer.spans[a.span].name, old);
        }
        // The new span is stored even if no child can be created, so creation is not tried again
        // on every frame of that span.
        a = Active{span, {}};
        if (span < 0) continue;
        const TimelinePlacement& p = layer.spans[span];
        DisplayObjectPtr child = p.create ? p.create() : nullptr;
        if (!child) continue;
        if (!p.name.empty()) child->setName(p.name);
        // Name, transform and visibility are set before the child is added, so that ADDED handlers
        // see it ready.
        applyKey(*child, p, frame, a.key);
        // Above the placed children of the layers below, under everything else.
        int index = 0;
        // If the two lower layers hold indices 0 and 1 and code has added a child at 2, the new
        // child goes in at 2 and pushes that one to 3.
        for (size_t lower = 0; lower < li; ++lower)
            if (auto c = active_[lower].child.lock(); c && c->parent() == this)
                index = std::max(index, getChildIndex(c.get()) + 1);
        // Only a weak reference; the local pointer keeps the child alive until the container takes
        // it.
        a.child = child;
        addChildAt(child, std::min(index, numChildren()));
        onChildPlaced(p.name, child);
    }
    if (changed) updateMasks();
}

// Relies on def_ being set, which showFrame has checked. It runs after the layer loop because a
// mask may sit on a higher layer than the one it masks.
void MovieClip::updateMasks() {
    for (size_t li = 0; li < def_->layers.size(); ++li) {
        const TimelineLayer& layer = def_->layers[li];
        if (layer.maskedBy.empty()) continue;
        auto masked = active_[li].child.lock();
        if (!masked) continue;
        DisplayObjectPtr maskObj;
        // The last mask layer of that name decides. If it has no child on this frame, maskObj is
        // null and a mask set earlier is taken off.
        for (size_t mi = 0; mi < def_->layers.size(); ++mi)
            if (def_->layers[mi].mask && def_->layers[mi].name == layer.maskedBy) maskObj = active_[mi].child.lock();
        if (masked->mask() != maskObj) masked->setMask(maskObj);
    }
}

}  // namespace rt
