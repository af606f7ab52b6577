/*
 * Gives the screens one way to the game's global objects and to the backend's JSON values. Calls
 * that need the session, the sounds, the statistics or the root do nothing or return null while
 * that object is missing. Both text setters run through one helper, and launches go through the
 * root. Boxes are logged, reported to vBoxWatcher and then created; question goes through message,
 * while notice repeats those steps because it also passes a delay. The member readers give a
 * default when a key is missing.
 */
#include "screens/ScreenKit.h"

#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Lang.h"
#include "app/Main.h"
#include "app/MenuXXX.h"
#include "backend/BackendData.h"
#include "display/Toolz.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/text/TextField.h"
#include "runtime/value/Numbers.h"

namespace screenkit {

Online* server() { return Global::vServer.get(); }

// The pointer is borrowed and does not keep the account alive, so ask for it again instead of
// storing it.
Online_User* user() { return Global::vServer ? Global::vServer->vUser.get() : nullptr; }

void sound(void (SoundList::*event)()) {
    if (Global::vSound) (Global::vSound.get()->*event)();
}

void pageView(const std::string& page) {
    if (Global::vStats) Global::vStats->Stats_PageView(page);
}

void event(const std::string& category, const std::string& action, const std::string& label, int value) {
    if (Global::vStats) Global::vStats->Stats_Event(category, action, label, value);
}

std::string text(const std::string& key) { return Global::getText(key, true); }

std::string bold(const std::string& text) { return "<B>" + text + "</B>"; }

namespace {

// The text goes in first, because both fitting calls receive only the field and work on what it
// holds. With a language loaded, checkSans also gets the shrink flag; without one, textReduce runs
// only when shrinking was asked for.
void setAndFit(const std::shared_ptr<rt::TextField>& field, const std::string& html, bool shrink) {
    if (!field) return;
    field->setHtmlText(html);
    if (Global::vLang) Global::vLang->checkSans(*field, shrink);
    else if (shrink) torvik::Toolz::textReduce(*field);
}

}  // namespace

void setHtml(const std::shared_ptr<rt::TextField>& field, const std::string& html) { setAndFit(field, html, false); }

void setHtmlToFit(const std::shared_ptr<rt::TextField>& field, const std::string& html) {
    setAndFit(field, html, true);
}

rt::Point posOf(const rt::DisplayObjectPtr& object) {
    return object ? rt::Point(object->x(), object->y()) : rt::Point(0, 0);
}

void launch(const std::string& screen) {
    if (Global::vRoot) Global::vRoot->launchMenu(screen, 0.01);
}

void launchWithMessage(const std::string& screen, const std::string& html) {
    auto root = Global::vRoot;
    if (!root) return;
    // Once the new screen is in place: the clean-up of the popups that were open before the
    // launch leaves this box alone.
    root->launchMenu(screen, 0.01, [html] {
        // The root is looked up again because this step runs later than the check above. The text
        // is captured by value for the same reason.
        if (Global::vRoot) notice(Global::vRoot.get(), html, nullptr);
    });
}

rt::DisplayObjectContainer* currentScreen() {
    if (!Global::vRoot) return nullptr;
    if (Global::vRoot->vMenu) return Global::vRoot->vMenu.get();
    return Global::vRoot.get();
}

std::shared_ptr<MsgBox> message(rt::DisplayObjectContainer* parent, const std::string& html, MsgBox::Callback callback,
                                int type, MsgBox::ArgsPtr args, const std::string& title) {
    Global::addLogTrace("MsgBox " + html);
    // The watcher is told before the box is created, so it hears of the box first.
    if (vBoxWatcher) vBoxWatcher(html, type);
    return MsgBox::create(parent, html, std::move(callback), type, std::move(args), title);
}

std::shared_ptr<MsgBox> notice(rt::DisplayObjectContainer* parent, const std::string& html,
                               std::function<void()> onClose, double delay) {
    Global::addLogTrace("MsgBox " + html);
    if (vBoxWatcher) vBoxWatcher(html, MsgBox::TYPE_OK);
    // Without onClose the callback stays null; a wrapper around an empty std::function would throw
    // when called.
    MsgBox::Callback callback = nullptr;
    if (onClose) callback = [onClose](bool, const MsgBox::ArgsPtr&) { onClose(); };
    return MsgBox::create(parent, html, std::move(callback), MsgBox::TYPE_OK, nullptr, "", 1, delay);
}

std::shared_ptr<MsgBox> question(rt::DisplayObjectContainer* parent, const std::string& html,
                                 std::function<void(bool)> answer) {
    return message(
        parent, html,
        [answer](bool yes, const MsgBox::ArgsPtr&) {
            // The wrapper is passed even when answer is empty, so the test has to happen here.
            if (answer) answer(yes);
        },
        MsgBox::TYPE_YESNO);
}

std::string textOf(const nlohmann::json& value) { return backend::BackendData::textOf(value).value_or(""); }

double numberOf(const nlohmann::json& value) { return backend::BackendData::numberOf(value); }

std::string textAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return "";
    auto it = object.find(key);
    return it == object.end() ? "" : textOf(*it);
}

// NaN lets a caller tell a missing number from a real 0.
double numberAt(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return rt::NaN;
    auto it = object.find(key);
    return it == object.end() ? rt::NaN : numberOf(*it);
}

int intAt(const nlohmann::json& object, const char* key) { return rt::toInt(numberAt(object, key)); }

// The order matters: operator[] on a const object needs the key to exist, so contains comes first.
// A member that is present but null counts as absent.
bool has(const nlohmann::json& object, const char* key) {
    return object.is_object() && object.contains(key) && !object[key].is_null();
}

// A fractional number is cut, so 2.9 gives 2. Text is read up to its first non-digit, so "12abc"
// gives 12, while "abc" or a number too large for int throws and ends as 0.
int intOf(const nlohmann::json& value) {
    if (value.is_number()) return value.get<int>();
    if (value.is_string()) {
        try {
            return std::stoi(value.get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

}  // namespace screenkit
