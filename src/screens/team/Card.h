#pragma once
// One card picture by type and code, as every screen draws it: a training, booster,
// recruitment or shirt card from the card images rasterised at start-up (the code "?" is the
// back of a card not yet revealed), or a gold pack ("G5", "G10") drawn with its amount.
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

class Card : public rt::Sprite {
public:
    Card(std::string type, std::string code, int n = 0, bool bitmap = true);

    std::shared_ptr<rt::MovieClip> vGraf;

    // Dims the card (a card not held, or locked); nothing takes the dimming away again.
    void setShadow();

    // The name of the shared image of a card code ("card_back" for "?").
    static std::string imageName(const std::string& code);
};
