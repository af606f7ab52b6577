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

    TouchEvent(std::string type, int pTouchPointID, bool pIsPrimaryTouchPoint, double pStageX, double pStageY,
               double pLocalX, double pLocalY)
        : Event(std::move(type), true, false),
          touchPointID(pTouchPointID),
          isPrimaryTouchPoint(pIsPrimaryTouchPoint),
          stageX(pStageX),
          stageY(pStageY),
          localX(pLocalX),
          localY(pLocalY) {}

    int touchPointID;
    bool isPrimaryTouchPoint;
    double stageX, stageY, localX, localY;
};

}  // namespace rt
