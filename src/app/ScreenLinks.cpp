/*
 * Makes screens by name and supplies widgets, each through a factory bound from outside, with a
 * fallback when none is bound. The registry falls back to the message screen, a flying icon to its
 * completion step, and a card to plain card art.
 */
#include "app/ScreenLinks.h"

#include "app/Global.h"
#include "app/MenuMsg.h"
#include "app/MenuXXX.h"
#include "app/Store.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/MovieClip.h"

std::map<std::string, ScreenRegistry::Factory>& ScreenRegistry::table() {
    // Built on first use, so a registration made during static initialisation finds the table
    // whatever the order of the source files.
    static std::map<std::string, Factory> t;
    return t;
}

void ScreenRegistry::add(const std::string& className, Factory factory) { table()[className] = std::move(factory); }
void ScreenRegistry::remove(const std::string& className) { table().erase(className); }
bool ScreenRegistry::has(const std::string& className) { return table().count(className) != 0; }
void ScreenRegistry::clear() { table().clear(); }

std::shared_ptr<MenuXXX> ScreenRegistry::create(const std::string& className) {
    auto it = table().find(className);
    // A registered factory comes first, so registering "MenuMsg" replaces the built-in one; has()
    // does not report the built-in one.
    if (it != table().end() && it->second) return it->second();
    // The message screen belongs to the shell itself.
    if (className == "MenuMsg") return rt::make<MenuMsg>();
    return nullptr;
}

bool isTutorialDone() {
    rt::Value type = store::value("login_type");
    return !type.isUndefined() && !(type.isString() && type.toString() == "tutorial");
}

void ScreenLinks::addIcon(rt::DisplayObjectContainer& parent, const std::string& image, rt::Point from, rt::Point to,
                          std::function<void()> done, double scale) {
    if (vAddIcon) {
        vAddIcon(parent, image, from, to, std::move(done), scale);
        return;
    }
    if (done) done();
}

std::shared_ptr<rt::DisplayObject> ScreenLinks::card(const std::string& code) {
    if (vCard) return vCard("Card", code, 0, true);
    auto face = rt::ArtLibrary::createAs<rt::MovieClip>("CardGraf");
    if (!face) return nullptr;
    face->gotoAndStop(code);
    return face;
}
