#pragma once
// The held-over-needed bar of a card price: how many cards of the kind are held against how
// many the price asks, as a filling bar, or the complete look once the cards cover it.
#include <memory>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

class CostBar : public rt::Sprite {
public:
    CostBar(int held, int price, double x = 0, double y = 0);

    std::shared_ptr<rt::MovieClip> vGraf;

    // The frame of the bar for a part held: round(10 × held / price), at most 10.
    static int barFrame(int held, int price);
};
