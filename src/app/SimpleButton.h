#pragma once
// A labelled button (art GrafSimpleButton) that calls its callback on a press, with its
// arguments when some were given.
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/value/Value.h"

class SimpleButton : public rt::Sprite {
public:
    using Callback = std::function<void(const rt::Value* args)>;

    // A new button at (x, y), added to parent.
    static std::shared_ptr<SimpleButton> create(rt::DisplayObjectContainer& parent, const std::string& title, double x,
                                                double y, Callback callback, rt::Value args = rt::Value(),
                                                bool alternate = false, double scale = 1);
    SimpleButton(const std::string& title, double x, double y, Callback callback, rt::Value args = rt::Value(),
                 bool alternate = false, double scale = 1);

    std::shared_ptr<rt::MovieClip> vButton;
    Callback vCallback;
    rt::Value vArgs;

    // Calls the callback without arguments when none (null or undefined) were given.
    virtual void onClick(rt::MouseEvent& event);
};
