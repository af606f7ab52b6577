/*
 * Takes a screen from its arrival on the stage to its removal. The constructor waits for
 * ADDED_TO_STAGE, which leads through onStageAdded and initXXX to a queue of art conversions; init
 * runs when that queue ends. Input and frames start only with a call to initMenu or
 * startTouchEvents, which the lifecycle itself does not make. Mouse and touch listeners then meet
 * in dispatchTouch, which feeds the hooks. Removal releases the images and takes the listeners off
 * the root.
 */
#include "app/MenuXXX.h"

#include "app/Global.h"
#include "app/Input.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/Raster.h"
#include "app/Waiting.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/platform/Capabilities.h"
#include "runtime/value/Numbers.h"

MenuXXX::MenuXXX() { addEventListener(rt::Event::ADDED_TO_STAGE, this, &MenuXXX::onAddedEvent); }

// The listeners on the root belong to the screen: once it is gone they are never called.
MenuXXX::~MenuXXX() = default;

void MenuXXX::onAddedEvent(rt::Event& event) { onStageAdded(&event); }
void MenuXXX::onRemovedEvent(rt::Event& event) { onStageRemovedXXX(&event); }
void MenuXXX::onRemovedDestroy(rt::Event& event) { destroy(&event); }
void MenuXXX::onFrameEvent(rt::Event& event) { onFrame(event); }

// An override that does not call this one keeps receiving frames; this one unsubscribes on its
// first call.
void MenuXXX::onFrame(rt::Event&) {
    if (auto root = Global::vRoot) root->removeEventListener(rt::Event::ENTER_FRAME, this, &MenuXXX::onFrameEvent);
}

void MenuXXX::onStageAdded(rt::Event*) {
    // Dropping the listener makes this a one-time start: a screen put back on the stage later does
    // not build again through it.
    removeEventListener(rt::Event::ADDED_TO_STAGE, this, &MenuXXX::onAddedEvent);
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &MenuXXX::onRemovedEvent);
    initXXX();
}

void MenuXXX::initXXX() {
    vQueue = raster::newQueue();
    // The map must exist before rasterizeImages runs, since addImage ignores clips without it.
    vImages = std::make_unique<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>>();
    rasterizeImages(*vQueue);
    // The queue may finish late. The weak pointer covers a destroyed screen, and the vImages check
    // covers one that is still owned but has left the stage, so init runs for neither.
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    raster::start(*vQueue, [weak] {
        auto self = std::dynamic_pointer_cast<MenuXXX>(weak.lock());
        if (self && self->vImages) self->init();
    });
}

void MenuXXX::addImage(const std::string& name, std::shared_ptr<rt::MovieClip> clip, torvik::mcToBitmapQueue& queue,
                       double margin) {
    if (!vImages || !clip) return;
    (*vImages)[name] = raster::convert(std::move(clip), queue, margin);
}

void MenuXXX::onStageRemovedXXX(rt::Event*) {
    if (vImages) {
        for (auto& [name, converter] : *vImages)
            if (converter) raster::release(converter);
        // Null tells the callback in initXXX that the screen has left, and makes a second call
        // skip the release. The hook below therefore runs with the images already gone.
        vImages = nullptr;
    }
    onStageRemoved();
}

// The scale goes on the graphic and the position on the wrapper, so the wrapper's own scale stays
// untouched. A null graphic still yields a wrapper with its listener, but with nothing drawn.
std::shared_ptr<rt::MovieClip> MenuXXX::addButton(rt::DisplayObjectContainer& parent,
                                                  std::shared_ptr<rt::DisplayObject> graphic, rt::Point position,
                                                  ButtonCallback callback, double scale, rt::Value args) {
    auto wrapper = rt::make<rt::MovieClip>();
    if (graphic) {
        graphic->setScaleY(scale);
        graphic->setScaleX(scale);
        wrapper->addChild(graphic);
    }
    wrapper->setX(position.x);
    wrapper->setY(position.y);
    if (!args.isNull()) wrapper->setProperty("vArgs", std::move(args));
    parent.addChild(wrapper);
    wrapper->addEventListener(input::pressType(), this, std::move(callback));
    return wrapper;
}

void MenuXXX::initMenu() {
    layerMenu = rt::make<rt::Sprite>();
    // Half of the size puts the origin in the middle: 960 by 640 would give 480, 320.
    layerMenu->setX(Global::vSize.x * 0.5);
    layerMenu->setY(Global::vSize.y * 0.5);
    addChild(layerMenu);
    startTouchEvents();
}

void MenuXXX::startTouchEvents() {
    auto root = Global::vRoot;
    if (!root) return;
    // Only one family is registered, so a press reported both as mouse and as touch reaches the
    // hooks once. vCaptureEvents has to be set before this point and stay unchanged until destroy,
    // which removes the listeners with the flag's value at that time.
    if (rt::Capabilities::isDebugger()) {
        root->addEventListener(rt::MouseEvent::MOUSE_DOWN, this, &MenuXXX::onMouseDown, vCaptureEvents);
        root->addEventListener(rt::MouseEvent::MOUSE_MOVE, this, &MenuXXX::onMouseMove, vCaptureEvents);
        root->addEventListener(rt::MouseEvent::MOUSE_UP, this, &MenuXXX::onMouseUp, vCaptureEvents);
    } else {
        root->addEventListener(rt::TouchEvent::TOUCH_BEGIN, this, &MenuXXX::onTouchDown, vCaptureEvents);
        root->addEventListener(rt::TouchEvent::TOUCH_MOVE, this, &MenuXXX::onTouchMove, vCaptureEvents);
        root->addEventListener(rt::TouchEvent::TOUCH_END, this, &MenuXXX::onTouchUp, vCaptureEvents);
    }
    root->addEventListener(rt::Event::ENTER_FRAME, this, &MenuXXX::onFrameEvent);
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &MenuXXX::onRemovedDestroy);
}

void MenuXXX::destroy(rt::Event*) {
    auto root = Global::vRoot;
    if (!root) return;
    // Both families are removed without asking again which one was registered.
    for (bool capture : {vCaptureEvents}) {
        root->removeEventListener(rt::MouseEvent::MOUSE_DOWN, this, &MenuXXX::onMouseDown, capture);
        root->removeEventListener(rt::MouseEvent::MOUSE_MOVE, this, &MenuXXX::onMouseMove, capture);
        root->removeEventListener(rt::MouseEvent::MOUSE_UP, this, &MenuXXX::onMouseUp, capture);
        root->removeEventListener(rt::TouchEvent::TOUCH_BEGIN, this, &MenuXXX::onTouchDown, capture);
        root->removeEventListener(rt::TouchEvent::TOUCH_MOVE, this, &MenuXXX::onTouchMove, capture);
        root->removeEventListener(rt::TouchEvent::TOUCH_END, this, &MenuXXX::onTouchUp, capture);
    }
    root->removeEventListener(rt::Event::ENTER_FRAME, this, &MenuXXX::onFrameEvent);
}

// In capture mode the event ends here, so later listeners do not see it. The MyTouch is a local
// without a zone: a hook that needs it after returning has to copy it. Calling through the member
// pointer still picks the derived class's override.
void MenuXXX::dispatchTouch(rt::Event& event, double stageX, double stageY, int id, void (MenuXXX::*hook)(MyTouch&)) {
    if (vCaptureEvents) event.stopImmediatePropagation();
    rt::Point p = Global::getCoord(stageX, stageY, true);
    MyTouch touch(p.x, p.y, id, nullptr);
    (this->*hook)(touch);
}

void MenuXXX::onTouchDown(rt::TouchEvent& e) {
    dispatchTouch(e, e.stageX, e.stageY, e.touchPointID, &MenuXXX::onMDown);
}
// Mouse events share the fixed id 1, so a hook can match a move or a release to its press as it
// does with touches.
void MenuXXX::onMouseDown(rt::MouseEvent& e) { dispatchTouch(e, e.stageX, e.stageY, 1, &MenuXXX::onMDown); }
void MenuXXX::onTouchMove(rt::TouchEvent& e) {
    dispatchTouch(e, e.stageX, e.stageY, e.touchPointID, &MenuXXX::onMMove);
}
void MenuXXX::onMouseMove(rt::MouseEvent& e) { dispatchTouch(e, e.stageX, e.stageY, 1, &MenuXXX::onMMove); }
void MenuXXX::onTouchUp(rt::TouchEvent& e) { dispatchTouch(e, e.stageX, e.stageY, e.touchPointID, &MenuXXX::onMUp); }
void MenuXXX::onMouseUp(rt::MouseEvent& e) { dispatchTouch(e, e.stageX, e.stageY, 1, &MenuXXX::onMUp); }

void MenuXXX::goBackSplash(rt::Event*) {
    if (Global::vRoot) Global::vRoot->launchMenu("Home", 0.01);
}

// Index 0 places the spacer behind the children already there. The width comes back as an integer,
// or 0 when the art is missing.
int MenuXXX::addMarge(rt::DisplayObjectContainer& parent, double x, double y) {
    auto spacer = rt::ArtLibrary::create("MargeGraf");
    if (!spacer) return 0;
    spacer->setX(x);
    spacer->setY(y);
    spacer->setAlpha(0);
    // Only room: a press on it is for what lies below.
    spacer->setMouseEnabled(false);
    // Disabling the spacer alone would leave its children able to take presses.
    if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(spacer.get())) c->setMouseChildren(false);
    parent.addChildAt(spacer, 0);
    return rt::toInt(spacer->width());
}

void MenuXXX::showNotEnoughCards(int missing, std::function<void()> callback) {
    // One card has a text of its own; for other counts the number replaces the # sign, so 3
    // missing cards put "3" there.
    std::string text = missing == 1
                           ? Global::getText("txtNotEnoughCard1")
                           : Global::fillText(Global::getText("txtNotEnoughCardN"), {{"#", std::to_string(missing)}});
    text += "<BR>" + Global::getText("txtAskGoShop");
    // Kept in the member until the answer; a second prompt replaces the callback of the first.
    vNotEnoughCardsCallback = std::move(callback);
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    MsgBox::create(
        this, text,
        [weak](bool yes, const MsgBox::ArgsPtr&) {
            if (auto self = std::dynamic_pointer_cast<MenuXXX>(weak.lock())) self->onNotEnoughCardsAnswer(yes);
        },
        MsgBox::TYPE_YESNO);
}

// Yes leaves for the shop and does not run the stored callback; only a refusal does.
void MenuXXX::onNotEnoughCardsAnswer(bool yes) {
    if (yes) {
        if (Global::vRoot) Global::vRoot->launchMenu("Shop", 0.01);
        return;
    }
    if (vNotEnoughCardsCallback) vNotEnoughCardsCallback();
}

void MenuXXX::showLoading() {
    // Before initMenu there is no layer to hold the overlay, so the call does nothing.
    if (!layerMenu) return;
    vWaitingGraf = rt::make<Waiting>(0, 0);
    layerMenu->addChild(vWaitingGraf);
}

// The layer itself stays for new content. The waiting overlay is among its children, so its
// pointer is dropped with them.
void MenuXXX::cleanMenu() {
    if (layerMenu) layerMenu->removeChildren();
    vWaitingGraf = nullptr;
}
