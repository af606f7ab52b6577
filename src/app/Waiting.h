#pragma once
// The modal waiting overlay: an invisible surface around its origin that swallows every press,
// with the waiting clip above it. It stays until its parent removes it.
#include <memory>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

class Waiting : public rt::Sprite {
public:
    explicit Waiting(double x = 0, double y = 0);

    std::shared_ptr<rt::MovieClip> vGraf;

    virtual void onDown(rt::Event& event);
    virtual void nextRotate() {}
};
