// The language table: which language is chosen and stored, look-ups before and after the file
// has loaded, the sans font of the languages that need it, a file that cannot be loaded, and
// the language list of the settings.
#include <gtest/gtest.h>

#include "app/AppTest.h"
#include "app/GAStats.h"
#include "app/Lang.h"
#include "app/LangChoice.h"
#include "app/Store.h"
#include "runtime/files/AssetFiles.h"
#include "runtime/text/TextField.h"

namespace {

// The language code serves as the text, so a look-up shows which file was loaded. The markup entry
// mixes escaped tags with a CDATA block, which must both come out as plain tags.
std::string langFile(const std::string& hello) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<texts>\n  <txtHello>" + hello +
           "</txtHello>\n  <txtMarkup>One&lt;BR&gt;two <![CDATA[<B>three</B>]]></txtMarkup>\n"
           "  <txtLogoLine1>Brobs</txtLogoLine1>\n  <txtLogoLine2>Football</txtLogoLine2>\n"
           "  <txtLogoParams>1,2</txtLogoParams>\n  <txtTap>Tap " +
           hello +
           "</txtTap>\n"
           "  <txtTap_Mouse>Click " +
           hello + "</txtTap_Mouse>\n</texts>\n";
}

struct LangTest : apptest::AppTest {
    std::shared_ptr<apptest::FakeAnalytics> analytics = std::make_shared<apptest::FakeAnalytics>();
    std::string device = "en";
    int loaded = 0;

    void SetUp() override {
        AppTest::SetUp();
        // The base SetUp points the asset root at the real game files, so the root is moved to
        // this temporary folder only after it has run.
        for (const auto& code : Global::vLangOpen) data.write("assets/lang/text_" + code + ".xml", langFile(code));
        rt::AssetFiles::setRoot((data.path / "assets").string());
        // The device language is read at the time of the call, so a test can change the member
        // before it makes the next table.
        Lang::vDeviceLanguage = [this] { return device; };
        Global::vStats = std::make_shared<GAStats>("id", analytics);
    }
    // Only starts the load; the callback counts how often the waiting step is released. The texts
    // arrive with a later step of the host, which load() runs as well.
    std::shared_ptr<Lang> make(const std::string& code) {
        return std::make_shared<Lang>(code, [this] { ++loaded; });
    }
    std::shared_ptr<Lang> load(const std::string& code) {
        auto lang = make(code);
        host->step(1);
        return lang;
    }
};

TEST_F(LangTest, ChoosesAndStoresTheLanguage) {
    struct Case {
        std::string explicitCode, stored, device, chosen;
    };
    // The explicit code wins over the stored one, and that over the device's, of which only the
    // part before the dash counts. An unknown code gives English at once and does not pass to the
    // next source: "xx" on a French device ends as "en".
    const Case cases[] = {
        {"", "", "pt-BR", "pt"},  {"", "", "zh-CN", "zh"}, {"", "", "tr", "en"}, {"", "de", "fr", "de"},
        {"ja", "de", "fr", "ja"}, {"xx", "", "fr", "en"},  {"", "", "", "en"},
    };
    for (const auto& c : cases) {
        auto so = store::open();
        // Making a table stores its choice, so the entry left by the previous case has to go or it
        // would count as this case's stored language.
        so->data.erase("lang2");
        if (!c.stored.empty()) so->data["lang2"] = c.stored;
        so->flush();
        device = c.device;
        auto lang = make(c.explicitCode);
        EXPECT_EQ(lang->vCur, c.chosen) << c.explicitCode << "/" << c.stored << "/" << c.device;
        EXPECT_EQ(store::value("lang2").toString(), c.chosen);
    }
}

TEST_F(LangTest, LooksTextsUp) {
    auto lang = make("fr");
    // Before the file has loaded a look-up gives an empty text; afterwards an unknown key shows
    // itself in brackets.
    EXPECT_EQ(lang->getText("txtHello"), "");
    host->step(1);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(lang->getText("txtHello"), "fr");
    EXPECT_EQ(lang->getText("txtNope"), "[txtNope]");
    EXPECT_EQ(lang->getText("txtMarkup"), "One<BR>two <B>three</B>");
    // This key is not in the file: the text is put together from the two logo lines and the logo
    // parameters, joined by commas.
    EXPECT_EQ(lang->getText("txtLogoSans"), "Brobs,Football,1,2");
    // While the check mode is on, each text found starts with the micro sign, the bytes C2 B5,
    // also in its mouse wording.
    lang->toggleVerifText();
    EXPECT_EQ(lang->getText("txtHello"),
              "\xC2\xB5"
              "fr");

    // A text that names the finger comes in its mouse wording where the player has a mouse.
    EXPECT_EQ(lang->getText("txtTap"),
              "\xC2\xB5"
              "Click fr");
    lang->toggleVerifText();
    Lang::vMouseWording = false;
    EXPECT_EQ(lang->getText("txtTap"), "Tap fr");
    // The flag is static and resetGlobal does not touch it, so it is put back for the tests that
    // follow.
    Lang::vMouseWording = true;
    EXPECT_EQ(lang->getText("txtTap"), "Click fr");
    EXPECT_EQ(lang->getText("txtHello"), "fr") << "a text without a mouse wording is the same for both";
    EXPECT_EQ(lang->getText("txtTap_Mouse"), "Click fr");

    auto ja = load("ja");
    EXPECT_TRUE(ja->isSans);
    // A sans language wraps its texts in a font tag unless the second argument is false; the
    // bracketed name of a missing text is never wrapped.
    EXPECT_EQ(ja->getText("txtHello"), "<FONT FACE=\"_sans\">ja</FONT>");
    EXPECT_EQ(ja->getText("txtHello", false), "ja");
    EXPECT_EQ(ja->getText("txtNope"), "[txtNope]");
}

TEST_F(LangTest, GlobalLookUpWithoutTable) {
    EXPECT_EQ(Global::getText("txtHello"), "");
    Global::vLang = load("de");
    EXPECT_EQ(Global::getText("txtHello"), "de");
}

TEST_F(LangTest, AFileThatCannotBeLoadedFallsBackToEnglish) {
    // Two ways to fail: the German file is missing, and the Italian one is there but its txtHello
    // tag is never closed.
    std::filesystem::remove(data.path / "assets/lang/text_de.xml");
    data.write("assets/lang/text_it.xml", "<texts><txtHello>broken</texts>");
    for (const std::string code : {"de", "it"}) {
        loaded = 0;
        analytics->lines.clear();
        auto lang = make(code);
        // Two steps leave time for the failed file and then for English. The callback must run
        // once for both, not once per attempt, and one error is reported.
        host->step(2);
        EXPECT_EQ(loaded, 1) << code;
        EXPECT_EQ(lang->vCur, "en");
        EXPECT_EQ(lang->getText("txtHello"), "en");
        ASSERT_EQ(analytics->lines.size(), 1u) << code;
        EXPECT_EQ(analytics->lines[0].rfind("error Lang ioErrorHandler : ", 0), 0u) << analytics->lines[0];
    }
    // Without English either, the waiting step still runs, with no texts.
    std::filesystem::remove(data.path / "assets/lang/text_en.xml");
    loaded = 0;
    auto lang = make("de");
    host->step(3);
    EXPECT_EQ(loaded, 1);
    // An empty text, not the bracketed name, shows that no table was loaded.
    EXPECT_EQ(lang->getText("txtHello"), "");
}

TEST_F(LangTest, SansFontSizes) {
    // A text the field's font cannot draw goes to the sans font, as large to the eye as the
    // English text: the title font's small letters are about 11/15 of the sans font's. A text
    // the font draws (a name, a number) stays as in English. A field adapted again (a count
    // refreshed every second) keeps its size and its place.
    struct Case {
        std::string lang, font;
        double size;
        std::string text, expectedFont;
        double expectedSize;
    };
    // The factor depends on the field's font: Edit Undo BRK goes from 30 to 30 * 11 / 15 = 22,
    // OpenDyslexic grows from 20 to 22, and Arial and _sans keep their size. Latin names and
    // digits keep both font and size, even in a Russian or Japanese table.
    const Case cases[] = {
        {"ja", "Edit Undo BRK", 30, "\u30ab\u30fc\u30c9", "_sans", 22},
        {"ru", "Edit Undo BRK", 30, "\u041a\u0430\u0440\u0442\u044b", "_sans", 22},
        {"ru", "_sans", 15, "\u041a\u0430\u0440\u0442\u044b", "_sans", 15},
        {"ru", "Edit Undo BRK", 18, "x2", "Edit Undo BRK", 18},
        {"ja", "Edit Undo BRK", 18, "Marcelo 1234", "Edit Undo BRK", 18},
        {"ko", "OpenDyslexic", 20, "\uce74\ub4dc", "_sans", 22},
        {"zh", "Arial", 15, "\u5361\u724c", "_sans", 15},
        {"en", "Edit Undo BRK", 30, "Cards", "Edit Undo BRK", 30},
    };
    for (const auto& c : cases) {
        auto lang = load(c.lang);
        rt::TextField field;
        // The field is far larger than its text, so a size that changes comes from the font and
        // not from fitting.
        field.setWidth(2000);
        field.setHeight(200);
        field.setDefaultTextFormat(rt::TextFormat(c.font, c.size));
        // Repeating the same steps catches a factor applied twice: 30 would become 22 and then
        // about 16.
        for (int refresh = 0; refresh < 3; ++refresh) {
            field.setHtmlText(lang->isSans ? "<FONT FACE=\"_sans\">" + c.text + "</FONT>" : c.text);
            lang->checkSans(field, false);
            EXPECT_EQ(field.defaultTextFormat().font.value_or(""), c.expectedFont) << c.lang << " " << c.text;
            EXPECT_EQ(field.getTextFormat().size.value_or(0), c.expectedSize)
                << c.lang << " " << c.text << " " << refresh;
            EXPECT_EQ(field.y(), 0) << c.lang;
        }
    }
}

TEST_F(LangTest, CheckSansReducesTextToFit) {
    auto lang = load("en");
    rt::TextField field;
    field.setWidth(60);
    field.setHeight(30);
    field.setDefaultTextFormat(rt::TextFormat(std::string("_sans"), 24.0));
    field.setText("A rather long text");
    lang->checkSans(field);
    // Only a smaller size is asked for, as the exact one depends on the measured widths of the
    // font.
    EXPECT_LT(field.getTextFormat().size.value_or(24), 24);
}

TEST_F(LangTest, TheListNeverShowsTheCurrentLanguage) {
    for (const std::string cur : {"en", "ja"}) {
        Global::vLang = load(cur);
        auto list = rt::make<LangChoice>();
        // Gives an empty text for an item that is not a clip or has no label field, so a wrong
        // item fails the comparison instead of crashing.
        auto label = [](const rt::DisplayObjectPtr& item) {
            auto clip = std::dynamic_pointer_cast<rt::MovieClip>(item);
            auto field = clip ? clip->getChild<rt::TextField>("txtLabel") : nullptr;
            return field ? field->text() : std::string();
        };
        EXPECT_EQ(list->numChildren(), 1);
        EXPECT_EQ(label(list->getChildAt(0)), list->getCurLabel().label);
        // The closed list holds just the current language. The first onStart opens it with the
        // nine others below, 50 apart, and the second closes it again. The loop starts at 1
        // because item 0 is the current one.
        list->onStart();
        ASSERT_EQ(list->numChildren(), 10) << cur;
        for (int i = 1; i < 10; ++i) {
            EXPECT_NE(list->getChildAt(i)->getProperty("lang").toString(), cur);
            EXPECT_EQ(list->getChildAt(i)->y(), 50 * i);
        }
        list->onStart();
        EXPECT_EQ(list->numChildren(), 1);
    }
}

}  // namespace
