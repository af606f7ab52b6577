// The start-up on the headless host with the game's own art and texts: the shared art is
// rasterised, the language file is loaded, and the chain reaches the first screen (a screen
// registered here) with no error; then the way through the loading screen and the session.
#include <gtest/gtest.h>

#include "app/AppTest.h"
#include "app/Init.h"
#include "app/Lang.h"
#include "app/MenuXXX.h"
#include "app/Raster.h"
#include "app/ScreenLinks.h"
#include "app/Store.h"
#include "display/mcToBitmapMk2.h"

namespace {

struct Named : MenuXXX {
    std::string name;
    explicit Named(std::string n) : name(std::move(n)) {}
};

struct StartTest : apptest::AppTest {
    std::shared_ptr<rt::Stage> stage = rt::make<rt::Stage>();
    std::vector<std::string> created;

    void SetUp() override {
        AppTest::SetUp();
        Lang::vDeviceLanguage = [] { return "fr-FR"; };
        for (const char* name : {"Tutorial", "Loading", "Login", "Home"})
            ScreenRegistry::add(name, [this, name] {
                created.push_back(name);
                return rt::make<Named>(name);
            });
    }
    void TearDown() override {
        apptest::resetGlobal();
        stage.reset();
        AppTest::TearDown();
    }
    // Runs frames until a screen is shown (at most ten seconds of the virtual clock).
    std::string runUntilScreen() {
        for (int frame = 0; frame < 600; ++frame) {
            host->step(1);
            // With no root, no menu yet, or a menu of another type the cast gives null, and the
            // loop runs another frame.
            if (auto named = std::dynamic_pointer_cast<Named>(Global::vRoot ? Global::vRoot->vMenu : nullptr))
                return named->name;
        }
        return "";
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        // A trace that matches two signs is listed twice, which does not matter as the tests only
        // ask whether the list is empty.
        for (const char* sign : {"Global.onError", "Lang ioErrorHandler", "not found", "start stops", "cannot",
                                 "no frame label", "outside"})
            for (const auto& l : tracesWith(sign)) out.push_back(l);
        return out;
    }
};

TEST_F(StartTest, FirstRunReachesTheTutorial) {
    auto root = Main::start(*stage);
    EXPECT_EQ(runUntilScreen(), "Tutorial");
    EXPECT_EQ(created, (std::vector<std::string>{"Tutorial"}));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors().empty()) << errors().front();

    ASSERT_NE(Global::vImages, nullptr);
    EXPECT_EQ(Global::vImages->size(), Init::images().size());
    for (const auto& image : Init::images()) {
        auto it = Global::vImages->find(image.name);
        ASSERT_NE(it, Global::vImages->end()) << image.name;
        EXPECT_TRUE(raster::ready(*it->second)) << image.name;
        EXPECT_FALSE(it->second->vBDTab.empty()) << image.name;
    }
    // The device reports fr-FR, while both the language in use and the stored one are the short
    // form fr.
    EXPECT_EQ(Global::vLang->vCur, "fr");
    EXPECT_EQ(store::value("lang2").toString(), "fr");
    EXPECT_NE(Global::getText("txtCantConnect"), "");
    EXPECT_NE(Global::getText("txtCantConnect")[0], '[');
    EXPECT_EQ(root->numChildren(), 4);
    EXPECT_EQ(root->vMenu->parent(), root->layerMenu.get());
}

TEST_F(StartTest, AfterTheTutorialTheSessionLeadsToLogin) {
    // These stored values make this a later run: the chain goes to Loading instead of Tutorial,
    // and -1 is read back as the reversed layout.
    store::write("login_type", "guest");
    store::write("ergo", -1);
    auto session = apptest::bindSession();
    Global::vServer.reset();  // made by the start-up, from the factory
    auto root = Main::start(*stage);
    // Stops at the first init call, or after 600 frames, where the next check reports the failure.
    for (int frame = 0; frame < 600 && session->initCalls == 0; ++frame) host->step(1);
    ASSERT_EQ(session->initCalls, 1);
    EXPECT_EQ(created, (std::vector<std::string>{"Loading"}));
    // Loading sits on the popup layer and is not the root's menu, so runUntilScreen below passes
    // over it and waits for Login.
    EXPECT_EQ(Global::vLoading->parent(), root->layerPopup.get());
    EXPECT_TRUE(Global::vErgoReverse);
    session->onConnect(true);
    EXPECT_EQ(runUntilScreen(), "Login");
    EXPECT_TRUE(errors().empty()) << errors().front();
}

TEST_F(StartTest, WithoutScreensTheChainStopsAndSaysWhere) {
    // Removes the names SetUp registered, so the lookup of Tutorial finds nothing.
    ScreenRegistry::clear();
    auto root = Main::start(*stage);
    for (int frame = 0; frame < 120; ++frame) host->step(1);
    EXPECT_EQ(root->vMenu, nullptr);
    // Exactly one trace over 120 frames also shows that the failed launch is not tried again on
    // each frame.
    EXPECT_EQ(tracesWith("Main.doLaunchMenu: no screen Tutorial; the start stops here").size(), 1u);
}

}  // namespace
