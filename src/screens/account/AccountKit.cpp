#include "screens/account/AccountKit.h"

#include <cctype>

#include "app/Lang.h"
#include "app/Main.h"
#include "display/Toolz.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/platform/PlatformServices.h"
#include "runtime/settings/Settings.h"
#include "runtime/text/TextField.h"

namespace account {

Online* server() { return Global::vServer.get(); }

Online_User* user() { return Global::vServer ? Global::vServer->vUser.get() : nullptr; }

void sound(void (SoundList::*event)()) {
    if (Global::vSound) (Global::vSound.get()->*event)();
}

std::string bold(const std::string& text) { return "<B>" + text + "</B>"; }

void setHtml(const std::shared_ptr<rt::TextField>& field, const std::string& html, bool reduce) {
    if (!field) return;
    field->setHtmlText(html);
    if (Global::vLang) Global::vLang->checkSans(*field, reduce);
    else if (reduce) torvik::Toolz::textReduce(*field);
}

void launch(const std::string& screen) {
    if (Global::vRoot) Global::vRoot->launchMenu(screen, 0.01);
}

rt::Point posOf(const std::shared_ptr<rt::DisplayObject>& marker) {
    return marker ? rt::Point(marker->x(), marker->y()) : rt::Point(0, 0);
}

std::string setting(const std::string& name) {
    const rt::Settings* settings = rt::Settings::current();
    return settings && settings->defined(name) ? settings->get(name) : "";
}

std::string mailto(const std::string& address, const std::string& subject, const std::string& body) {
    auto encode = [](const std::string& text) {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    };
    std::string url = "mailto:" + address;
    std::string sep = "?";
    if (!subject.empty()) {
        url += sep + "subject=" + encode(subject);
        sep = "&";
    }
    if (!body.empty()) url += sep + "body=" + encode(body);
    return url;
}

void openUrl(const std::string& url, const std::string& what) {
    if (url.empty() || url == "mailto:") {
        Global::addLogTrace("openUrl: no address for " + what);
        return;
    }
    rt::PlatformServices::urlOpener().open(url);
}

std::shared_ptr<MsgBox> message(rt::DisplayObjectContainer* parent, const std::string& text, MsgBox::Callback callback,
                                int type, MsgBox::ArgsPtr args) {
    Global::addLogTrace("MsgBox " + text);
    return MsgBox::create(parent, text, std::move(callback), type, std::move(args));
}

size_t textLength(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace account
