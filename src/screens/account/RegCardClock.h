#pragma once
// The hub's plain clock of the free card, used while no countdown widget of the team screens
// is bound (AccountLinks::vCountdown): the time left, counted down once a second, and at zero
// a finish button whose press asks for the card.
#include <functional>
#include <memory>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

class RegCardClock : public rt::Sprite {
public:
    RegCardClock(double seconds, std::function<void()> onFinish);

    int vSeconds = 0;
    std::shared_ptr<rt::MovieClip> vGraf;
    std::shared_ptr<rt::DisplayObject> vFinishButton;

    // "h:mm:ss", or "mm:ss" below an hour.
    static std::string format(int seconds);

private:
    void tick();
    void refresh();
    std::function<void()> vOnFinish;
};
