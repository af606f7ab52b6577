/*
 * Connects the session layer and the application through two adapters and a set of factories, all
 * installed by one bind call. MainShell turns a session's requests into calls on Global::vRoot,
 * its menu or the running game, and SessionMatchLink turns a match's requests into calls on the
 * live session. Neither adapter stores anything: they look up the Global pointers on every call,
 * so a replaced session or root is picked up without binding again. When the object needed is
 * absent, the call does nothing or returns a neutral value.
 */
#include "online/OnlineStartup.h"

#include "app/Global.h"
#include "app/Lang.h"
#include "app/Main.h"
#include "app/MenuXXX.h"
#include "app/MsgBox.h"
#include "match/MatchOnline.h"
#include "match/VRN_Main.h"
#include "online/MyShare.h"
#include "online/Online.h"
#include "online/OnlineShell.h"
#include "online/Online_User.h"
#include "runtime/platform/PlatformServices.h"

namespace {

// The session's view of the shell: Main's navigation, its message boxes and the texts.
class MainShell : public OnlineShell {
public:
    // Compares addresses, so a second session for the same account does not count as current, and
    // with no live session the answer is false.
    bool isCurrentSession(const Online& session) const override { return Global::vServer.get() == &session; }
    void openLogin() override {
        if (Global::vRoot) Global::vRoot->launchMenu("Login");
    }
    void goMainMenu() override {
        if (Global::vRoot) Global::vRoot->goMainMenu();
    }
    void onCantConnect() override {
        if (Global::vRoot) Global::vRoot->onCantConnect();
    }
    void reconnectServer() override {
        if (Global::vRoot) Global::vRoot->reconnectServer();
    }
    void reconnectServerPreview() override {
        if (Global::vRoot) Global::vRoot->reconnectServerPreview();
    }
    void stopServerTimeout() override {
        if (Global::vRoot) Global::vRoot->stopServerTimeout();
    }
    void restartApp(bool showMessage) override {
        if (Global::vRoot) Global::vRoot->restartApp(showMessage);
    }
    void showMessage(const std::string& html, std::function<void()> onClose, bool onCurrentScreen) override {
        if (!Global::vRoot) return;
        rt::DisplayObjectContainer* parent = Global::vRoot.get();
        // The menu is chosen only when one is shown; otherwise the box falls back to the root, so
        // the message still appears between screens.
        if (onCurrentScreen && Global::vRoot->vMenu) parent = Global::vRoot->vMenu.get();
        MsgBox::create(parent, html, [onClose](bool, const MsgBox::ArgsPtr&) {
            // An empty std::function throws when called, so callers may pass none only because of
            // this test.
            if (onClose) onClose();
        });
    }
    std::string getText(const std::string& key) override { return Global::getText(key); }
    std::string currentLanguage() override { return Global::vLang ? Global::vLang->vCur : "en"; }
    void notifyScreen(Online_Char& piece, const std::string& kind) override {
        if (Global::vRoot && Global::vRoot->vMenu) Global::vRoot->vMenu->onNotify(piece, kind);
    }
    void stopRunningMatch() override {
        if (Global::vGame) Global::vGame->stopRunning();
    }
    void openUrl(const std::string& url) override { rt::PlatformServices::urlOpener().open(url); }
};

// The match's view of the session for boosters and quick chat. The HUD binds its own
// lifetime into the callbacks it hands over.
class SessionMatchLink : public match::MatchOnline {
public:
    void consumeBooster(std::function<void(bool)> callback, const std::string& code) override {
        // With no live session the request is dropped and the callback does not run.
        if (Global::vServer) Global::vServer->consumeBooster(std::move(callback), code);
    }
    void sendChatMessage(const std::string& code) override {
        if (Global::vServer) Global::vServer->sendChatMessage(code);
    }
    std::string userId() const override {
        auto user = Global::vServer ? Global::vServer->vUser : nullptr;
        return user ? user->vUserId : "";
    }
    int getCards(const std::string& code) const override {
        auto user = Global::vServer ? Global::vServer->vUser : nullptr;
        return user ? user->getCards(code) : 0;
    }
};

}  // namespace

void OnlineStartup::bind() {
    OnlineShell::bind(std::make_shared<MainShell>());
    Global::vServerFactory = [] { return std::make_shared<Online>(); };
    // The shell gets the session's own address as a SessionLink, not a new object, so the pointer
    // is good only while that session lives.
    Global::vServerLink = [](Online& session) -> SessionLink* { return &session; };
    MyShare::vGetText = [](const std::string& key) { return Global::getText(key, false); };
    // Static because the lambda below hands out its address long after bind has returned. One
    // object serves successive sessions, as it holds no state.
    static SessionMatchLink matchLink;
    match::MatchOnline::vLink = []() -> match::MatchOnline* { return Global::vServer ? &matchLink : nullptr; };
}
