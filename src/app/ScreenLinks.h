#pragma once
// What the shell asks of the screens, which live in the layers above it: screens and popups
// are made by class name from a registry that each screen layer fills at start-up; the loading
// screen and the home screen's trophy counter are reached through the small interfaces below;
// the widgets the top bar and the message box use (flying icons, cards) are made through
// factories their layer binds.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/geom/Point.h"

namespace rt {
class DisplayObject;
class DisplayObjectContainer;
class TextField;
}  // namespace rt
class MenuXXX;

class ScreenRegistry {
public:
    using Factory = std::function<std::shared_ptr<MenuXXX>()>;

    // Registers the screen or popup class under its name ("Home", "Login", "Settings", ...).
    static void add(const std::string& className, Factory factory);
    // The same for a screen class made with no arguments: ScreenRegistry::add<Home>("Home").
    template <class T>
    static void add(const std::string& className) {
        add(className, [] { return std::make_shared<T>(); });
    }
    static void remove(const std::string& className);
    static bool has(const std::string& className);
    // A new instance, or null when no class of that name is registered.
    static std::shared_ptr<MenuXXX> create(const std::string& className);
    static void clear();

private:
    static std::map<std::string, Factory>& table();
};

// The loading screen's progress text (the loading screen implements it).
class LoadingLink {
public:
    virtual ~LoadingLink() = default;
    virtual void addInfo(const std::string& text) = 0;
};

// Whether the tutorial has been played: the store's `login_type` is defined and is not
// "tutorial". The login screen asks the same question through this function.
bool isTutorialDone();

struct ScreenLinks {
    // The home screen's trophy counter while the home screen exists (Home.vTrophyRank).
    static inline std::weak_ptr<rt::TextField> vTrophyRank;

    // A flying icon (AddIcon): added to parent, shows the shared image of that name near `from`,
    // flies to `to`, then removes itself and calls `done` once.
    using AddIconFactory = std::function<void(rt::DisplayObjectContainer& parent, const std::string& image,
                                              rt::Point from, rt::Point to, std::function<void()> done, double scale)>;
    static inline AddIconFactory vAddIcon;
    // The card widget (Card) of kind ("Card") and code.
    using CardFactory = std::function<std::shared_ptr<rt::DisplayObject>(
        const std::string& kind, const std::string& code, int count, bool shadow)>;
    static inline CardFactory vCard;

    // Flies an icon, or, while no icon widget is bound, calls `done` at once so the counters
    // still reach their values.
    static void addIcon(rt::DisplayObjectContainer& parent, const std::string& image, rt::Point from, rt::Point to,
                        std::function<void()> done, double scale = 0.6);
    // A card widget, or the card face art of the code while no card widget is bound.
    static std::shared_ptr<rt::DisplayObject> card(const std::string& code);
};
