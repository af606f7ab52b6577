#pragma once

namespace rt {

// The points of the frame cycle where other parts of the runtime plug in. The whole
// cycle, in order: clock advance; Network (sockets polled, then posted completions
// such as file loads run); Input; due timers and delayed calls; tweens; ENTER_FRAME;
// Timelines (playing clips advance and run their frame scripts); Render.
enum class FramePhase { Network, Input, Timelines, Render };

}  // namespace rt
