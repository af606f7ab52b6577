#pragma once
// A mouse event: stage position, position in the target's space and the button state.
#include "runtime/events/Event.h"

namespace rt {

class MouseEvent : public Event {
public:
    static inline const std::string MOUSE_DOWN = "mouseDown";
    static inline const std::string MOUSE_MOVE = "mouseMove";
    static inline const std::string MOUSE_UP = "mouseUp";
    static inline const std::string CLICK = "click";

    MouseEvent(std::string type, double pStageX, double pStageY, double pLocalX, double pLocalY, bool pButtonDown)
        : Event(std::move(type), true, false),
          stageX(pStageX),
          stageY(pStageY),
          localX(pLocalX),
          localY(pLocalY),
          buttonDown(pButtonDown) {}

    double stageX, stageY, localX, localY;
    bool buttonDown;
};

}  // namespace rt
