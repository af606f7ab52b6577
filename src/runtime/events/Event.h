#pragma once
// An event travelling through dispatchers. Subclasses carry extra data (mouse
// position, error text, ...); listeners receive `Event&` and cast when they need it.
#include <string>

namespace rt {

class EventDispatcher;

enum class EventPhase { NONE = 0, CAPTURING_PHASE = 1, AT_TARGET = 2, BUBBLING_PHASE = 3 };

class Event {
public:
    // Event types of the runtime.
    static inline const std::string ENTER_FRAME = "enterFrame";
    static inline const std::string ADDED = "added";
    static inline const std::string REMOVED = "removed";
    static inline const std::string ADDED_TO_STAGE = "addedToStage";
    static inline const std::string REMOVED_FROM_STAGE = "removedFromStage";
    static inline const std::string ACTIVATE = "activate";
    static inline const std::string DEACTIVATE = "deactivate";
    static inline const std::string RESIZE = "resize";
    static inline const std::string CHANGE = "change";
    static inline const std::string COMPLETE = "complete";
    static inline const std::string OPEN = "open";
    static inline const std::string CLOSE = "close";
    static inline const std::string IO_ERROR = "ioError";
    static inline const std::string SECURITY_ERROR = "securityError";
    static inline const std::string SOUND_COMPLETE = "soundComplete";
    static inline const std::string TIMER = "timer";
    static inline const std::string TIMER_COMPLETE = "timerComplete";

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false)
        : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}
    virtual ~Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    bool cancelable() const { return cancelable_; }
    // Valid during dispatch only: the object the event was dispatched to and the one
    // whose listeners are running now.
    EventDispatcher* target() const { return target_; }
    EventDispatcher* currentTarget() const { return currentTarget_; }
    EventPhase eventPhase() const { return phase_; }

    // Ends the dispatch after the listeners of the current object have run.
    void stopPropagation() { stopped_ = true; }
    // Ends the dispatch at once: no further listener runs, not even on this object.
    void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
    void preventDefault() {
        if (cancelable_) prevented_ = true;
    }
    bool isDefaultPrevented() const { return prevented_; }
    bool propagationStopped() const { return stopped_; }
    bool immediatePropagationStopped() const { return stoppedNow_; }

private:
    friend class EventDispatcher;
    friend class BroadcastRegistry;
    void beginDispatch(EventDispatcher* target) {
        target_ = target;
        currentTarget_ = nullptr;
        phase_ = EventPhase::NONE;
        stopped_ = stoppedNow_ = prevented_ = false;
    }

    std::string type_;
    bool bubbles_;
    bool cancelable_;
    EventDispatcher* target_ = nullptr;
    EventDispatcher* currentTarget_ = nullptr;
    EventPhase phase_ = EventPhase::NONE;
    bool stopped_ = false;
    bool stoppedNow_ = false;
    bool prevented_ = false;
};

// An event reporting a failure, with a readable text.
class ErrorEvent : public Event {
public:
    ErrorEvent(std::string type, std::string pText, int pErrorID = 0)
        : Event(std::move(type)), text(std::move(pText)), errorID(pErrorID) {}
    std::string text;
    int errorID;
};

}  // namespace rt
