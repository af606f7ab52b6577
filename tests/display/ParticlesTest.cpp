// Particle bursts: counts at full and reduced frame rates, lives, clamped steps, shrinking,
// spawn points and speeds, a scale of 0, the manager's removal and Global's helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "DisplayFixture.h"
#include "app/Global.h"
#include "display/particleManager.h"
#include "display/particles.h"

using displaytest::DisplayTest;
using torvik::particleManager;
using torvik::particles;

namespace {

struct ParticlesTest : DisplayTest {
    void SetUp() override {
        DisplayTest::SetUp();
        host.setRandomSource([] { return 0.25; });
        box = convert("RedBox");
        walker = convert("Walker");
        layer = rt::make<rt::Sprite>();
        stage.addChild(layer);
    }
    // An emitter driven by hand: nothing else moves it.
    std::shared_ptr<particles> emitter(int perBurst, int total, double life, double speedMin = 0, double speedMax = 0,
                                       bool randomSpeed = true, double scale = 1) {
        auto e = rt::make<particles>();
        layer->addChild(e);
        e->startParticles(layer.get(), rt::Point{100, 50}, box, perBurst, 0, total, life, 0, true, scale, 0, 0,
                          speedMax, speedMin, speedMax, speedMin, 1.0, "normal", false, randomSpeed);
        return e;
    }
    // Steps an emitter until it ends; returns how many particles it made.
    static int run(particles& e, double coef, double rate) {
        int made = 0;
        for (int i = 0; i < 1000 && e.vActive; ++i) {
            size_t before = e.vParticleList.size();
            e.update(coef, rate);
            if (e.vParticleList.size() > before) made += static_cast<int>(e.vParticleList.size() - before);
        }
        return made;
    }
    rt::Stage stage;
    std::shared_ptr<torvik::mcToBitmapMk2> box, walker;
    std::shared_ptr<rt::Sprite> layer;
};

TEST_F(ParticlesTest, BurstsShrinkWithTheFrameRate) {
    struct Case {
        double rate;
        int made;
    };
    for (Case c : {Case{1, 5}, Case{0.5, 3}, Case{0.05, 1}}) {
        auto e = emitter(5, 5, 30);
        EXPECT_EQ(run(*e, 1, c.rate), c.made) << c.rate;
    }
    // The first step makes the whole burst of 5; no burst follows.
    auto e = emitter(5, 5, 30);
    e->update(1, 1);
    EXPECT_EQ(e->vParticleList.size(), 5u);
    e->update(1, 1);
    EXPECT_EQ(e->numChildren(), 5);
    // Endless: a burst every step until stopped.
    auto endless = emitter(2, -1, 30);
    for (int i = 0; i < 5; ++i) endless->update(1, 1);
    EXPECT_EQ(endless->vParticleList.size(), 10u);
    endless->stopParticles(false);
    endless->update(1, 1);
    EXPECT_EQ(endless->vParticleList.size(), 10u);
}

TEST_F(ParticlesTest, LivesAndClampedSteps) {
    // Life 0: as many frames as the art has (the walker has 8).
    auto e = rt::make<particles>();
    layer->addChild(e);
    e->startParticles(layer.get(), rt::Point{0, 0}, walker, 1, 0, 1, 0);
    e->update(1, 1);
    ASSERT_EQ(e->vParticleList.size(), 1u);
    EXPECT_EQ(e->vParticleList[0]->vTotalFrames, 8);

    // Speed 2 per frame: a stall of 10 frames moves it by 4 frames' worth.
    auto f = emitter(1, 1, 100, 2, 2);
    f->update(1, 1);
    auto p = f->vParticleList[0];
    double x = p->vX;
    f->update(10, 1);
    EXPECT_DOUBLE_EQ(p->vX - x, 8);
    EXPECT_DOUBLE_EQ(p->vNBFramesDuration, 100 - 4);

    // Zero per burst and zero in all make one particle.
    auto g = emitter(0, 0, 10);
    EXPECT_EQ(run(*g, 1, 1), 1);
}

TEST_F(ParticlesTest, ShrinkingInTheLastPartOfTheLife) {
    auto e = rt::make<particles>();
    layer->addChild(e);
    e->startParticles(layer.get(), rt::Point{0, 0}, box, 1, 0, 1, 10, 0.5, true, 1, 0);
    e->update(1, 1);
    auto p = e->vParticleList[0];
    std::vector<double> scales;
    for (int i = 0; i < 9; ++i) {
        e->update(1, 1);
        scales.push_back(p->scaleX());
    }
    EXPECT_EQ(scales[0], 1);  // 9 of 10 frames left
    EXPECT_EQ(scales[3], 1);  // 6 left
    EXPECT_LT(scales[5], 1);  // 4 left
    EXPECT_LT(scales[8], scales[7]);
    EXPECT_GT(scales[8], 0);
}

TEST_F(ParticlesTest, SpawnPointsAndSpeeds) {
    // A point and no spawn area: every particle at the point (the emitter's origin), speeds
    // random within the range even with random speeds off.
    auto e = emitter(3, 3, 10, -2, 2, false);
    EXPECT_EQ(e->x(), 100);
    e->update(1, 1);
    for (auto& p : e->vParticleList) {
        EXPECT_DOUBLE_EQ(p->vX, 0);
        EXPECT_DOUBLE_EQ(p->vSpeedX, -1);  // -2 + 0.25 * 4
    }
    // A rectangle: the speed follows the spawn point across its width.
    auto r = rt::make<particles>();
    layer->addChild(r);
    r->startParticles(layer.get(), rt::Rectangle{0, 0, 40, 20}, box, 1, 0, 1, 10, 0, true, 1, 0, 0, 4, 0, 0, 0, 1,
                      "normal", false, false);
    r->update(1, 1);
    auto p = r->vParticleList[0];
    EXPECT_DOUBLE_EQ(p->vX, -20 + 40 * 0.25);
    EXPECT_DOUBLE_EQ(p->vSpeedX, 0 + 0.25 * 4);
    EXPECT_EQ(r->x(), 20);
}

TEST_F(ParticlesTest, AScaleOfZeroKeepsPositionsFinite) {
    auto e = emitter(2, 2, 10, 1, 3, true, 0);
    for (int i = 0; i < 5; ++i) e->update(1, 1);
    ASSERT_FALSE(e->vParticleList.empty());
    for (auto& p : e->vParticleList) {
        EXPECT_TRUE(std::isfinite(p->x()));
        EXPECT_TRUE(std::isfinite(p->y()));
    }
}

TEST_F(ParticlesTest, TheManagerRemovesEndedEmitters) {
    auto manager = particleManager::getInstance();
    EXPECT_FALSE(manager->startParticles(layer.get(), rt::Point{0, 0}, box, 0, 0, 5, 10));
    auto e = manager->startParticles(layer.get(), rt::Point{0, 0}, box, 3, 0, 3, 5);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->parent(), layer.get());
    EXPECT_TRUE(manager->vActive);
    int frames = 0;
    while (e->vActive && frames < 100) {
        host.step();
        ++frames;
    }
    EXPECT_LT(frames, 10);
    EXPECT_EQ(e->parent(), layer.get());  // inactive, still there for this frame
    host.step();
    EXPECT_EQ(e->parent(), nullptr);
    EXPECT_TRUE(manager->vParticlesList.empty());
    EXPECT_FALSE(manager->vActive);

    // Art that is no converter: the emitter ends itself and goes on the next frame.
    auto none = manager->startParticles(layer.get(), rt::Point{0, 0}, torvik::ParticleArt{}, 1, 0, 1, 5);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->vActive);
    host.step();
    EXPECT_EQ(none->parent(), nullptr);
}

TEST_F(ParticlesTest, AnEmitterWhoseContainerLeavesTheStageEnds) {
    auto manager = particleManager::getInstance();
    auto e = manager->startParticles(layer.get(), rt::Point{0, 0}, box, 1, 0, -1, 50);
    host.step(3);
    EXPECT_GT(e->numChildren(), 0);
    stage.removeChild(layer);
    EXPECT_FALSE(e->vActive);
    EXPECT_EQ(e->numChildren(), 0);
    host.step();
    EXPECT_TRUE(manager->vParticlesList.empty());
    e->destroy();  // twice is harmless
}

TEST_F(ParticlesTest, GlobalHelpersReachTheManager) {
    auto e = Global::startParticles(layer.get(), rt::Point{10, 10}, box, 4, 0, 4, 20, 1, true, 0.75, 0.1, 0, 0, 0, -1,
                                    -4, 0.98, "normal", true, false);
    ASSERT_TRUE(e);
    auto& list = particleManager::getInstance()->vParticlesList;
    EXPECT_NE(std::find(list.begin(), list.end(), e), list.end());
    host.step();
    EXPECT_EQ(e->vParticleList.size(), 4u);

    auto images = std::make_shared<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>>();
    (*images)["particle_star"] = box;
    Global::vImages = images;
    size_t before = list.size();
    Global::addParticle(layer.get(), "particle_star", {5, 5});
    EXPECT_EQ(list.size(), before + 1);
    Global::addParticle(layer.get(), "particle_none", {5, 5});
    EXPECT_EQ(list.size(), before + 1);
    Global::vImages = nullptr;
}

TEST_F(ParticlesTest, AParticleShowsItsFrameAtItsPlace) {
    auto e = emitter(1, 1, 10);
    e->update(1, 1);
    rt::BitmapData canvas(200, 100, true, 0);
    canvas.draw(*layer);
    // The box's pixels turn round the particle's centre at (100, 50); red is found there.
    int red = 0;
    for (int y = 30; y < 70; ++y)
        for (int x = 80; x < 120; ++x)
            if (canvas.getPixel32(x, y) == 0xFFFF0000u) ++red;
    EXPECT_GT(red, 50);
    EXPECT_EQ(canvas.getPixel32(10, 10), 0u);
}

}  // namespace
