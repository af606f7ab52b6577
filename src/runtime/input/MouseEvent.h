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

    MouseEvent(std::string type, double stageX, double stageY, double localX, double localY, bool buttonDown)
        : Event(std::move(type), true, false),
          stageX(stageX),
          stageY(stageY),
          localX(localX),
          localY(localY),
          buttonDown(buttonDown) {}

    double stageX, stageY, localX, localY;
    bool buttonDown;
};

}  // namespace rt
