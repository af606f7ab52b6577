// The character figure: its code tables, how it dresses and turns, the shirt triangles, the
// head-only portrait and the choice of head.
#include <cmath>

#include "PersoFixture.h"
#include "match/perso/PersoGrafMain.h"
#include "match/perso/TriangleFace.h"

using match::PersoGrafMain;
using persotest::PersoTest;

namespace {

// Dresses figures from the shipped art and checks the frames, rotations and children that result.
// Most tests get a figure from figure(), which runs init before setGraf; the portrait test runs
// init and setHead itself. A character code picks the skin and head, a shirt code the clothing,
// and setOrientation then turns the dressed parts. PersoTest installs the art before a test body
// runs, and createAs depends on that.
struct FigureTest : PersoTest {
    std::shared_ptr<PersoGrafMain> figure(const std::string& code = "PB_007", const std::string& shirt = "SB_001",
                                          bool threeD = false) {
        auto f = rt::ArtLibrary::createAs<PersoGrafMain>("PersoGrafMain");
        f->init();
        f->setGraf(code, shirt, threeD);
        return f;
    }
    // Counts extruded heads among the children of mcPerso by their class, so a replaced head that
    // was left in the tree raises the count.
    static int heads(const PersoGrafMain& f) {
        int n = 0;
        for (const auto& c : f.mcPerso->children()) n += dynamic_cast<match::ExtrudeObject*>(c.get()) != nullptr;
        return n;
    }
};

TEST_F(FigureTest, CodeTables) {
    struct Case {
        const char* code;
        const char* type;
        int skin, head;
    };
    // Each type letter owns 15 skin frames: B with 7 gives 15 + 7 = 22, C with 15 gives 30 + 15 =
    // 45. A number outside 1 to 15, a code that is too short or an unknown letter gives frame 1,
    // not the first frame of its letter's block.
    for (Case c :
         {Case{"PA_001", "A", 1, 1}, Case{"PB_007", "B", 22, 7}, Case{"PC_015", "C", 45, 15}, Case{"PA_016", "A", 1, 1},
          Case{"PC_000", "C", 1, 1}, Case{"PA_01", "A", 1, 1}, Case{"", "", 1, 1}, Case{"PD_003", "D", 1, 1}}) {
        EXPECT_EQ(PersoGrafMain::getType(c.code), c.type) << c.code;
        EXPECT_EQ(PersoGrafMain::getSkinFrame(c.code), c.skin) << c.code;
        EXPECT_EQ(PersoGrafMain::getHeadFrame(c.code), c.head) << c.code;
    }
    struct Shirt {
        const char* code;
        int frame;
    };
    // SA covers frames 1 to 6 and SB follows on, so SB_024 is 6 + 24 = 30. SC is not in number
    // order: 1 gives 34 while 4 gives 31, so it can't be computed from an offset alone.
    for (Shirt s : {Shirt{"SA_001", 1}, Shirt{"SA_006", 6}, Shirt{"SA_007", 1}, Shirt{"SB_001", 7}, Shirt{"SB_024", 30},
                    Shirt{"SC_001", 34}, Shirt{"SC_004", 31}, Shirt{"SC_009", 32}, Shirt{"SC_015", 45},
                    Shirt{"SD_001", 1}, Shirt{"PA_001", 1}}) {
        EXPECT_EQ(PersoGrafMain::getShirtFrame(s.code), s.frame) << s.code;
    }
}

TEST_F(FigureTest, DressesEveryPartFromTheCodes) {
    auto f = figure("PB_007", "SC_004");
    // Bare skin takes 15 + 7 = 22 from the character code; the parts in the next loop take the
    // shirt's frame.
    for (const char* part : {"mcArm2", "mcArm3", "mcArm4", "mcLeg2"}) EXPECT_EQ(f->part(part)->currentFrame(), 22);
    for (const char* part : {"mcArm1", "mcBody3", "mcLeg1", "mcLeg3", "mcLeg4"})
        EXPECT_EQ(f->part(part)->currentFrame(), 31);
    for (const char* layer : {"mcTriangles1", "mcTriangles2"}) {
        auto t = match::triangles::of(f->mcPerso->getChildByName(layer));
        EXPECT_EQ(t.mcTshirt->currentFrame(), 31);
        EXPECT_EQ(t.mcT1->mcGraf->currentFrame(), 31);
        EXPECT_EQ(t.mcT2->mcGraf->currentFrame(), 31);
    }
    auto head = f->part("mcHead");
    // The head is chosen in two steps: the type letter is a frame label on the head, the number a
    // frame of the face inside it.
    EXPECT_EQ(head->currentLabel(), "B");
    EXPECT_EQ(head->getChild<rt::MovieClip>("mcFace")->currentFrame(), 7);
    EXPECT_TRUE(f->mcPerso->getChildByName("mcTriangles1")->mask());
}

TEST_F(FigureTest, TurningRotatesEveryPartAndTheHead) {
    auto f = figure("PA_003", "SB_002", true);
    ASSERT_TRUE(f->v3DHead);
    std::vector<double> before = f->v3DHead->drawnVertices();
    f->setOrientation(90);
    EXPECT_EQ(f->vOrientation, 90);
    // Without this check an empty part list would let the loop below pass with nothing tested.
    EXPECT_FALSE(f->tabMC.empty());
    for (const auto& part : f->tabMC) EXPECT_DOUBLE_EQ(part->rotation(), 90) << part->name();
    EXPECT_NE(f->v3DHead->drawnVertices(), before);
    EXPECT_EQ(f->v3DHead->rotation(), 0) << "the head turns in 3D, not on the screen";
    // The shirt triangles follow their anchors: a1 (upper left of the torso) turns to the right.
    auto t1 = match::triangles::of(f->mcPerso->getChildByName("mcTriangles1")).mcT1;
    // With y pointing down, a quarter turn takes (x, y) to (-y, x), so a point at the upper left,
    // with y below zero, lands at a positive x.
    EXPECT_GT(t1->vP1.x, 0);
    EXPECT_TRUE(t1->visible());
}

TEST_F(FigureTest, AShirtTriangleShowsOnlyItsFrontSide) {
    auto f = figure();
    auto t = match::triangles::of(f->mcPerso->getChildByName("mcTriangles1")).mcT1;
    auto a = rt::make<rt::Sprite>(), b = rt::make<rt::Sprite>(), c = rt::make<rt::Sprite>();
    // The corners (0, 0), (10, 0) and (0, 10) run clockwise on a screen whose y points down, which
    // is the front side.
    a->setX(0), b->setX(10), c->setY(10);
    t->triangle(a.get(), b.get(), c.get());
    EXPECT_TRUE(t->visible());
    rt::Matrix m = t->matrix();
    // A scale of 0.1 means that the edge of 10 pixels spans 100 units of the triangle's own space.
    EXPECT_DOUBLE_EQ(m.a, 0.1);
    EXPECT_DOUBLE_EQ(m.d, 0.1);
    t->triangle(a.get(), c.get(), b.get());
    EXPECT_FALSE(t->visible()) << "counter-clockwise on the screen";
    // Hiding must not be final: the same triangle comes back when its corners run clockwise again.
    t->triangle(a.get(), b.get(), c.get());
    EXPECT_TRUE(t->visible());
}

TEST_F(FigureTest, HeadOnlyPortraitShowsOnlyTheHead) {
    auto f = rt::ArtLibrary::createAs<PersoGrafMain>("PersoGrafMain");
    f->init();
    f->setHead("PC_002");
    auto head = f->part("mcHead");
    EXPECT_TRUE(head->visible());
    EXPECT_EQ(head->y(), 0);
    for (const auto& c : f->mcPerso->children()) {
        if (c == head) continue;
        EXPECT_FALSE(c->visible()) << c->name();
    }
    // Skin is still dressed for a portrait: type C, number 2 gives 30 + 2 = 32, even on parts that
    // are hidden.
    EXPECT_EQ(f->part("mcArm2")->currentFrame(), 32);
    EXPECT_EQ(f->part("mcBody3")->currentFrame(), 1) << "the shirt is left alone";
}

TEST_F(FigureTest, ThreeDHeadsAreRebuiltNotPiledUp) {
    auto f = figure("PA_005", "SA_002", true);
    // Holding the old head keeps it alive after the replacement, so its texture can be checked and
    // its address can't be reused by the new one.
    auto first = f->v3DHead;
    f->setGraf("PA_006", "SA_002", true);
    EXPECT_NE(f->v3DHead, first);
    EXPECT_EQ(heads(*f), 1);
    EXPECT_FALSE(first->bdPic) << "the replaced head released its texture";
    EXPECT_FALSE(f->part("mcHead")->visible());
    f->destroy();
    EXPECT_FALSE(f->v3DHead);
}

TEST_F(FigureTest, AnUnknownTypeLetterFallsBackToTheFlatHead) {
    auto f = figure("PZ_004", "SA_001", true);
    EXPECT_FALSE(f->v3DHead);
    EXPECT_EQ(heads(*f), 0);
    EXPECT_TRUE(f->part("mcHead")->visible());
    // With no 3D head to turn, the flat head has to rotate on the screen like the other parts.
    f->setOrientation(45);
    EXPECT_DOUBLE_EQ(f->part("mcHead")->rotation(), 45);
}

TEST_F(FigureTest, FrameOneResetsTheOrientationWithoutTurning) {
    auto f = figure();
    f->setOrientation(120);
    // The script of frame 1 clears only the stored angle. The parts stay at 120, so the field and
    // the picture differ until the figure is turned again.
    f->gotoAndStop(1);
    EXPECT_EQ(f->vOrientation, 0);
    EXPECT_DOUBLE_EQ(f->part("mcArm1")->rotation(), 120);
}

}  // namespace
