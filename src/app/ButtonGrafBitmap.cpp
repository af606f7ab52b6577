/*
 * Queues a clip for conversion to a bitmap and adds the resulting image as a child once the queue
 * reports its end. The image map is both the store of converters and the sign that the widget is
 * still live: destroy nulls it, and a late conversion end then does nothing. Both constructors
 * prepare their clip fully before convertClip, since the drawing is made from that clip.
 */
#include "app/ButtonGrafBitmap.h"

#include "app/Global.h"
#include "app/Lang.h"
#include "app/Raster.h"
#include "display/Toolz.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/MovieClip.h"
#include "runtime/text/TextField.h"

ButtonGrafBitmap::ButtonGrafBitmap(std::shared_ptr<rt::DisplayObject> graphic) {
    auto clip = rt::make<rt::MovieClip>();
    if (graphic) {
        settle(*graphic);
        clip->addChild(graphic);
    }
    convertClip(clip);
}

ButtonGrafBitmap::~ButtonGrafBitmap() { destroy(); }

// Works from the parent down and reads the child count again on each pass, because a script just
// run may have added or removed children.
void ButtonGrafBitmap::settle(rt::DisplayObject& tree) {
    if (auto* clip = dynamic_cast<rt::MovieClip*>(&tree)) clip->runPendingScripts();
    auto* container = dynamic_cast<rt::DisplayObjectContainer*>(&tree);
    if (!container) return;
    for (int i = 0; i < container->numChildren(); ++i)
        if (auto child = container->getChildAt(i)) settle(*child);
}

void ButtonGrafBitmap::convertClip(std::shared_ptr<rt::MovieClip> clip) {
    vImages = std::make_unique<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>>();
    auto queue = raster::newQueue();
    (*vImages)["button"] = raster::convert(std::move(clip), *queue);
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &ButtonGrafBitmap::onRemoved);
    // Inside the constructor there is no shared owner yet: the conversion's end looks the widget
    // up through its lifetime token instead.
    std::weak_ptr<void> alive = lifetimeToken();
    raster::start(*queue, [this, alive] {
        if (!alive.expired()) onGrafDone();
    });
}

void ButtonGrafBitmap::onGrafDone() {
    // The widget may have left the stage while the conversion was running, in which case there is
    // nothing left to show.
    if (!vImages) return;
    auto it = vImages->find("button");
    if (it == vImages->end() || !it->second) return;
    addChild(raster::show(it->second));
}

void ButtonGrafBitmap::destroy(rt::Event*) {
    // Reached from both the stage removal and the destructor; the null map makes the second call
    // harmless.
    if (!vImages) return;
    for (auto& [name, converter] : *vImages)
        if (converter) raster::release(converter);
    vImages = nullptr;
}

ButtonTextBitmap::ButtonTextBitmap(const std::string& symbol, const std::string& text) {
    auto label = rt::ArtLibrary::createAs<rt::MovieClip>(symbol);
    // An unknown symbol becomes an empty clip, so the conversion still has something to work on.
    if (!label) label = rt::make<rt::MovieClip>();
    if (auto field = label->getChild<rt::TextField>("txtLabel")) {
        field->setHtmlText(text);
        // The text must be set first, as checkSans looks at its characters. It also reduces the
        // field; the call after it covers the case where no language table exists.
        if (Global::vLang) Global::vLang->checkSans(*field, true);
        torvik::Toolz::textReduce(*field);
    }
    convertClip(label);
}
