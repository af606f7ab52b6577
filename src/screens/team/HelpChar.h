#pragma once
// The help page of the team screens: the three attributes, the hit points and the training
// with its cards. It opens as a popup (Main.launchPopup) and lets every tap through to the
// popup backdrop, which closes it.
#include "app/MenuXXX.h"

class HelpChar : public MenuXXX {
public:
    HelpChar();

    std::shared_ptr<rt::MovieClip> vGraf;

    // A fade-out and removal (nothing connects it: the backdrop closes the popup).
    void onClick(rt::Event& event);
    void doRemove();
};
