// Pictures of the shell's parts: the top bar, a message box of each type, and the language
// list in English and in Japanese, each compared with its stored reference
// (tests/reference/app/) and written to the build folder (screenshots/app/) for a look.
#include <gtest/gtest.h>

#include "app/AppTest.h"
#include "app/Lang.h"
#include "app/LangChoice.h"
#include "app/MsgBox.h"
#include "app/TopBar.h"
#include "support/StagePictures.h"

namespace {

struct ScreenshotTest : apptest::ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        stage->setColor(0x3C4155);
    }
    void language(const std::string& code) {
        Global::vLang = std::make_shared<Lang>(code, nullptr);
        host->step(1);
        ASSERT_EQ(Global::vLang->vCur, code);
    }
    void shoot(const std::string& name) { EXPECT_TRUE(testsupport::stageMatchesReference(*stage, "app", name)); }
    void clearPopups() {
        root->layerPopup->removeChildren();
        root->layerTop->removeChildren();
        root->layerMenu->removeChildren();
    }
};

TEST_F(ScreenshotTest, TopBar) {
    language("en");
    auto session = apptest::bindSession();
    for (int level = 1; level <= 20; ++level) session->xpForLevel[level] = 100 * level;
    session->user.level = 7;
    session->user.xp = 520;
    session->user.gold = 1250;
    auto bar = TopBar::create();
    Global::vTopBar = bar;
    bar->refresh();
    bar->setTab(3);
    advance(300);
    shoot("topbar_home");
    bar->setTab(1);
    advance(300);
    shoot("topbar_shop");
}

TEST_F(ScreenshotTest, MessageBoxes) {
    language("en");
    apptest::bindSession();
    struct Case {
        std::string name;
        int type;
        std::string key, title;
        std::vector<std::string> cards;
        std::string card;
        int frame;
    };
    const Case cases[] = {
        {"msgbox_ok", MsgBox::TYPE_OK, "txtCantConnect", "", {}, "", 1},
        {"msgbox_yesno", MsgBox::TYPE_YESNO, "txtForfeitConfirm", "", {}, "", 1},
        {"msgbox_yesno_tall", MsgBox::TYPE_YESNO, "txtSpeedUpConfirm", "", {}, "", 2},
        {"msgbox_newcard", MsgBox::TYPE_NEWCARD, "txtNewCardGiven", "", {"PA"}, "", 1},
        {"msgbox_cardhelp", MsgBox::TYPE_CARDHELP, "txtCardSBHelp", "", {}, "SB", 1},
    };
    for (const auto& c : cases) {
        clearPopups();
        MsgBox::ArgsPtr args;
        if (!c.cards.empty() || !c.card.empty()) {
            args = std::make_shared<MsgBox::Args>();
            args->cards = c.cards;
            args->card = c.card;
        }
        std::string title = c.type == MsgBox::TYPE_CARDHELP ? Global::getText("txtCard" + c.card) : c.title;
        std::string text = Global::fillText(Global::getText(c.key), {{"#", "12"}});
        MsgBox::create(root.get(), text, nullptr, c.type, args, title, c.frame);
        advance(1500);  // opened; a new card flips by itself
        shoot(c.name);
    }
}

TEST_F(ScreenshotTest, LanguageList) {
    for (const std::string code : {"en", "ja"}) {
        clearPopups();
        language(code);
        auto list = rt::make<LangChoice>();
        list->setX(320);
        list->setY(200);
        root->layerMenu->addChild(list);
        list->onStart();
        host->step(2);
        shoot("langlist_" + code);
    }
    // A box in the language of the list: its text is drawn in the device font.
    clearPopups();
    MsgBox::create(root.get(), Global::getText("txtOnConnectionLost"));
    advance(600);
    shoot("msgbox_ok_ja");
}

}  // namespace
