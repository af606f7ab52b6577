#pragma once
// What the shell asks of the running match controller (Global::vGame), which lives in a layer
// above it: the match layer binds Global::vGameLink to see its controller through this.
class MatchLink {
public:
    virtual ~MatchLink() = default;
    // The application went to the background or came back: the time bank's charge.
    virtual void onTimebankDeactivate() = 0;
    virtual void onTimebankReactivate() = 0;
    // True while the controller has its touch controls (the aiming drag can tick).
    virtual bool hasTouchControls() const = 0;
};
