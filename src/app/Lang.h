#pragma once
// The language table: picks the language (the explicit choice, the stored one, the device's,
// else English), remembers it in the store (`lang2`), loads "lang/text_" + code + ".xml" and
// answers look-ups by key, in the mouse wording of a text where the player points with a
// mouse and the file has one. Texts come back unchanged: callers fill the placeholders
// (Global::fillText). For the languages whose glyphs the game's fonts lack it wraps texts in
// the device sans font and adapts text fields (checkSans).
#include <functional>
#include <memory>
#include <string>

#include "runtime/events/Lifetime.h"
#include "runtime/platform/Capabilities.h"

namespace pugi {
class xml_document;
}
namespace rt {
class TextField;
}

class Lang : public rt::Lifetime {
public:
    // Where the device language comes from (tests replace it).
    static inline std::function<std::string()> vDeviceLanguage;
    // A text that names the finger (tap, slide) has a mouse wording under its key with this
    // suffix; getText answers with it where the player points with a mouse.
    static inline const std::string MOUSE_SUFFIX = "_Mouse";
    // Whether texts take their mouse wording: on the desktop (tests switch it).
    static inline bool vMouseWording = rt::Capabilities::hasMouse();

    Lang(const std::string& code, std::function<void()> callback);
    ~Lang() override;

    std::string vCur;
    std::function<void()> vCallback;
    std::unique_ptr<pugi::xml_document> vText;
    std::string vAddChar;
    bool isSans = false;

    std::string getText(const std::string& key, bool sans = true) const;
    // For the languages that need it, sets a field whose font cannot draw its text in the
    // device sans font, at the size that looks as large as the field's own font; then (whatever
    // the language) shrinks the text to fit when `reduce` is set.
    void checkSans(rt::TextField& field, bool reduce = true) const;
    void toggleVerifText();

    // The language a code stands for: the code when offered, else "en".
    static std::string offered(const std::string& code);
    static bool needsSans(const std::string& code);

private:
    void load(const std::string& code);
    void parseLang(const std::string& text);
    // A file that cannot be read or parsed is reported; the table then falls back to English,
    // and without English calls the waiting step with no texts, so that start-up goes on.
    void ioErrorHandler(const std::string& error);
    void done();
};
