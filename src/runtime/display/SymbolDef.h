#pragma once
// The definition of a timeline symbol, from which MovieClip builds its instances. Plain
// data: the art library fills it from its files, tests and code build it directly.
//
// Frames count from 1. A symbol has `totalFrames` frames, frame labels, layers (the first
// is the bottom one), frame scripts from a closed vocabulary, and timeline variables.
//
// Each layer holds placements: one child over a span of frames [from, to], made by the
// placement's `create` function when the playhead enters the span and kept (the same
// object, with its own state) for as long as the playhead stays inside it. The child gets
// the placement's name as its instance name. Keyframes give its transform, colour
// transform and visibility from their frame on; a keyframe with `tween` set moves the child
// smoothly towards the next keyframe of the span. Once code sets a transform property of a
// placed child, the timeline stops moving that child.
//
// A layer marked `mask` masks the placement of the layer that names it in `maskedBy`.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/geom/ColorTransform.h"
#include "runtime/geom/Matrix.h"
#include "runtime/value/Value.h"

namespace rt {

class DisplayObject;

struct TimelineKey {
    int frame = 1;                  // absolute frame of the symbol, inside the span
    Matrix matrix;                  // the child's transform in the clip
    ColorTransform colorTransform;  // alpha and tint
    bool visible = true;
    bool tween = false;  // interpolate towards the next keyframe of the span
};

struct TimelinePlacement {
    int from = 1, to = 1;  // the span, both included
    std::string name;      // instance name; may be empty
    // Builds the child; a placement whose function is empty or returns null shows nothing.
    std::function<std::shared_ptr<DisplayObject>()> create;
    std::vector<TimelineKey> keys;  // frames ascending; without keys the child keeps its own transform
};

struct TimelineLayer {
    std::string name;
    bool mask = false;
    std::string maskedBy;                  // the name of a mask layer of the same symbol
    std::vector<TimelinePlacement> spans;  // in frame order, not overlapping
};

// One operation of a frame script.
struct FrameScriptOp {
    enum class Op {
        Stop,          // halt the playhead
        Play,          // start playing
        NextFrame,     // go to the next frame and halt (never wraps)
        PrevFrame,     // go to the previous frame and halt
        Hide,          // visible = false
        Show,          // visible = true
        Alpha,         // alpha = number
        SetVar,        // timeline variable `var` = value
        StopOffStage,  // halt when the clip is not on the stage
        GotoAndStop,   // to `label`, or to frame `number` when the label is empty
        GotoAndPlay,
    };
    Op op = Op::Stop;
    double number = 0;
    std::string label;
    std::string var;
    Value value;

    FrameScriptOp() = default;
    explicit FrameScriptOp(Op o, double n = 0, std::string l = {}) : op(o), number(n), label(std::move(l)) {}
    static FrameScriptOp setVar(std::string name, Value v) {
        FrameScriptOp s(Op::SetVar);
        s.var = std::move(name);
        s.value = std::move(v);
        return s;
    }
};

struct SymbolDef {
    std::string className;  // the symbol's class name (what className() reports)
    int totalFrames = 1;
    std::vector<std::pair<std::string, int>> labels;    // name, frame; in frame order
    std::vector<TimelineLayer> layers;                  // bottom layer first
    std::map<int, std::vector<FrameScriptOp>> scripts;  // by frame
    std::map<std::string, Value> variables;             // initial values, as dynamic properties
};

}  // namespace rt
