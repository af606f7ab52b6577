// Checks the ten language files the game ships: each parses, holds exactly the keys of the
// English file (and of the list of keys the code looks up), keeps every placeholder the
// callers replace, uses only the markup text fields understand, and leaves no text empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

namespace {

const std::filesystem::path kLangDir = std::filesystem::path(BROBS_SOURCE_DIR) / "assets/lang";
const std::vector<std::string> kLanguages = {"en", "fr", "de", "it", "ja", "ko", "pt", "ru", "zh", "es"};
const char* const kMicro = "\xC2\xB5";  // "µ", the second single-value placeholder

struct LangFile {
    std::string error;                         // empty when the file is sound
    std::vector<std::string> order;            // keys in file order
    std::map<std::string, std::string> texts;  // key -> text as the loader reads it
};

// Reads a file the way the language table does (whitespace between elements ignored) and
// notes what would make a text come out wrong: a key element with child elements or more
// than one text node (the loader takes the first text node only), a key given twice.
LangFile load(const std::string& code) {
    LangFile f;
    pugi::xml_document doc;
    auto path = kLangDir / ("text_" + code + ".xml");
    auto res = doc.load_file(path.c_str());
    if (!res) {
        f.error = path.string() + ": " + res.description() + " at byte " + std::to_string(res.offset);
        return f;
    }
    auto root = doc.document_element();
    for (auto node : root.children()) {
        if (node.type() != pugi::node_element) continue;
        std::string key = node.name();
        int textNodes = 0, otherNodes = 0;
        for (auto c : node.children()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) ++textNodes;
            else if (c.type() != pugi::node_comment) ++otherNodes;
        }
        if (textNodes != 1 || otherNodes != 0) f.error += key + ": not a single text; ";
        if (!f.texts.emplace(key, node.child_value()).second) f.error += key + ": given twice; ";
        f.order.push_back(key);
    }
    return f;
}

const LangFile& english() {
    static const LangFile f = load("en");
    return f;
}

// The placeholders of a text, sorted: "#", "#1" to "#4" and "µ". A "#" before any other
// digit is reported as "#?": callers would replace its "#" and leave a stray digit.
std::vector<std::string> placeholders(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#') {
            char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (next >= '1' && next <= '4') out.push_back(std::string("#") + next), ++i;
            else if (std::isdigit(static_cast<unsigned char>(next))) out.push_back("#?");
            else out.push_back("#");
        } else if (text.compare(i, 2, kMicro) == 0) {
            out.push_back("µ");
            ++i;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Returns what is wrong with a text's markup, or "" when it keeps to the subset text fields
// draw (b, i, u, br, p, font, the named and numeric entities) and every tag it opens is closed.
std::string markupFault(const std::string& text) {
    static const std::set<std::string> paired = {"b", "i", "u", "p", "font"};
    std::vector<std::string> open;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            size_t semi = text.find(';', i);
            if (semi == std::string::npos) return "bare &";
            std::string name = lower(text.substr(i + 1, semi - i - 1));
            static const std::set<std::string> named = {"lt", "gt", "amp", "quot", "apos", "nbsp"};
            bool numeric =
                name.size() > 1 && name[0] == '#' &&
                std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isxdigit(c) || c == 'x'; });
            if (!named.count(name) && !numeric) return "unknown entity &" + name + ";";
            i = semi;
        } else if (text[i] == '<') {
            size_t end = text.find('>', i);
            if (end == std::string::npos) return "unclosed <";
            std::string body = text.substr(i + 1, end - i - 1);
            bool closing = !body.empty() && body[0] == '/';
            if (closing) body.erase(0, 1);
            if (!body.empty() && body.back() == '/') body.pop_back();
            std::string name = lower(body.substr(0, body.find(' ')));
            if (name == "br") {
                if (closing) return "</br>";
            } else if (!paired.count(name)) {
                return "tag <" + name + "> outside the subset";
            } else if (!closing) {
                open.push_back(name);
            } else {
                if (open.empty() || open.back() != name) return "</" + name + "> does not close the last open tag";
                open.pop_back();
            }
            i = end;
        } else if (text[i] == '>') {
            return "bare >";
        }
    }
    return open.empty() ? "" : "<" + open.back() + "> left open";
}

bool blank(unsigned char c) { return std::isspace(c) != 0; }

TEST(LangFiles, TheFolderHoldsOneFilePerLanguage) {
    std::set<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(kLangDir)) found.insert(e.path().filename().string());
    std::set<std::string> expected;
    for (const auto& code : kLanguages) expected.insert("text_" + code + ".xml");
    EXPECT_EQ(found, expected);
}

TEST(LangFiles, EveryFileParsesAndHoldsExactlyTheEnglishKeysWithTexts) {
    ASSERT_EQ(english().error, "");
    ASSERT_GT(english().order.size(), 100u);
    for (const auto& code : kLanguages) {
        SCOPED_TRACE("text_" + code + ".xml");
        auto f = load(code);
        EXPECT_EQ(f.error, "");
        for (const auto& [key, text] : english().texts) EXPECT_TRUE(f.texts.count(key)) << key << " is missing";
        for (const auto& [key, text] : f.texts) EXPECT_TRUE(english().texts.count(key)) << key << " is not in English";
        EXPECT_TRUE(f.order == english().order) << "the keys stand in the order of the English file";
        EXPECT_EQ(f.texts.count("txtLogoSans"), 0u) << "the language table composes txtLogoSans itself";
        for (const auto& [key, text] : f.texts) {
            EXPECT_FALSE(text.empty()) << key << " is empty";
            if (text.empty()) continue;
            EXPECT_FALSE(blank(text.front()) || blank(text.back())) << key << " starts or ends with blanks";
        }
    }
}

TEST(LangFiles, EveryTextKeepsThePlaceholdersOfItsEnglishText) {
    for (const auto& code : kLanguages) {
        SCOPED_TRACE("text_" + code + ".xml");
        auto f = load(code);
        for (const auto& [key, text] : english().texts) {
            auto it = f.texts.find(key);
            if (it == f.texts.end()) continue;  // reported by the key test
            auto ours = placeholders(it->second);
            EXPECT_EQ(ours, placeholders(text)) << key << ": " << it->second;
            EXPECT_EQ(std::count(ours.begin(), ours.end(), "#?"), 0) << key << ": '#' before a digit";
        }
    }
}

TEST(LangFiles, MarkupCheckerAcceptsTheSubsetAndRejectsTheRest) {
    struct Case {
        const char* text;
        bool good;
    };
    const Case cases[] = {
        {"Plain text, no markup.", true},
        {"Line one<BR>line two", true},
        {"<B>Bold</B> and <br/> and <font color='#FF0000'>red</font>", true},
        {"Fish &amp; chips &#233; &nbsp;", true},
        {"<B>never closed", false},
        {"<B><I>crossed</B></I>", false},
        {"</B>", false},
        {"<script>x</script>", false},
        {"Q&A", false},
        {"1 < 2", false},
        {"2 > 1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(markupFault(c.text).empty(), c.good) << c.text << ": " << markupFault(c.text);
}

TEST(LangFiles, EveryTextUsesOnlyTheMarkupTextFieldsDraw) {
    for (const auto& code : kLanguages) {
        SCOPED_TRACE("text_" + code + ".xml");
        for (const auto& [key, text] : load(code).texts) EXPECT_EQ(markupFault(text), "") << key << ": " << text;
    }
}

// A mouse wording ("_Mouse", which the language table answers in place of its key where the
// player points with a mouse) follows its key in every file and keeps its placeholders; an
// English text that asks for a finger's gesture has one, and a mouse wording asks for none.
TEST(LangFiles, TextsThatNameTheFingerHaveAMouseWording) {
    const std::string suffix = "_Mouse";
    for (const auto& code : kLanguages) {
        SCOPED_TRACE("text_" + code + ".xml");
        auto f = load(code);
        for (size_t i = 0; i < f.order.size(); ++i) {
            const std::string& key = f.order[i];
            if (key.size() <= suffix.size() || key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            std::string base = key.substr(0, key.size() - suffix.size());
            ASSERT_GT(i, 0u) << key;
            EXPECT_EQ(f.order[i - 1], base) << key << " follows the text it words for the mouse";
            EXPECT_EQ(placeholders(f.texts[key]), placeholders(f.texts[base])) << key;
        }
    }
    const std::vector<std::string> finger = {"tap", "finger", "slide", "swipe", "touch"};
    auto words = [](const std::string& text) {
        std::set<std::string> out;
        std::string w;
        for (char c : text + " ") {
            if (std::isalpha(static_cast<unsigned char>(c))) w += char(std::tolower(static_cast<unsigned char>(c)));
            else if (!w.empty()) out.insert(w), w.clear();
        }
        return out;
    };
    for (const auto& [key, text] : english().texts) {
        bool mouse = key.size() > suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
        bool names = false;
        for (const auto& w : words(text))
            for (const auto& f : finger) names = names || w.rfind(f, 0) == 0;
        if (mouse) {
            EXPECT_FALSE(names) << key << " asks for a finger: " << text;
        } else if (names) {
            EXPECT_TRUE(english().texts.count(key + suffix)) << key << " has no mouse wording: " << text;
        }
    }
}

// The list in tests/fixtures/lang names every key the code looks up; the files hold those
// keys and no text that nothing asks for.
TEST(LangFiles, TheFilesHoldEveryKeyTheCodeLooksUpAndNoOther) {
    std::ifstream in(std::filesystem::path(BROBS_SOURCE_DIR) / "tests/fixtures/lang/keys.txt");
    ASSERT_TRUE(in.good());
    std::set<std::string> asked;
    for (std::string line; std::getline(in, line);) {
        line.erase(std::find(line.begin(), line.end(), '#'), line.end());
        while (!line.empty() && blank(line.back())) line.pop_back();
        if (line.empty()) continue;
        EXPECT_TRUE(asked.insert(line).second) << line << " listed twice";
    }
    std::set<std::string> held;
    for (const auto& [key, text] : english().texts) held.insert(key);
    for (const auto& key : asked) EXPECT_TRUE(held.count(key)) << key << " is looked up but missing";
    for (const auto& key : held) EXPECT_TRUE(asked.count(key)) << key << " is in the files but nothing looks it up";
}

}  // namespace
