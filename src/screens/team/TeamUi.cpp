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

namespace teamui {

Online* session() { return Global::vServer.get(); }

Online_User* account() {
    Online* s = session();
    return s ? s->vUser.get() : nullptr;
}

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
    if (!clip) {
        Global::myTrace("teamui.art missing symbol " + className);
        clip = rt::make<rt::MovieClip>();
    }
    return clip;
}

void settle(rt::DisplayObject& tree) {
    if (auto* clip = dynamic_cast<rt::MovieClip*>(&tree)) clip->runPendingScripts();
    auto* container = dynamic_cast<rt::DisplayObjectContainer*>(&tree);
    if (!container) return;
    for (int i = 0; i < container->numChildren(); ++i)
        if (auto child = container->getChildAt(i)) settle(*child);
}

std::shared_ptr<rt::DisplayObject> bitmapOf(std::shared_ptr<rt::DisplayObject> graphic) {
    if (graphic) settle(*graphic);
    return rt::make<ButtonGrafBitmap>(std::move(graphic));
}

void placeOnTitle(rt::DisplayObject& card, const rt::DisplayObject& title) {
    constexpr double SCALE = 0.7;
    constexpr double MARGIN = 4;  // kept free above and below the card inside the band
    double scale = SCALE;
    card.setScaleX(1);
    card.setScaleY(1);
    double height = card.height();
    double room = title.height() - 2 * MARGIN;
    if (height * SCALE > room && height > 0 && room > 0) scale = room / height;
    card.setScaleX(scale);
    card.setScaleY(scale);
    card.setX(title.x() - 200);
    card.setY(title.y());
}

rt::Point posOf(const rt::DisplayObjectPtr& object) {
    return object ? rt::Point(object->x(), object->y()) : rt::Point(0, 0);
}

std::string text(const std::string& key) { return Global::getText(key, true); }

void setHtml(const std::shared_ptr<rt::TextField>& field, const std::string& html, bool reduce) {
    if (!field) return;
    field->setHtmlText(html);
    if (Global::vLang) Global::vLang->checkSans(*field, false);
    if (reduce) torvik::Toolz::textReduce(*field);
}

std::string bold(const std::string& text) { return "<B>" + text + "</B>"; }

void centreOnLine(const std::shared_ptr<rt::TextField>& field) {
    if (field) field->setY(field->y() - 0.5 * field->textHeight());
}

rt::ListenerId onTap(rt::DisplayObject& target, rt::Owner owner, std::function<void(rt::Event&)> fn) {
    return target.addEventListener(input::tapType(), std::move(owner), std::move(fn));
}

void soundButton() {
    if (Global::vSound) Global::vSound->onButton();
}
void soundSlide() {
    if (Global::vSound) Global::vSound->onSlide();
}
void soundGift() {
    if (Global::vSound) Global::vSound->onGift();
}

rt::DisplayObjectContainer* currentScreen() {
    if (!Global::vRoot) return nullptr;
    if (Global::vRoot->vMenu) return Global::vRoot->vMenu.get();
    return Global::vRoot.get();
}

std::shared_ptr<MsgBox> box(rt::DisplayObjectContainer* parent, const std::string& html, MsgBox::Callback callback,
                            int type, MsgBox::ArgsPtr args, const std::string& title) {
    if (vBoxWatcher) vBoxWatcher(html, type);
    return MsgBox::create(parent, html, std::move(callback), type, std::move(args), title);
}

std::shared_ptr<MsgBox> message(const std::string& html, MsgBox::Callback callback, int type, MsgBox::ArgsPtr args) {
    return box(currentScreen(), html, std::move(callback), type, std::move(args));
}

std::string textAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return "";
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return "";
    return backend::BackendData::textOf(*it).value_or("");
}

double numberAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return rt::NaN;
    auto it = object.find(key);
    return it == object.end() ? rt::NaN : backend::BackendData::numberOf(*it);
}

int intAt(const nlohmann::json& object, const char* key) { return rt::toInt(numberAt(object, key)); }

bool has(const nlohmann::json& object, const char* key) {
    return object.is_object() && object.contains(key) && !object[key].is_null();
}

double jobTimeLeft(const Online_Char& piece) {
    Online* s = session();
    if (!s) return 0;
    double left = s->getTimeLeft(numberAt(piece.vJob, "Started"), numberAt(piece.vJob, "Duration"));
    return std::isfinite(left) ? std::trunc(left) : 0;
}

double extraHeight() {
    double dy = Global::vScreenDelta ? Global::vScreenDelta->y : 0;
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

void launchMenu(const std::string& screen) {
    if (Global::vRoot) Global::vRoot->launchMenu(screen, 0.01);
}

}  // namespace teamui
