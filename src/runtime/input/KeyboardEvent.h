#pragma once
// A key pressed while an object has the keyboard focus: dispatched to that object, bubbling.
// The game hears Return (and the keypad's Enter) in a single-line input field this way, and
// submits what was typed there.
#include "runtime/events/Event.h"

namespace rt {

// Key codes.
struct Keyboard {
    static constexpr unsigned ENTER = 13;
};

class KeyboardEvent : public Event {
public:
    static inline const std::string KEY_DOWN = "keyDown";

    KeyboardEvent(std::string type, unsigned pKeyCode) : Event(std::move(type), true, false), keyCode(pKeyCode) {}

    unsigned keyCode;
};

}  // namespace rt
