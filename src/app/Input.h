#pragma once
// The events a press, a move, a release and a tap arrive as: touch points on a device, the
// mouse when the runtime reports a development player (Capabilities::isDebugger), as the
// desktop does.
#include <string>

#include "runtime/input/MouseEvent.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/platform/Capabilities.h"

namespace input {

inline const std::string& pressType() {
    return rt::Capabilities::isDebugger() ? rt::MouseEvent::MOUSE_DOWN : rt::TouchEvent::TOUCH_BEGIN;
}
inline const std::string& moveType() {
    return rt::Capabilities::isDebugger() ? rt::MouseEvent::MOUSE_MOVE : rt::TouchEvent::TOUCH_MOVE;
}
inline const std::string& releaseType() {
    return rt::Capabilities::isDebugger() ? rt::MouseEvent::MOUSE_UP : rt::TouchEvent::TOUCH_END;
}
inline const std::string& tapType() {
    return rt::Capabilities::isDebugger() ? rt::MouseEvent::CLICK : rt::TouchEvent::TOUCH_TAP;
}

}  // namespace input
