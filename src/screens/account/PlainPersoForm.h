#pragma once
// The profile's plain form of one piece, used while no piece form of the team screens is
// bound (AccountLinks::vPersoForm): the form art on its category background with the name,
// the character figure and the three attributes as bars and values.
#include <memory>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

class Online_Char;

class PlainPersoForm : public rt::Sprite {
public:
    explicit PlainPersoForm(std::shared_ptr<Online_Char> piece);

    std::shared_ptr<Online_Char> vChar;
    std::shared_ptr<rt::MovieClip> vForm;
};
