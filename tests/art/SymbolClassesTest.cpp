// The symbol classes: every class of the contract is built by its exact name, as its own
// class where this library gives it one, and its typed fields hold the named children on
// the frames where they stand, follow the timeline and keep the art class the code expects.
#include <gtest/gtest.h>

#include "art/ArtClasses.h"
#include "art/ArtTestSupport.h"
#include "runtime/display/MovieClip.h"

using arttest::contract;

namespace {

// Builds symbols from the shipped art and holds them against the contract JSON, either by name
// through rt::ArtLibrary::create or through a class's own create(). The first two tests walk the
// whole contract, and fieldsOf gives them the typed fields of an object whose class they know only
// at run time. The last two name fields directly, so a renamed or retyped field already fails to
// compile. Entries marked "pending" must not be buildable yet.
struct SymbolClasses : arttest::ShippedArt {};

// Tries the two symbol bases in turn. An object of neither kind gives an empty list, so a caller
// looking for a field finds none and its check fails.
std::vector<std::pair<std::string, rt::DisplayObjectPtr>> fieldsOf(const rt::DisplayObjectPtr& obj) {
    if (auto c = std::dynamic_pointer_cast<symbols::SymbolClip>(obj)) return c->fields();
    if (auto s = std::dynamic_pointer_cast<symbols::SymbolSprite>(obj)) return s->fields();
    return {};
}

}  // namespace

TEST_F(SymbolClasses, EveryClassIsBuiltByItsExactName) {
    // The loop below walks only the classes, so a contract symbol without a class would pass
    // unnoticed if the two counts were not compared first.
    ASSERT_EQ(symbols::classes().size(), contract()["symbols"].size());
    for (const symbols::ClassInfo& c : symbols::classes()) {
        const auto& e = contract()["symbols"][c.name];
        auto obj = rt::ArtLibrary::create(c.name);
        if (e.contains("pending")) {
            EXPECT_FALSE(obj) << c.name << ": drawn now; drop \"pending\" from the contract";
            continue;
        }
        ASSERT_TRUE(obj) << c.name;
        EXPECT_EQ(obj->className(), c.name);
        // Checks both directions: a sprite class must not come out as a MovieClip, and any other
        // class must.
        EXPECT_EQ(c.sprite, !std::dynamic_pointer_cast<rt::MovieClip>(obj)) << c.name << ": timeline or not";
        bool own = std::dynamic_pointer_cast<symbols::SymbolClip>(obj) ||
                   std::dynamic_pointer_cast<symbols::SymbolSprite>(obj);
        EXPECT_EQ(own, c.registered) << c.name << ": "
                                     << (c.registered ? "not its own class" : "left to " + std::string(c.owner));
    }
}

TEST_F(SymbolClasses, FieldsHoldTheNamedChildrenOnTheirFrames) {
    for (const auto& [name, e] : contract()["symbols"].items()) {
        if (e.contains("pending") || e.contains("behaviour") || !e.contains("children")) continue;
        auto obj = rt::ArtLibrary::create(name);
        auto clip = std::dynamic_pointer_cast<rt::MovieClip>(obj);
        for (const auto& c : e["children"]) {
            std::string path = c["path"];
            // A dotted path names a child further down, which is no field of this symbol itself.
            if (path.find('.') != std::string::npos) continue;
            // A child without "frames" is looked for on frame 1 alone.
            for (const auto& f : c.value("frames", nlohmann::json::array({1}))) {
                if (clip) clip->gotoAndStop(f.get<int>());
                rt::DisplayObjectPtr field;
                // The fields are read again after each jump, since the timeline sets and clears
                // them.
                for (const auto& [n, v] : fieldsOf(obj))
                    if (n == path) field = v;
                auto box = std::dynamic_pointer_cast<rt::DisplayObjectContainer>(obj);
                ASSERT_TRUE(box);
                EXPECT_TRUE(field) << name << "." << path << " on frame " << f;
                // Compares the pointers, so a second object of the same name would not do.
                EXPECT_EQ(field, box->getChildByName(path)) << name << "." << path;
            }
        }
    }
}

TEST_F(SymbolClasses, FieldsFollowTheTimeline) {
    auto panel = symbols::SettingsScreen::create();
    ASSERT_TRUE(panel);
    // Held from the first frame so that the pointer can be compared after the jump to frame 2.
    auto quit = panel->mcQuit;
    ASSERT_TRUE(panel->txtName);
    EXPECT_FALSE(panel->txtPseudo);
    panel->gotoAndStop(2);  // the name entry: the settings' children leave, the entry's arrive
    EXPECT_FALSE(panel->txtName);
    EXPECT_FALSE(panel->btMusic);
    ASSERT_TRUE(panel->txtPseudo);
    EXPECT_EQ(panel->txtPseudo->type(), "input");
    EXPECT_EQ(panel->mcQuit, quit) << "a child keeps its identity inside its span";
    panel->gotoAndStop(38);
    EXPECT_TRUE(panel->txtIntroBenefitsContents);
    EXPECT_TRUE(panel->mcButtonGuest);
    EXPECT_FALSE(panel->txtPseudo);
}

TEST_F(SymbolClasses, ChildrenCarryTheArtClassesTheCodeExpects) {
    auto card = symbols::CardGraf::create();
    // Tests the owner before the field, and a failed ASSERT leaves the test, so the lines below
    // never read through a null pointer.
    ASSERT_TRUE(card && card->mcFG);
    EXPECT_EQ(card->mcFG->className(), "CardShadow");
    auto top = symbols::TopBarGraf::create();
    ASSERT_TRUE(top && top->mcGold && top->mcXP);
    EXPECT_TRUE(top->mcGold->mcIcon);
    EXPECT_TRUE(top->mcXP->mcMask);
    auto bar = symbols::LowBarGraf2::create();
    ASSERT_TRUE(bar && bar->mcButton4);
    ASSERT_TRUE(bar->mcButton4->mcIcon);
    EXPECT_EQ(bar->mcButton4->mcIcon->totalFrames(), 5);
    auto settings = symbols::SettingsScreen::create();
    ASSERT_TRUE(settings && settings->btMail && settings->btErgoNormal && settings->btErgoNormal->mcFG);
    auto training = symbols::UpgradeCharScreen::create();
    ASSERT_TRUE(training && training->mcAttribute2);
    EXPECT_EQ(training->mcAttribute2->mcBar->totalFrames(), 11);
    auto sphere = symbols::sprites360::create();
    ASSERT_TRUE(sphere && sphere->mcCup);
}
