#pragma once
// What the online session asks of the application shell: which session is the live one,
// navigation (login screen, main menu, reconnection, restart), message boxes, language
// texts, the current screen's notification hook and the running match. The shell binds its
// implementation once at start-up (OnlineShell::bind); a session made without one uses the
// bound one, and tests give each session a shell of their own.
#include <functional>
#include <memory>
#include <string>

class Online;
class Online_Char;

class OnlineShell {
public:
    virtual ~OnlineShell() = default;

    // True when `session` is the live session (the one the registry holds). Events of a
    // replaced session are ignored.
    virtual bool isCurrentSession(const Online& session) const = 0;

    // Navigation.
    virtual void openLogin() = 0;               // the login screen, after 0.01 s
    virtual void goMainMenu() = 0;              // home when signed in, else login
    virtual void onCantConnect() = 0;           // the fifth failed connection attempt
    virtual void reconnectServer() = 0;         // from scratch, login screen forced
    virtual void reconnectServerPreview() = 0;  // from scratch on the preview stage
    virtual void stopServerTimeout() = 0;       // the backend confirmed the connection
    virtual void restartApp(bool showMessage) = 0;

    // An OK message box with an HTML text; `onClose` runs when it closes. On the current
    // screen when `onCurrentScreen`, else on the root.
    virtual void showMessage(const std::string& html, std::function<void()> onClose, bool onCurrentScreen) = 0;
    // The text of a language key in the current language, and that language's code.
    virtual std::string getText(const std::string& key) = 0;
    virtual std::string currentLanguage() = 0;
    // Hands a finished job to the current screen's notification hook, when a screen is shown.
    virtual void notifyScreen(Online_Char& piece, const std::string& kind) = 0;
    // Stops the running match, when there is one.
    virtual void stopRunningMatch() = 0;
    // Opens a web address (the store page of the product).
    virtual void openUrl(const std::string& url) = 0;

    // The shell of the application, bound at start-up; null before.
    static std::shared_ptr<OnlineShell> bound();
    static void bind(std::shared_ptr<OnlineShell> shell);
};
