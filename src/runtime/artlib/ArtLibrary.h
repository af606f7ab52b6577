#pragma once
// The game's art by class name. The library is read from the JSON art files (see
// ArtLoader) and turned into the display list's symbol definitions; `create` builds an
// instance: a class with behaviour registers a factory under its symbol's class name
// (names such as "graf_menu_fla:Rep_40" included), every other symbol becomes a plain
// MovieClip, or a Sprite for a sprite symbol. Named children are placed by their timeline
// under their instance names, so that code finds them with getChildByName.
//
// Each host has a library of its own: the static functions act on the current host's.
// Reading without a current host finds nothing; load() and use() throw std::logic_error.
// The classes with behaviour (registerClass) are code and hold for every host of the
// process; they may be registered before any host exists.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/artlib/ArtData.h"
#include "runtime/artlib/ArtError.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/SymbolDef.h"

namespace rt {

class ArtLibrary {
public:
    using Factory = std::function<std::shared_ptr<DisplayObject>(std::shared_ptr<const SymbolDef>)>;

    // Reads every art file of the folder and replaces the library; throws art::ArtError
    // naming the file and the symbol when anything is wrong (the library is then unchanged).
    static void load(const std::filesystem::path& artDir);
    // Replaces the library with checked data (tests build it from text).
    static void use(art::ArtLibraryData data, const std::filesystem::path& artDir = {});
    static void clear();

    [[nodiscard]] static bool has(const std::string& className);
    // A new instance, or null (traced) when no symbol has that class name.
    [[nodiscard]] static std::shared_ptr<DisplayObject> create(const std::string& className);
    template <class T>
    [[nodiscard]] static std::shared_ptr<T> createAs(const std::string& className) {
        return std::dynamic_pointer_cast<T>(create(className));
    }

    // The display list's definition of a timeline symbol (null for unknown names).
    static std::shared_ptr<const SymbolDef> symbol(const std::string& className);
    static const art::SymbolDef* data(const std::string& className);

    // A class with behaviour: `factory` receives the symbol's definition and returns the
    // instance (typically a MovieClip subclass built from it).
    static void registerClass(const std::string& className, Factory factory);
    template <class T>
    static void registerClass(const std::string& className) {
        registerClass(className,
                      [](std::shared_ptr<const SymbolDef> def) { return std::make_shared<T>(std::move(def)); });
    }
    static void unregisterClass(const std::string& className);
};

}  // namespace rt
