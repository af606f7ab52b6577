#pragma once
// One squad piece as a form: its category background, name and figure, with either its
// three attributes as bars and values (an idle piece) or the status of its running job with a
// counting countdown (training, recovery, recruitment). It reports a tap to its owner.
#include <functional>
#include <memory>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

class Online_Char;
class Countdown;

class PersoForm : public rt::Sprite {
public:
    using Callback = std::function<void(PersoForm&)>;

    PersoForm(std::shared_ptr<Online_Char> piece, Callback callback = nullptr, bool bitmapHead = false, int team = 0);

    bool vFinishing = false;
    bool vBitmapHead = false;
    int vTeam = 0;
    std::shared_ptr<Online_Char> vChar;
    Callback vCallback;
    std::shared_ptr<rt::MovieClip> vForm;
    std::shared_ptr<Countdown> vCountdown;

    // Rebuilds the whole form from the piece's current state.
    void refresh();
    void setMore(bool show = true);
    void onAction(rt::Event& event);
    void onCountDownDone();
    static int attributeToFrame(int value) { return value + 1; }

    // The character figure of a piece's head and skin, scaled for the menus; null when the
    // figure art is missing.
    static std::shared_ptr<rt::DisplayObject> makeFigure(const std::string& charId, const std::string& shirt = "");

private:
    rt::ListenerId vTapListener = 0;
};
