#pragma once
// Small interfaces over the host system, each with a desktop form that works without a
// window, and a place to swap them (tests, the window host).
//
// - Clipboard: the SDL clipboard while SDL video runs, else one kept in memory.
// - Keep-awake: the SDL screensaver switch while SDL video runs, else only remembered.
// - URL opening: http, https and mailto addresses are handed to `xdg-open` as one
//   argument (no shell); other schemes are refused; without xdg-open the address is
//   traced.
#include <memory>
#include <string>

namespace rt {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string getText() = 0;
};

class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    virtual void setKeepAwake(bool on) = 0;
    virtual bool keepAwake() const = 0;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when the address is refused or could not be handed on.
    virtual bool open(const std::string& url) = 0;
    // Only web and mail addresses, without blanks or control characters.
    static bool acceptable(const std::string& url);
};

struct PlatformServices {
    static Clipboard& clipboard();
    static KeepAwake& keepAwake();
    static UrlOpener& urlOpener();
    static void setClipboard(std::unique_ptr<Clipboard> c);
    static void setKeepAwake(std::unique_ptr<KeepAwake> k);
    static void setUrlOpener(std::unique_ptr<UrlOpener> o);
    // The desktop forms described above.
    static std::unique_ptr<Clipboard> desktopClipboard();
    static std::unique_ptr<KeepAwake> desktopKeepAwake();
    static std::unique_ptr<UrlOpener> desktopUrlOpener();
};

}  // namespace rt
