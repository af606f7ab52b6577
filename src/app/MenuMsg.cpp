/*
 * Shows the preset text in an OK box whose closing runs the callback.
 */
#include "app/MenuMsg.h"

#include "app/MsgBox.h"

void MenuMsg::init() {
    auto callback = vCallback;
    MsgBox::create(this, vMessage, [callback](bool, const MsgBox::ArgsPtr&) {
        if (callback) callback();
    });
}
