/*
 * Builds a list whose child 0 shows the current language and whose other entries are added after
 * it when it opens. A press runs onStart, which opens the list or, with vStarted set, closes it
 * through cancelLang. A press on an entry hands its code to Main::changeLang and refreshes the
 * main label from Global::vLang.
 */
#include "app/LangChoice.h"

#include "app/Global.h"
#include "app/Input.h"
#include "app/Lang.h"
#include "app/Main.h"
#include "app/SoundList.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/text/TextField.h"

namespace {

// Without the library art an empty clip stands in; setLabel finds no txtLabel in it and leaves it
// blank.
std::shared_ptr<rt::MovieClip> newItem() {
    auto item = rt::ArtLibrary::createAs<rt::MovieClip>("MyCboListItem");
    return item ? item : rt::make<rt::MovieClip>();
}

}  // namespace

LangChoice::LangChoice() {
    vSpace = 50;
    vLabels = {{"English", "en", false},
               {"Fran\xC3\xA7"
                "ais",
                "fr", false},
               {"Deutsch", "de", false},
               {"Espa\xC3\xB1ol", "es", false},
               {"Italiano", "it", false},
               {"\xD0\xA0\xD1\x83\xD1\x81\xD1\x81\xD0\xBA\xD0\xB8\xD0\xB9", "ru", true},
               {"Portugu\xC3\xAAs", "pt", false},
               {"\xE4\xB8\xAD\xE6\x96\x87", "zh", true},
               {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "ja", true},
               {"\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", "ko", true}};
    vMain = newItem();
    vMain->gotoAndStop(2);
    addChildAt(vMain, 0);
    setLabel(*vMain, getCurLabel());
    addEventListener(input::pressType(), this, &LangChoice::onStartEvent);
}

// An unknown code, or no language table yet, gives the first entry, English, so vLabels must not
// be empty.
LangChoice::Entry LangChoice::getCurLabel() const {
    std::string cur = Global::vLang ? Global::vLang->vCur : "";
    for (const auto& e : vLabels)
        if (e.lang == cur) return e;
    return vLabels.front();
}

std::string LangChoice::labelToLang(const std::string& label) const {
    for (const auto& e : vLabels)
        if (e.label == label) return e.lang;
    return vLabels.front().lang;
}

void LangChoice::setLabel(rt::MovieClip& item, const Entry& entry) {
    auto field = item.getChild<rt::TextField>("txtLabel");
    if (!field) return;
    // The device font needs embedded fonts off; the FONT tag names it again for the HTML text.
    if (entry.sans) {
        rt::TextFormat format;
        format.font = "_sans";
        field->setDefaultTextFormat(format);
        field->setEmbedFonts(false);
        field->setHtmlText("<FONT FACE=\"_sans\">" + entry.label + "</FONT>");
    } else {
        field->setHtmlText(entry.label);
    }
    field->setMouseEnabled(false);
}

void LangChoice::cancelLang() {
    // Child 0 is vMain and stays; the opened entries start at index 1.
    if (numChildren() > 1) removeChildren(1);
    vStarted = false;
}

void LangChoice::onStart(rt::Event*) {
    if (vStarted) {
        cancelLang();
        return;
    }
    if (Global::vSound) Global::vSound->onButton();
    std::string cur = getCurLabel().lang;
    double y = 0;
    for (const auto& entry : vLabels) {
        // The current language is skipped before y grows, so it leaves no gap: with "fr" current,
        // English sits at 50, Deutsch at 100 and the ninth entry at 450.
        if (entry.lang == cur) continue;
        y += vSpace;
        auto item = newItem();
        item->setY(y);
        item->setProperty("lang", rt::Value(entry.lang));
        setLabel(*item, entry);
        item->addEventListener(input::pressType(), this, &LangChoice::onLangChoosed);
        addChild(item);
    }
    // Brings the list to the front of its parent, so that the open entries are drawn over its
    // siblings.
    if (parent() != nullptr) parent()->setChildIndex(this, parent()->numChildren() - 1);
    vStarted = true;
}

void LangChoice::onLangChoosed(rt::Event& event) {
    auto* item = dynamic_cast<rt::MovieClip*>(event.currentTarget());
    if (item == nullptr) return;
    // The press is the entry's alone: the list itself must not take it as a toggle.
    event.stopPropagation();
    item->gotoAndStop(2);
    std::string lang = item->getProperty("lang").toString();
    if (Global::vRoot) Global::vRoot->changeLang(lang);
    setLabel(*vMain, getCurLabel());
    vMain->gotoAndStop(2);
}
