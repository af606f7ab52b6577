/*
 * Provides the clipboard, keep-awake and URL services through three replaceable slots. Each slot
 * is a function-local static that starts with the desktop form on first use, and the setters swap
 * its content. The desktop forms ask on each call whether SDL video is running, so they can be
 * used before it starts and after it ends.
 */
#include "runtime/platform/PlatformServices.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "runtime/platform/Trace.h"
#include "util/Strings.h"

extern char** environ;

namespace rt {

namespace {

bool sdlVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

class DesktopClipboard : public Clipboard {
public:
    void setText(const std::string& text) override {
        // Kept even when SDL takes the text, so that getText() has something to return when SDL
        // has no text or is not running.
        memory_ = text;
        if (sdlVideo()) SDL_SetClipboardText(text.c_str());
    }
    std::string getText() override {
        if (sdlVideo() && SDL_HasClipboardText()) {
            char* t = SDL_GetClipboardText();
            std::string s = t ? t : "";
            // SDL allocates the returned text and leaves it to the caller to free.
            SDL_free(t);
            return s;
        }
        return memory_;
    }

private:
    std::string memory_;
};

class DesktopKeepAwake : public KeepAwake {
public:
    void setKeepAwake(bool on) override {
        // Only remembered when SDL video is not running; it is not applied by itself when video
        // starts later.
        on_ = on;
        if (!sdlVideo()) return;
        if (on) SDL_DisableScreenSaver();
        else SDL_EnableScreenSaver();
    }
    bool keepAwake() const override { return on_; }

private:
    bool on_ = false;
};

class XdgUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override {
        // Finished children stay zombies until they are waited for, so each call first collects
        // those of earlier calls.
        reap();
        if (!acceptable(url)) {
            trace("openURL: refused address");
            return false;
        }
        // The argument list must end with a null pointer. The casts are needed only for the C
        // signature; the strings are not modified.
        std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid;
        if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) {
            trace("openURL (no xdg-open): " + url);
            return false;
        }
        children_.push_back(pid);
        return true;
    }

private:
    // Collects finished openers without waiting for the others.
    void reap() {
        // waitpid() returns 0 while the child still runs, and only then is it kept; a collected
        // child or an error removes it.
        std::erase_if(children_, [](pid_t p) { return ::waitpid(p, nullptr, WNOHANG) != 0; });
    }
    std::vector<pid_t> children_;
};

std::unique_ptr<Clipboard>& clipboardSlot() {
    static std::unique_ptr<Clipboard> c = PlatformServices::desktopClipboard();
    return c;
}
std::unique_ptr<KeepAwake>& keepAwakeSlot() {
    static std::unique_ptr<KeepAwake> k = PlatformServices::desktopKeepAwake();
    return k;
}
std::unique_ptr<UrlOpener>& urlOpenerSlot() {
    static std::unique_ptr<UrlOpener> o = PlatformServices::desktopUrlOpener();
    return o;
}

}  // namespace

bool UrlOpener::acceptable(const std::string& url) {
    if (url.size() > 4096) return false;
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 32 || c == 127; })) return false;
    std::string lower = strings::lowerAscii(url.substr(0, 8));
    bool web = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
    bool mail = lower.rfind("mailto:", 0) == 0 && url.size() > 7;
    return (web && url.size() > (lower[4] == 's' ? 8u : 7u)) || mail;
}

Clipboard& PlatformServices::clipboard() { return *clipboardSlot(); }
KeepAwake& PlatformServices::keepAwake() { return *keepAwakeSlot(); }
UrlOpener& PlatformServices::urlOpener() { return *urlOpenerSlot(); }

// Null brings back the desktop form. The previous object is destroyed, so references obtained from
// clipboard() must not be kept across this call; the other two setters work alike.
void PlatformServices::setClipboard(std::unique_ptr<Clipboard> c) {
    clipboardSlot() = c ? std::move(c) : desktopClipboard();
}
void PlatformServices::setKeepAwake(std::unique_ptr<KeepAwake> k) {
    keepAwakeSlot() = k ? std::move(k) : desktopKeepAwake();
}
void PlatformServices::setUrlOpener(std::unique_ptr<UrlOpener> o) {
    urlOpenerSlot() = o ? std::move(o) : desktopUrlOpener();
}

std::unique_ptr<Clipboard> PlatformServices::desktopClipboard() { return std::make_unique<DesktopClipboard>(); }
std::unique_ptr<KeepAwake> PlatformServices::desktopKeepAwake() { return std::make_unique<DesktopKeepAwake>(); }
std::unique_ptr<UrlOpener> PlatformServices::desktopUrlOpener() { return std::make_unique<XdgUrlOpener>(); }

}  // namespace rt
