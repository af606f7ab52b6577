// Every text field of the art holds its longest text in each of the ten languages: the
// texts of the language keys the contract gives the field (with numbers and names put in
// for their placeholders) and their mouse wordings, or, for names and numbers, its samples. The game fits a text by
// lowering its font size a point at a time; here the size a text needs may fall at most to
// 70 % of the field's own, so that every language reads at the size the art was drawn for.
// Languages drawn with the sans font (Russian, Chinese, Japanese, Korean) get the font and
// size the language table gives them first.
#include <gtest/gtest.h>

#include <cmath>
#include <pugixml.hpp>

#include "art/ArtClasses.h"
#include "art/ArtTestSupport.h"
#include "runtime/display/MovieClip.h"
#include "runtime/text/TextField.h"

using arttest::contract;

namespace {

struct TextFit : arttest::ShippedArt {};

const char* kLanguages[] = {"en", "fr", "de", "es", "it", "ru", "pt", "zh", "ja", "ko"};

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

// Values that stand for the placeholders: numbers, a card, a piece's name, an attribute.
std::string filled(std::string s) {
    s = replaceAll(s, "#1", "12");
    s = replaceAll(s, "#2", "Force card");
    s = replaceAll(s, "#3", "Maximilian");
    s = replaceAll(s, "#4", "Vitality");
    s = replaceAll(s, "#", "12");
    return replaceAll(s, "\u00b5", "Force card");
}

std::shared_ptr<rt::TextField> fieldAt(const rt::DisplayObjectPtr& root, const std::string& path) {
    rt::DisplayObjectPtr at = root;
    size_t pos = 0;
    while (at) {
        auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(at);
        if (!box) return nullptr;
        size_t dot = path.find('.', pos);
        at = box->getChildByName(path.substr(pos, dot == std::string::npos ? dot : dot - pos));
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    return std::dynamic_pointer_cast<rt::TextField>(at);
}

// The size at which the text fits the field, the way the game shrinks it.
double fittingSize(rt::TextField& f, const std::string& html, double size, const std::string& font) {
    for (; size > 4; size -= 1) {
        rt::TextFormat fmt = f.defaultTextFormat();
        fmt.size = size;
        fmt.font = font;
        f.setDefaultTextFormat(fmt);
        f.setHtmlText(html);
        if (f.maxScrollH() == 0 && f.maxScrollV() <= 1) return size;
    }
    return size;
}

}  // namespace

TEST_F(TextFit, EveryFieldHoldsItsLongestTextInEveryLanguage) {
    std::map<std::string, pugi::xml_document> langs;
    for (const char* code : kLanguages) {
        auto p = arttest::source("assets/lang") / (std::string("text_") + code + ".xml");
        ASSERT_TRUE(langs[code].load_file(p.c_str())) << p;
    }
    int checked = 0;
    for (const auto& [name, e] : contract()["symbols"].items()) {
        for (const auto& c : e.value("children", nlohmann::json::array())) {
            if (!c.contains("keys") && !c.contains("samples")) continue;
            std::string path = c["path"];
            auto root = rt::ArtLibrary::create(name);
            if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(root))
                clip->gotoAndStop(c.value("frames", nlohmann::json::array({1}))[0].get<int>());
            auto field = fieldAt(root, path);
            ASSERT_TRUE(field) << name << "." << path;
            const rt::TextFormat art = field->defaultTextFormat();
            const double size = art.size.value_or(12);
            const std::string font = art.font.value_or("_sans");
            for (const char* code : kLanguages) {
                const bool sans = std::string("ru zh ja ko").find(code) != std::string::npos;
                double start = size;
                std::string face = font;
                if (sans) {
                    double factor = font == "Edit Undo BRK" ? 11.0 / 15 : font == "OpenDyslexic" ? 1.1 : 1;
                    if (std::string(code) == "ru") factor *= 0.8;
                    start = std::round(factor * size);
                    face = "_sans";
                }
                std::vector<std::pair<std::string, std::string>> texts;
                for (const auto& k : c.value("keys", nlohmann::json::array())) {
                    std::string key = k;
                    texts.emplace_back(key, langs[code].document_element().child(key.c_str()).text().as_string());
                    // The wording for the mouse, where a text has one, goes in the same field.
                    std::string mouse = key + "_Mouse";
                    if (auto node = langs[code].document_element().child(mouse.c_str()))
                        texts.emplace_back(mouse, node.text().as_string());
                }
                for (const auto& s : c.value("samples", nlohmann::json::array())) texts.emplace_back("sample", s);
                for (const auto& [key, text] : texts) {
                    ASSERT_FALSE(text.empty()) << code << " has no text for " << key;
                    double fits = fittingSize(*field, "<B>" + filled(text) + "</B>", start, face);
                    EXPECT_GE(fits, std::floor(start * 0.7))
                        << name << "." << path << " [" << code << "] " << key << ": fits only at " << fits << " of "
                        << start << " (box " << field->width() << " x " << field->height() << ")";
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 1000);
}
