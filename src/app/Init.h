#pragma once
// The first step of the start-up chain: rasterises the art many components share (the card
// faces, the particle images, the three reward icons and the world map) into Global::vImages,
// reads the player's options from the store, then calls the next step once.
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"
#include "runtime/events/Lifetime.h"

class Init : public rt::Lifetime {
public:
    // The shared images in the order they are made: name, art class (a card face label for
    // "card_..." names) and margin in pixels.
    struct Image {
        std::string name;
        std::string source;
        double margin;
    };
    static const std::vector<Image>& images();

    explicit Init(std::function<void()> callback);

    std::function<void()> vCallback;

    void initGraf();
    // A card face (CardGraf without its foreground) at the label, alone in a new clip.
    static std::shared_ptr<rt::MovieClip> getCardLabel(const std::string& label);
    void onGrafDone();
    void initOptions();
};
