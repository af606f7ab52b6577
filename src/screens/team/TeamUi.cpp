/*
 * Shared helpers that look up and create art, fit and place display objects, and work out job
 * times and list sizes for the team screens. They keep no state of their own: the server, the
 * screen delta and the resolution are read afresh from Global or screenkit on every call.
 */
#include "screens/team/TeamUi.h"

#include "app/ButtonGrafBitmap.h"
#include "app/Global.h"
#include "app/Input.h"
#include "app/Lang.h"
#include "app/Main.h"
#include "app/MenuXXX.h"
#include "app/SlidePanel.h"
#include "app/SoundList.h"
#include "display/Toolz.h"
#include "online/Online.h"
#include "online/Online_Char.h"
#include "online/Online_User.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"

namespace teamui {

// Each round cuts one name off the path and steps into that child. For "mcAttribute1.mcBar" the
// first dot is at 12, so "mcAttribute1" is looked up, then the search resumes at 13 for "mcBar". A
// null start, a missing child or a middle node that is no container gives null.
rt::DisplayObjectPtr find(const rt::DisplayObject* from, const std::string& path) {
    rt::DisplayObjectPtr current;
    const rt::DisplayObject* node = from;
    size_t start = 0;
    while (node) {
        size_t dot = path.find('.', start);
        std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        auto container = dynamic_cast<const rt::DisplayObjectContainer*>(node);
        if (!container) return nullptr;
        current = container->getChildByName(name);
        if (!current || dot == std::string::npos) return current;
        node = current.get();
        start = dot + 1;
    }
    return nullptr;
}

std::shared_ptr<rt::MovieClip> art(const std::string& className) {
    auto clip = rt::ArtLibrary::createAs<rt::MovieClip>(className);
    // Callers such as UpgradeChar::showMenu use the result without a null check, so this must
    // return a clip even when the symbol is missing.
    if (!clip) {
        Global::myTrace("teamui.art missing symbol " + className);
        clip = rt::make<rt::MovieClip>();
    }
    return clip;
}

std::shared_ptr<rt::DisplayObject> bitmapOf(std::shared_ptr<rt::DisplayObject> graphic) {
    return rt::make<ButtonGrafBitmap>(std::move(graphic));
}

void placeOnTitle(rt::DisplayObject& card, const rt::DisplayObject& title) {
    constexpr double SCALE = 0.7;
    constexpr double MARGIN = 4;  // kept free above and below the card inside the band
    double scale = SCALE;
    // The scale is reset first because height() includes the current scale; without this a second
    // call would measure an already shrunk card.
    card.setScaleX(1);
    card.setScaleY(1);
    double height = card.height();
    double room = title.height() - 2 * MARGIN;
    // With a card 100 high and a title 60 high, room is 52; 70 would not fit, so the scale becomes
    // 0.52. A title of 8 or less leaves no room and keeps 0.7.
    if (height * SCALE > room && height > 0 && room > 0) scale = room / height;
    card.setScaleX(scale);
    card.setScaleY(scale);
    card.setX(title.x() - 200);
    card.setY(title.y());
}

void centreOnLine(const std::shared_ptr<rt::TextField>& field) {
    // The shift is relative and uses the present text, so call it once, after the text is set: a
    // field at 100 with text 24 high moves to 88, and a second call would move it to 76.
    if (field) field->setY(field->y() - 0.5 * field->textHeight());
}

rt::ListenerId onTap(rt::DisplayObject& target, rt::Owner owner, std::function<void(rt::Event&)> fn) {
    return target.addEventListener(input::tapType(), std::move(owner), std::move(fn));
}

double jobTimeLeft(const Online_Char& piece) {
    Online* s = screenkit::server();
    if (!s) return 0;
    double left =
        s->getTimeLeft(screenkit::numberAt(piece.vJob, "Started"), screenkit::numberAt(piece.vJob, "Duration"));
    // A job without usable numbers can give NaN or infinity, which becomes 0. Otherwise the
    // fraction is dropped: 12.9 gives 12.
    return std::isfinite(left) ? std::trunc(left) : 0;
}

double extraHeight() {
    double dy = Global::vScreenDelta ? Global::vScreenDelta->y : 0;
    // The delta is in screen pixels and is divided by the resolution to get design units: a delta
    // of 60 at resolution 1.5 gives 80.
    return 2 * dy / Global::vResolution;
}

std::shared_ptr<SlidePanel> listPanel(rt::DisplayObjectContainer& layer, std::shared_ptr<rt::DisplayObject> content,
                                      double height, double y) {
    auto panel = rt::make<SlidePanel>(std::move(content), rt::Point(640, height + extraHeight()));
    panel->setName("mcList");
    panel->setX(0);
    panel->setY(y);
    layer.addChild(panel);
    panel->forceX(Global::vSize.x * 0.5);
    return panel;
}

}  // namespace teamui
