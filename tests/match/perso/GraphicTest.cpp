// The piece graphics as a body drives them: squash, scale by mass, pips, the short way round,
// pedestals as the local player sees them, glow and highlight, falls, knock-outs, the rolling
// ball texture and the menu figure that outlives its piece.
#include <cmath>
#include <numbers>

#include "PersoFixture.h"
#include "display/bitmapClip.h"
#include "match/perso/VRN_Perso_Puppet.h"
#include "match/perso/VRN_Perso_Simple.h"

using match::VRN_Perso_Puppet;
using match::VRN_Perso_Simple;
using persotest::FakeGame;
using persotest::PersoTest;

namespace {

// Drives the piece graphics through the calls a body makes and reads the result from their
// pedestal, figure and pips. body() makes a piece with a team, mass and codes; puppet() builds its
// graphic, runs init and then getSocle, so the tests can use vSocle at once. Time passes only when
// a test steps the host. The graphics get a plain pointer to the fake game, which as a fixture
// member outlives the graphics local to a test.
struct GraphicTest : PersoTest {
    match::BrobPtr body(int team = 1, double mass = 1, const std::string& code = "PA_002") {
        auto b = std::make_shared<match::VRN_Brob>(team);
        b->vCoefMass = mass;
        b->vCharCode = code;
        b->vShirtCode = "SB_003";
        return b;
    }
    std::shared_ptr<VRN_Perso_Puppet> puppet(const match::BrobPtr& b, bool threeD = true) {
        auto p = rt::make<VRN_Perso_Puppet>(&game, threeD);
        p->init(b);
        p->getSocle();
        return p;
    }
    FakeGame game;
};

TEST_F(GraphicTest, SquashFollowsTheImpactAxis) {
    struct Case {
        double angle, ratio, scaleY;
    };
    // The cross axis takes the inverse of the ratio, but no more than 1.5: 0.8 gives 1.25 and 2
    // gives 0.5, while 0.5 would give 2 and is held at 1.5.
    for (Case c : {Case{30, 0.5, 1.5}, Case{30, 0.8, 1.25}, Case{-90, 2, 0.5}}) {
        auto g = rt::make<VRN_Perso_Simple>(&game);
        g->init(body());
        g->compress(c.angle, c.ratio);
        EXPECT_DOUBLE_EQ(g->rotation(), c.angle);
        EXPECT_DOUBLE_EQ(g->scaleX(), c.ratio);
        EXPECT_DOUBLE_EQ(g->scaleY(), c.scaleY);
        // The inner graphic turns back by the same angle, so the squash lies along the impact
        // while the picture itself stays unturned.
        EXPECT_DOUBLE_EQ(g->vGrafInside->rotation(), -c.angle);
        g->unCompress();
        EXPECT_EQ(g->scaleX(), 1);
        EXPECT_EQ(g->rotation(), 0);
        EXPECT_EQ(g->vGrafInside->rotation(), 0);
    }
    // The puppet squashes its pedestal, scaled by the mass, and keeps the figure upright.
    auto p = puppet(body(1, 1.5));
    // The figure grows by 0.35 of the extra mass, 1 + 0.5 * 0.35 = 1.175, while the pedestal takes
    // the mass in full.
    EXPECT_DOUBLE_EQ(p->vPuppet->scaleX(), 1.175);
    EXPECT_DOUBLE_EQ(p->vSocle->scaleX(), 1.5);
    p->compress(0, 0.5);
    // Squash multiplies the mass scale: 1.5 * 0.5 along the axis and 1.5 * 1.5 across it. Undoing
    // it must therefore return to 1.5, not to 1.
    EXPECT_DOUBLE_EQ(p->vSocle->scaleX(), 0.75);
    EXPECT_DOUBLE_EQ(p->vSocle->scaleY(), 2.25);
    EXPECT_EQ(p->scaleX(), 1);
    p->unCompress();
    EXPECT_DOUBLE_EQ(p->vSocle->scaleY(), 1.5);
}

TEST_F(GraphicTest, HitPointPipsStandOnAnArcBelowTheFigure) {
    auto p = puppet(body(1, 2));
    p->showHitPoints(2, 4);
    ASSERT_TRUE(p->vHitPoints);
    ASSERT_EQ(p->vHitPoints->numChildren(), 4);
    const double half = std::numbers::pi / 2;
    // Pips sit 0.35 radians apart, centred on a quarter turn, which is straight down on the
    // screen. The first angle is the smallest, so pip 0 is the rightmost, at x of about 10.
    const double angles[4] = {half - 0.525, half - 0.175, half + 0.175, half + 0.525};
    for (int i = 0; i < 4; ++i) {
        // Each pip went in at index 0: pip i is child 3 - i.
        auto pip = std::dynamic_pointer_cast<rt::MovieClip>(p->vHitPoints->getChildAt(3 - i));
        EXPECT_NEAR(pip->x(), 20 * std::cos(angles[i]), 1e-9) << i;
        EXPECT_NEAR(pip->y(), 20 * std::sin(angles[i]), 1e-9) << i;
        // With 2 of 4 points left, pips 0 and 1 show frame 1 and the others frame 2.
        EXPECT_EQ(pip->currentFrame(), i < 2 ? 1 : 2) << i;
        // The pips hang inside the scaled figure, so they carry the inverse scale: mass 2 makes
        // the figure 1.35 and a pip about 0.74.
        EXPECT_NEAR(pip->scaleX() * p->vPuppet->scaleX(), 1, 1e-9) << "pips keep their size";
    }
    p->showHitPoints(1, 3);
    EXPECT_EQ(p->vHitPoints->numChildren(), 3);
    // A leftover set of pips would make this 3.
    EXPECT_EQ(p->vPuppet->numChildren(), 2) << "the old pips are gone";
}

TEST_F(GraphicTest, TurnsTheShortWayRound) {
    auto p = puppet(body());
    // The graphic adds 180 to the angle it is given, so -170 becomes 10. A second argument of 0
    // turns it at once.
    p->setOrientation(-170, 0);
    EXPECT_DOUBLE_EQ(p->vPuppet->vOrientation, 10);
    EXPECT_EQ(p->vOrientation, 10);
    p->setOrientation(170, 0.2);
    // The piece stores its goal, 350, right away while the figure is still turning. From 10 the
    // short way is 20 degrees down to -10, the same direction as 350; going up would pass through
    // 180.
    EXPECT_EQ(p->vOrientation, 350);
    for (int i = 0; i < 20; ++i) {
        host.step();
        double o = p->vPuppet->vOrientation;
        EXPECT_TRUE(o <= 10.0001 && o >= -10.0001) << "turned the long way: " << o;
    }
    EXPECT_NEAR(p->vPuppet->vOrientation, -10, 1e-9);
    // A graphic dropped mid-turn is never called back.
    p->setOrientation(0, 1);
    p->destroy();
    p.reset();
    // These frames are the check itself: a turn still running would call into a graphic that the
    // test has released.
    host.step(80);
}

TEST_F(GraphicTest, PedestalsAsTheLocalPlayerSeesTheField) {
    struct Case {
        int team;
        bool reverse;
        const char* socle;
    };
    for (Case c : {Case{1, false, "PersoGrafSocle_1"}, Case{2, false, "PersoGrafSocle_2"},
                   Case{2, true, "PersoGrafSocle_1"}, Case{1, true, "PersoGrafSocle_2"}}) {
        // Set before puppet(), because the pedestal is already chosen when that returns. Reversing
        // swaps the two sides, so team 2 reversed gets the pedestal of team 1.
        game.reverse = c.reverse;
        auto p = puppet(body(c.team));
        EXPECT_EQ(p->vSocle->className(), c.socle) << c.team << c.reverse;
        EXPECT_FALSE(p->vSocle->mcGlow->visible());
        EXPECT_FALSE(p->vSocle->mcHighlight->visible());
    }
}

TEST_F(GraphicTest, GlowAndHighlightStayOffWhileThePedestalPlays) {
    auto p = puppet(body());
    p->onPosInit();
    // Checked on every frame, since a light that showed for a single frame would be missed by a
    // check at the end.
    for (int i = 0; i < 40; ++i) {
        host.step();
        EXPECT_FALSE(p->vSocle->mcGlow->visible()) << i;
        EXPECT_FALSE(p->vSocle->mcHighlight->visible()) << i;
    }
    p->setGlow(true);
    p->playKnockOut();
    host.step(30);
    EXPECT_TRUE(p->vSocle->mcGlow->visible());
}

TEST_F(GraphicTest, GlowHighlightAndMoves) {
    // The test keeps the piece so that it can mark it as killed later, after the graphic was
    // built.
    auto b = body();
    auto p = puppet(b);
    p->setGlow(true);
    EXPECT_TRUE(p->vSocle->mcGlow->visible());
    p->setHighlight(true);
    EXPECT_TRUE(p->vSocle->mcHighlight->visible());
    EXPECT_EQ(p->vSocle->mcHighlight->vAnim, "pulse");
    // One pulse lasts 64 frames, so 200 frames take it through more than three passes.
    host.step(200);
    EXPECT_TRUE(p->vSocle->mcHighlight->isPlaying()) << "pulses endlessly";
    p->setHighlight(false);
    EXPECT_FALSE(p->vSocle->mcHighlight->isPlaying());
    b->isKilled = true;
    p->setGlow(false);
    EXPECT_TRUE(p->vSocle->mcGlow->visible()) << "an eliminated piece ignores the glow";
    p->setPosition(120, 80);
    // The pedestal carries the field position itself, so moving or hiding the piece has to be
    // passed on to it.
    EXPECT_EQ(p->vSocle->x(), 120);
    EXPECT_EQ(p->vSocle->y(), 80);
    p->setVisible(false);
    EXPECT_FALSE(p->vSocle->visible());
}

TEST_F(GraphicTest, FallsShowsAndKnockOuts) {
    auto p = puppet(body());
    p->showHitPoints(3, 3);
    p->doKill();
    EXPECT_EQ(p->vPuppet->vAnim, "fall_down");
    EXPECT_EQ(p->vSocle->vAnim, "fall_down");
    // The fall runs from frame 58 to 81, so 40 frames are enough to finish it.
    host.step(40);
    EXPECT_EQ(p->vHitPoints->alpha(), 0);
    EXPECT_EQ(p->vPuppet->currentFrame(), 81) << "keeps the last pose of the fall";
    // Stands for a pedestal left faded by a fall, which onPosInit has to make opaque again.
    p->vSocle->setAlpha(0.2);
    p->onPosInit();
    EXPECT_EQ(p->vSocle->alpha(), 1);
    EXPECT_EQ(p->vPuppet->vAnim, "show");
    playOut(*p->vPuppet);
    // Knocked out twice: the animation plays both times, with smoke and sound each time.
    for (int round = 0; round < 2; ++round) {
        // The figure keeps the label "ko" after the segment ends, and asking for the current label
        // again does nothing. Starting at 151 in the second round shows that playKnockOut gets
        // past this.
        p->playKnockOut();
        EXPECT_EQ(p->vPuppet->currentFrame(), 151) << round;
        playOut(*p->vPuppet);
        EXPECT_EQ(p->vPuppet->currentFrame(), 1) << round;
    }
    // The whole list is compared, so this also shows that the fall and the return to the field
    // asked for no sound.
    EXPECT_EQ(game.sounds, (std::vector<std::string>{"koSFX", "koSFX"}));
}

TEST_F(GraphicTest, TheBallTextureRollsWithinOneTile) {
    auto g = rt::make<VRN_Perso_Simple>(&game);
    g->init(body(3));
    EXPECT_DOUBLE_EQ(g->vGrafInside->scaleX(), 0.6);
    auto tex = rt::make<rt::Sprite>();
    // The name is the only link between this plain sprite and the graphic, which moves the child
    // called mcTexture.
    tex->setName("mcTexture");
    g->vGrafClip->addChild(tex);
    for (int i = 1; i <= 200; ++i) {
        g->setPosition(i * 13.7, -i * 9.1);
        EXPECT_LT(std::abs(tex->x()), VRN_Perso_Simple::TILE_W);
        EXPECT_LT(std::abs(tex->y()), VRN_Perso_Simple::TILE_H);
    }
    // Wrapping must keep the remainder: after 200 moves x is 2740, and the texture stands at what
    // is left over whole tiles. A reset to 0 at each edge would drift away from this.
    EXPECT_NEAR(tex->x(), std::fmod(200 * 13.7, VRN_Perso_Simple::TILE_W), 1e-6);
    g->setHighlight(true);
    ASSERT_TRUE(g->vHighlight);
    // Index 0 puts the highlight behind the rest of the graphic. Switching it off only hides it,
    // so the object stays.
    EXPECT_EQ(g->getChildIndex(g->vHighlight.get()), 0);
    g->setHighlight(false);
    EXPECT_FALSE(g->vHighlight->visible());
}

TEST_F(GraphicTest, AMenuFigureBelongsToItsCaller) {
    std::weak_ptr<match::VRN_Perso_Puppet> weak;
    {
        auto figure = VRN_Perso_Puppet::getPersoGraf("PC_009", "SC_002", 1.2, true);
        weak = figure;
        // A stored angle of 360 is the given 180 plus the graphic's own 180, and it is not wrapped
        // to 0.
        EXPECT_EQ(figure->vOrientation, 360);
        EXPECT_DOUBLE_EQ(figure->scaleX(), 1.3);
        EXPECT_FALSE(figure->vPuppet->v3D);
        // Mass 1.2 gives 1 + 0.2 * 0.35 = 1.07, on top of the 1.3 of the whole graphic.
        EXPECT_DOUBLE_EQ(figure->vPuppet->scaleX(), 1.07);
        // The piece it was dressed from is gone; the figure still works on its own.
        figure->getSocle();
        figure->setGlow(true);
        figure->onPosInit();
        host.step(40);
        figure->destroy();
    }
    // The weak pointer does not keep the figure alive, so it expires only if neither the host nor
    // an animation still holds it after destroy.
    EXPECT_TRUE(weak.expired()) << "nobody else keeps the figure";
}

TEST_F(GraphicTest, ClassesByTheRegistry) {
    EXPECT_EQ(match::VRN_Perso::create("VRN_Perso_Simple")->vName, "Simple");
    EXPECT_EQ(match::VRN_Perso::create("VRN_Perso_Puppet")->vName, "Puppet fixe");
    // An unregistered name gives an empty pointer, so callers have to test the result.
    EXPECT_FALSE(match::VRN_Perso::create("VRN_Perso_Other"));
}

}  // namespace
