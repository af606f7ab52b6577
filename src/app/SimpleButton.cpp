/*
 * Builds a labelled button from library art and turns a mouse press on that art into a call of the
 * stored callback. The create function also attaches the button to its parent, whose child list
 * then keeps it alive.
 */
#include "app/SimpleButton.h"

#include "runtime/artlib/ArtLibrary.h"
#include "runtime/text/TextField.h"

std::shared_ptr<SimpleButton> SimpleButton::create(rt::DisplayObjectContainer& parent, const std::string& title,
                                                   double x, double y, Callback callback, rt::Value args,
                                                   bool alternate, double scale) {
    auto button = rt::make<SimpleButton>(title, x, y, std::move(callback), std::move(args), alternate, scale);
    parent.addChild(button);
    return button;
}

SimpleButton::SimpleButton(const std::string& title, double x, double y, Callback callback, rt::Value args,
                           bool alternate, double scale)
    : vCallback(std::move(callback)), vArgs(std::move(args)) {
    vButton = rt::ArtLibrary::createAs<rt::MovieClip>("GrafSimpleButton");
    // Without the art an empty clip stands in, so the child, scale and listener calls below still
    // have an object to work on.
    if (!vButton) vButton = rt::make<rt::MovieClip>();
    if (alternate) vButton->gotoAndStop(2);
    if (auto field = vButton->getChild<rt::TextField>("txtTitle")) field->setText(title);
    addChild(vButton);
    setX(x);
    setY(y);
    vButton->setScaleX(scale);
    vButton->setScaleY(scale);
    vButton->addEventListener(rt::MouseEvent::MOUSE_DOWN, this, &SimpleButton::onClick);
}

void SimpleButton::onClick(rt::MouseEvent&) {
    if (!vCallback) return;
    // The callback may rebuild the menu this button is part of: the button, its callback and
    // its arguments stay until the callback has returned.
    auto keep = shared();
    Callback callback = vCallback;
    // The callback gets a pointer to the button's own arguments, not a copy, so it must copy
    // whatever it needs after it returns.
    if (vArgs.isNullish()) callback(nullptr);
    else callback(&vArgs);
}
