// Labelled segments: played once, several times or endlessly, stopped by the empty label,
// started at an offset, and the end scripts that return a clip to idle.
#include "PersoFixture.h"
#include "match/perso/MCAnimation.h"
#include "match/perso/PersoGrafMain.h"

using persotest::PersoTest;

namespace {

using AnimationTest = PersoTest;

std::shared_ptr<match::MCAnimation> make(const std::string& name) {
    return rt::ArtLibrary::createAs<match::MCAnimation>(name);
}

TEST_F(AnimationTest, NewFiguresPedestalsAndRingsStandStillOnFrameOne) {
    for (const char* name : {"PersoGrafMain", "PersoGrafSocle_1", "PersoGrafSocle_2", "persoHighlight"}) {
        auto clip = make(name);
        ASSERT_TRUE(clip) << name;
        host.step(3);
        EXPECT_EQ(clip->currentFrame(), 1) << name;
        EXPECT_FALSE(clip->isPlaying()) << name;
        EXPECT_EQ(clip->vAnim, "") << name;
    }
    auto socle = make("PersoGrafSocle_1");
    EXPECT_TRUE(socle->mcGlow);
    EXPECT_TRUE(socle->mcHighlight);
}

TEST_F(AnimationTest, PlaysASegmentOnceTwiceOrUntilStopped) {
    struct Case {
        int loops;
        int plays;  // passes through the segment's first frame
    };
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{-2, 1}}) {
        auto fig = make("PersoGrafMain");
        fig->anim("show", c.loops);
        int starts = 1;
        for (int i = 0; i < 400 && fig->isPlaying(); ++i) {
            host.step();
            if (fig->currentFrame() == 2) ++starts;
        }
        EXPECT_EQ(starts, c.plays) << c.loops;
        EXPECT_EQ(fig->currentFrame(), 33) << "stops on the segment's last frame, loops " << c.loops;
        EXPECT_EQ(fig->vAnim, "");
    }
    auto ring = make("persoHighlight");
    ring->anim("pulse", -1);
    host.step(64 * 3 + 10);
    EXPECT_TRUE(ring->isPlaying());
    EXPECT_EQ(ring->vAnim, "pulse");
    int at = ring->currentFrame();
    ring->anim("");
    host.step(5);
    EXPECT_EQ(ring->currentFrame(), at) << "the empty label stops at once";
    EXPECT_EQ(ring->vAnim, "");
}

TEST_F(AnimationTest, TheSameLabelWhilePlayingChangesNothing) {
    auto fig = make("PersoGrafMain");
    fig->anim("show");
    host.step(10);
    int at = fig->currentFrame();
    fig->anim("show", 3);
    EXPECT_EQ(fig->currentFrame(), at);
    EXPECT_EQ(fig->vAnimLoop, 0);
    playOut(*fig);
    EXPECT_EQ(fig->currentFrame(), 33);
    // Ended by its own end script: the same label plays again.
    fig->anim("show");
    EXPECT_EQ(fig->currentFrame(), 2);
    EXPECT_TRUE(fig->isPlaying());
}

TEST_F(AnimationTest, OffsetsAndUnknownLabels) {
    auto fig = make("PersoGrafMain");
    fig->anim("fall_down", 0, 5);
    EXPECT_EQ(fig->currentFrame(), 58 + 5);
    fig->anim("nowhere", 0, 5);
    EXPECT_EQ(fig->currentFrame(), 63) << "a missing label does not move the clip";
    EXPECT_EQ(fig->vAnim, "nowhere");
    auto other = make("PersoGrafMain");
    host.step();
    other->anim("nowhere");
    EXPECT_EQ(other->currentFrame(), 1);
    EXPECT_EQ(other->vAnim, "nowhere");
}

TEST_F(AnimationTest, KnockOutRunsToTheRestPoseAndKeepsItsLabel) {
    auto fig = std::dynamic_pointer_cast<match::PersoGrafMain>(make("PersoGrafMain"));
    ASSERT_TRUE(fig);
    fig->vOrientation = 45;
    fig->anim("ko");
    EXPECT_EQ(fig->currentFrame(), 151);
    playOut(*fig);
    // No end script names "ko": the segment runs into frame 1, whose script stops the clip and
    // resets the orientation, and the label stays, so the same call does nothing more.
    EXPECT_EQ(fig->currentFrame(), 1);
    EXPECT_EQ(fig->vOrientation, 0);
    EXPECT_EQ(fig->vAnim, "ko");
    fig->anim("ko");
    EXPECT_EQ(fig->currentFrame(), 1);
}

}  // namespace
