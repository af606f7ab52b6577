/*
 * Chooses a language, loads its XML file and serves texts from the parsed document by element
 * name. The constructor only starts the load; parseLang or ioErrorHandler continues from its
 * result, and both end in done, which calls the callback once. A failed language is replaced by
 * English, and if that fails too the callback still runs, with no document behind getText. The
 * flag isSans is set with each load and steers both getText and checkSans.
 */
#include "app/Lang.h"

#include <algorithm>
#include <cctype>
#include <pugixml.hpp>
#include <sstream>

#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Store.h"
#include "display/Toolz.h"
#include "runtime/files/FileLoader.h"
#include "runtime/platform/Capabilities.h"
#include "runtime/text/FontTable.h"
#include "runtime/text/TextField.h"
#include "runtime/value/Numbers.h"
#include "util/Strings.h"

namespace {

const std::string FALLBACK = "en";

// The element's content as text: its character data, and any markup it holds as written.
std::string innerText(const pugi::xml_node& node) {
    // Markup inside a text is written back as tags, so "Win <b>3</b> cups" comes out unchanged and
    // can go to a field that takes HTML.
    std::string out;
    for (pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            out += child.value();
        } else if (child.type() == pugi::node_element) {
            std::ostringstream markup;
            child.print(markup, "", pugi::format_raw);
            out += markup.str();
        }
    }
    return out;
}

}  // namespace

Lang::Lang(const std::string& pCode, std::function<void()> callback) : vCallback(std::move(callback)) {
    std::string code = pCode;
    rt::Value stored = store::value("lang2");
    // The order of choice is the code given, then the stored one, then the device's language.
    if (code.empty() && stored.isString() && !stored.toString().empty()) code = stored.toString();
    if (code.empty()) {
        std::string device = vDeviceLanguage ? vDeviceLanguage() : rt::Capabilities::language();
        // Only the first two letters count: "FR-ca" becomes "fr".
        code = strings::lowerAscii(device.substr(0, 2));
    }
    code = offered(code);
    // The code stored is the one offered, so a language that is not open is replaced by the
    // fallback in the store too.
    if (!stored.isString() || stored.toString() != code) store::write("lang2", code);
    load(code);
}

Lang::~Lang() = default;

std::string Lang::offered(const std::string& code) {
    const auto& open = Global::vLangOpen;
    return std::find(open.begin(), open.end(), code) != open.end() ? code : FALLBACK;
}

bool Lang::needsSans(const std::string& code) {
    return code == "ru" || code == "zh" || code == "ko" || code == "ja" || code == "tr";
}

void Lang::load(const std::string& code) {
    // Set before the load, because ioErrorHandler compares it with the fallback to decide whether
    // another try is left.
    vCur = code;
    isSans = needsSans(code);
    rt::FileLoader::loadText("lang/text_" + code + ".xml", rt::Owner(this), [this](bool ok, const std::string& text) {
        if (ok) parseLang(text);
        else ioErrorHandler(text);
    });
}

void Lang::parseLang(const std::string& text) {
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_parse_result parsed = doc->load_string(text.c_str(), pugi::parse_default);
    if (!parsed || !doc->document_element()) {
        ioErrorHandler(std::string("the language file cannot be read: ") + parsed.description());
        return;
    }
    pugi::xml_node root = doc->document_element();
    // The three logo entries are joined by commas into one text under txtLogoSans. A missing entry
    // counts as empty but keeps its comma, so the parts stay in place.
    std::string logo = innerText(root.child("txtLogoLine1")) + "," + innerText(root.child("txtLogoLine2")) + "," +
                       innerText(root.child("txtLogoParams"));
    // Any entry of that name in the file is removed first, since a lookup by name returns the
    // first match.
    root.remove_child("txtLogoSans");
    root.append_child("txtLogoSans").append_child(pugi::node_pcdata).set_value(logo.c_str());
    // Published only once the tree is complete; a file that cannot be parsed leaves the earlier
    // document in place.
    vText = std::move(doc);
    done();
}

void Lang::ioErrorHandler(const std::string& error) {
    if (Global::vStats) Global::vStats->Stats_Error("Lang ioErrorHandler : " + error);
    Global::myTrace("Lang ioErrorHandler : " + error);
    // The retry sets vCur to the fallback, so a second failure ends in done instead of loading
    // again.
    if (vCur != FALLBACK) {
        load(FALLBACK);
        return;
    }
    done();
}

void Lang::done() {
    if (!vCallback) return;
    auto callback = std::move(vCallback);
    vCallback = nullptr;
    callback();
}

std::string Lang::getText(const std::string& key, bool sans) const {
    // Nothing is loaded yet, or no file could be read.
    if (!vText) return "";
    pugi::xml_node root = vText->document_element();
    pugi::xml_node node;
    // The mouse wording is tried first and the plain key serves where no such variant exists. A
    // key with neither comes back in brackets, without the font tag or the added mark.
    if (vMouseWording) node = root.child((key + MOUSE_SUFFIX).c_str());
    if (!node) node = root.child(key.c_str());
    if (!node) return "[" + key + "]";
    std::string text = innerText(node);
    if (sans && isSans) text = "<FONT FACE=\"_sans\">" + text + "</FONT>";
    return vAddChar + text;
}

void Lang::checkSans(rt::TextField& field, bool reduce) const {
    std::string font = field.defaultTextFormat().font.value_or("");
    // A text the field's own font draws (a name, a number) stays as it is, as in English.
    if (isSans && !rt::FontTable::draws(font, field.text())) {
        // The title font's small letters are about 11/15 of the sans font's at the same size, so
        // the sans text at that factor looks as large as the English text. A field already set
        // in the sans font keeps its size: adapted again (a count refreshed every second), it
        // neither shrinks nor moves.
        double factor = font == "Edit Undo BRK" ? 11.0 / 15 : font == "OpenDyslexic" ? 1.1 : 1;
        // The size is read before the new format is applied. A title field at 20 gets 11/15 of
        // that, 14.67, rounded to 15; a field without a size counts as 12 and gets 9.
        std::optional<double> size = field.getTextFormat().size;
        double base = size ? static_cast<double>(rt::toInt(*size)) : 12;
        rt::TextFormat format;
        format.font = "_sans";
        format.size = rt::roundHalfUp(factor * base);
        // The default format covers text set later, the second call the text already in the field.
        field.setDefaultTextFormat(format);
        field.setTextFormat(format);
        field.setEmbedFonts(false);
    }
    // Reduced last, because the change of font and size alters how much room the text takes.
    if (reduce) torvik::Toolz::textReduce(field);
}

// Switches a "µ" in front of the texts getText finds, which tells them apart on screen from texts
// that come from elsewhere.
void Lang::toggleVerifText() { vAddChar = vAddChar.empty() ? "\xC2\xB5" : ""; }
