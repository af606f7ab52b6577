#pragma once
// A touch event: one finger (touchPointID) with its stage position and its position in the
// target's space. The first finger down while no other is down is the primary point.
#include "runtime/events/Event.h"

namespace rt {

class TouchEvent : public Event {
public:
    static inline const std::string TOUCH_BEGIN = "touchBegin";
    static inline const std::string TOUCH_MOVE = "touchMove";
    static inline const std::string TOUCH_END = "touchEnd";
    static inline const std::string TOUCH_TAP = "touchTap";

    TouchEvent(std::string type, int touchPointID, bool isPrimaryTouchPoint, double stageX, double stageY,
               double localX, double localY)
        : Event(std::move(type), true, false),
          touchPointID(touchPointID),
          isPrimaryTouchPoint(isPrimaryTouchPoint),
          stageX(stageX),
          stageY(stageY),
          localX(localX),
          localY(localY) {}

    int touchPointID;
    bool isPrimaryTouchPoint;
    double stageX, stageY, localX, localY;
};

}  // namespace rt
