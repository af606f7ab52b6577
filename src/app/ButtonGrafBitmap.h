#pragma once
// Any display object turned once into a bitmap clip, for cheap drawing (tab icons, boosters,
// figures). The widget stays empty until the conversion is done; the graphic itself is never
// shown. Leaving the stage releases the bitmaps.
#include <map>
#include <memory>
#include <string>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

namespace torvik {
class mcToBitmapMk2;
}

class ButtonGrafBitmap : public rt::Sprite {
public:
    // The graphic's first-frame scripts still waiting run before it is drawn (see settle).
    explicit ButtonGrafBitmap(std::shared_ptr<rt::DisplayObject> graphic);

    // Runs the first-frame scripts still waiting in a tree of clips (the markers of the art
    // hide themselves there), as the frame cycle does for clips on the stage: a graphic drawn
    // into a bitmap before it ever reaches the stage is then drawn as it would look there.
    static void settle(rt::DisplayObject& tree);
    ~ButtonGrafBitmap() override;

    std::unique_ptr<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>> vImages;

    virtual void onGrafDone();
    virtual void destroy(rt::Event* event = nullptr);

protected:
    ButtonGrafBitmap() = default;
    // Converts the clip and shows it when done.
    void convertClip(std::shared_ptr<rt::MovieClip> clip);

private:
    void onRemoved(rt::Event& event) { destroy(&event); }
};

// A text label symbol (with a `txtLabel` field) filled with its text, fitted to the language and
// its box, then shown as a bitmap clip like ButtonGrafBitmap.
class ButtonTextBitmap : public ButtonGrafBitmap {
public:
    ButtonTextBitmap(const std::string& symbol, const std::string& text);
};
