#pragma once
// The screen shown while the game connects to the backend: the textured background, the
// spinning earth, the game's logo, the credits and an invitation saying that the game is
// connecting. The shell puts it on the popup layer and takes it away when the next screen
// starts; progress texts sent to it are not shown.
#include <string>

#include "app/MenuXXX.h"
#include "app/ScreenLinks.h"

class Loading : public MenuXXX, public LoadingLink {
public:
    Loading() = default;

    void init() override;
    void addInfo(const std::string& text) override;
};
