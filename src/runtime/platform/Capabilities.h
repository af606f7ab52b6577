#pragma once
// What the game may ask of the device it runs on.
#include <string>

namespace rt {

struct Capabilities {
    // "Linux" and the kernel release, e.g. "Linux 6.1.0".
    static std::string os();
    // The user's language from the locale (LC_ALL, LC_MESSAGES, LANG): a two-letter
    // code such as "fr", "zh-CN" or "zh-TW" for Chinese; "en" when none is set.
    static std::string language();
    static std::string languageFromLocale(const std::string& locale);
    // True on the desktop, so that the game listens to the mouse where a device
    // would report touches.
    static bool isDebugger() { return true; }
    // True on the desktop: the player points with a mouse, so what a device's texts ask of a
    // finger (tap, slide) is asked of the mouse here (click, drag).
    static bool hasMouse() { return true; }
    // The platform and the program version, e.g. "LNX 0,1,0".
    static std::string version();
};

}  // namespace rt
