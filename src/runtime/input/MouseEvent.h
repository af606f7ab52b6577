#pragma once
// A mouse event: stage position, position in the target's space, the button state and, for
// the wheel, how far it turned.
#include "runtime/events/Event.h"

namespace rt {

class MouseEvent : public Event {
public:
    static inline const std::string MOUSE_DOWN = "mouseDown";
    static inline const std::string MOUSE_MOVE = "mouseMove";
    static inline const std::string MOUSE_UP = "mouseUp";
    static inline const std::string CLICK = "click";
    static inline const std::string MOUSE_WHEEL = "mouseWheel";

    MouseEvent(std::string type, double pStageX, double pStageY, double pLocalX, double pLocalY, bool pButtonDown,
               int pDelta = 0)
        : Event(std::move(type), true, false),
          stageX(pStageX),
          stageY(pStageY),
          localX(pLocalX),
          localY(pLocalY),
          buttonDown(pButtonDown),
          delta(pDelta) {}

    double stageX, stageY, localX, localY;
    bool buttonDown;
    // Wheel events: the lines to scroll, positive when the wheel turns away from the player
    // (the content moves down, showing what lies above); 3 for one notch of a usual wheel.
    int delta;
};

}  // namespace rt
