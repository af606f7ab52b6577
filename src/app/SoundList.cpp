/*
 * Turns game events into plays of embedded sounds. Nearly every event ends in play(), which makes
 * a new sound and hands it to the SoundManager, so the effect switch and the table limit apply
 * there. The stadium ambience is a chain of single plays, each started by the completion of the
 * one before. The menu music runs on vMusicChannel instead and takes only its on/off switch from
 * the manager; vMusicFade holds the id of the fade working on that channel, and a new fade kills
 * the old one first.
 */
#include "app/SoundList.h"

#include <cmath>

#include "app/Global.h"
#include "app/MatchLink.h"
#include "runtime/host/Host.h"
#include "runtime/sound/Sound.h"
#include "runtime/tween/Tweenable.h"

namespace {

constexpr int MIN_INTERVAL_MS = 80;
constexpr int DRAG_TICK_MS = 100;
constexpr double AMBIENCE_VOLUME = 0.1;
constexpr double MUSIC_FADE_SECONDS = 1;
constexpr int MUSIC_LOOPS = 10000;

}  // namespace

SoundList::SoundList() : vManager(rt::make<SoundManager>()) { refreshConfig(); }

SoundList::~SoundList() {
    // The menu music is not in the manager's table, so the manager's own teardown would not stop
    // it.
    if (vMusicChannel) vMusicChannel->stop();
}

std::shared_ptr<rt::SoundChannel> SoundList::play(const std::string& sound, double volume,
                                                  std::function<void()> callback) {
    // A missing sound must not reach the manager as "no sound", which would stop every effect.
    auto instance = rt::Sound::createEmbedded(sound);
    if (!instance) {
        Global::myTrace("SoundList.play sound not found " + sound);
        return nullptr;
    }
    // One play, no post-wait. When the manager refuses it (switch off, table full, no channel) the
    // result is null and the callback never runs.
    return vManager->playSound(instance, volume, 1, std::move(callback), 0);
}

bool SoundList::gate(int& stamp) {
    int now = rt::getTimer();
    // A refused call leaves the stamp alone, so a steady stream still sounds: after a play at
    // 1000, an event at 1050 is refused and one at 1080 plays.
    if (now - stamp < MIN_INTERVAL_MS) return false;
    stamp = now;
    return true;
}

void SoundList::refreshConfig() { vManager->onConfigReady(); }
void SoundList::onButton() { play(BUTTON, 1); }
void SoundList::onSlide() { play(SLIDE, 1); }
void SoundList::onGift() { play(GIFT, 1); }

void SoundList::onCoin() {
    if (gate(vLastOnCoin)) play(SCORE, 0.6);
}

void SoundList::onXP() {
    if (gate(vLastOnXP)) play(SCORE, 0.5);
}

void SoundList::onTrophy() {
    if (gate(vLastOnTrophy)) play(SCORE, 0.5);
}

std::shared_ptr<rt::SoundChannel> SoundList::playLoop(const std::string& sound, uint64_t chain, bool inGame) {
    std::weak_ptr<void> alive = lifetimeToken();
    return play(sound, AMBIENCE_VOLUME, [this, alive, chain, inGame] {
        // The manager is shared and may outlive this object, so the token is tested before any
        // member is touched.
        if (alive.expired()) return;
        if (inGame && chain == vGameLoopChain) afterLoopGame();
        if (!inGame && chain == vAroundGameChain) afterAroundGame();
    });
}

void SoundList::onGameStart() {
    play(WHISTLE, 0.3);
    stopAroundGame();
    stopGameLoop();
    // The stop above already retired the old chain; this number marks the new one. From 4, the
    // stop gives 5 and the start 6, so a late callback holding 4 is ignored.
    vGameLoop = playLoop(STADIUM_GAME, ++vGameLoopChain, true);
}

void SoundList::afterLoopGame() {
    // Null after a stop, or when the last play did not start; the loop then ends until the next
    // onGameStart().
    if (!vGameLoop) return;
    vGameLoop = playLoop(STADIUM_GAME, vGameLoopChain, true);
}

void SoundList::stopGameLoop() {
    // Stopping the channel does not take the entry out of the manager's table, so its callback
    // still fires later. The new number makes that callback do nothing.
    ++vGameLoopChain;
    if (!vGameLoop) return;
    vGameLoop->stop();
    vGameLoop = nullptr;
}

void SoundList::aroundGame() {
    stopGameLoop();
    stopAroundGame();
    vAroundGame = playLoop(STADIUM_AROUND, ++vAroundGameChain, false);
}

void SoundList::afterAroundGame() {
    if (!vAroundGame) return;
    vAroundGame = playLoop(STADIUM_AROUND, vAroundGameChain, false);
}

void SoundList::stopAroundGame() {
    ++vAroundGameChain;
    if (!vAroundGame) return;
    vAroundGame->stop();
    vAroundGame = nullptr;
}

void SoundList::onGameEnd() {
    play(WHISTLE_END, 0.3);
    stopGameLoop();
    aroundGame();
}

void SoundList::onDragTick() {
    MatchLink* match = Global::gameLink();
    if (match == nullptr || !match->hasTouchControls()) return;
    double now = rt::getTimer();
    if (now < vLastDragTick + DRAG_TICK_MS) return;
    vLastDragTick = now;
    play(ARROW_DRAG, 1);
}

void SoundList::onGoalWon() { play(POINT_WIN, 1.5); }
void SoundList::onGoalLost() { play(POINT_LOSE, 1.5); }
void SoundList::onPlayerFall() { play(FALL, 1); }
void SoundList::onTimerTick() { play(TIMER_GO, 2); }
void SoundList::onSuddenDeathStarted() { play(SUDDEN_DEATH, 0.7); }

void SoundList::randomPunch(double volume) {
    auto k = static_cast<int>(std::floor(rt::randomUnit() * 3));
    // The clamp keeps the index in the array even for a draw of exactly 1; a draw of 0.7 gives
    // 2.1, so the third sound.
    play(PUNCH[std::min(std::max(k, 0), 2)], volume);
}

void SoundList::onImpact() {
    if (gate(vLastOnImpact)) randomPunch(0.3);
}

void SoundList::koSFX() {
    // Shares its stamp with onImpact(), so whichever comes second within 80 ms is silent.
    if (gate(vLastOnImpact)) randomPunch(0.15);
}

void SoundList::onImpactSoft() {
    if (gate(vLastOnImpactSoft)) play(CONTACT, 0.3);
}

void SoundList::onHitBall() {
    if (gate(vLastOnHitBall)) play(BALL, 2);
}

void SoundList::onImpactWall(double strength) {
    if (gate(vLastOnImpactWall)) play(BALL, strength);
}

void SoundList::firework() {
    auto k = static_cast<int>(rt::randomUnit() * 5);
    play(FIREWORKS[std::min(std::max(k, 0), 4)], 0.5);
}

void SoundList::tweenMusicVolume(double to, std::function<void()> onComplete) {
    if (!vMusicChannel) return;
    std::weak_ptr<rt::SoundChannel> weak = vMusicChannel;
    auto volume = std::make_shared<rt::PropertyAccessor>();
    volume->add(
        "volume",
        [weak] {
            auto c = weak.lock();
            return c ? c->soundTransform().volume : 0.0;
        },
        [weak](double v) {
            if (auto c = weak.lock()) c->setSoundTransform(rt::SoundTransform(v, c->soundTransform().pan));
        });
    // Two fades writing the same volume would fight, so the running one ends first.
    rt::Tween::kill(vMusicFade);
    rt::TweenVars vars;
    vars.set("volume", to).ownedBy(this);
    vars.onComplete = std::move(onComplete);
    vMusicFade = rt::Tween::to(rt::TweenTarget::accessor(vMusicChannel.get(), vMusicChannel, volume),
                               MUSIC_FADE_SECONDS, std::move(vars));
}

void SoundList::playMusic(double volume) {
    if (vManager->vMusicVolume == 0) return;
    if (vMusicChannel) {
        // A fade still running (stopMusic, deactivation) would otherwise end the music asked for.
        rt::Tween::kill(vMusicFade);
        vMusicFade = 0;
        vMusicChannel->setSoundTransform(rt::SoundTransform(volume, 0));
        return;
    }
    auto music = rt::Sound::createEmbedded(MENU_MUSIC);
    if (!music) {
        Global::myTrace("SoundList.playMusic sound not found " + MENU_MUSIC);
        return;
    }
    vMusicChannel = music->play(0, MUSIC_LOOPS, rt::SoundTransform(volume, 0));
}

void SoundList::stopMusic() {
    if (!vMusicChannel) return;
    tweenMusicVolume(0, [this] {
        // The channel stays set until the fade ends, so playMusic() within that second takes it
        // over instead of starting a second one.
        vMusicFade = 0;
        killMusic();
    });
}

void SoundList::killMusic() {
    rt::Tween::kill(vMusicFade);
    vMusicFade = 0;
    if (!vMusicChannel) return;
    vMusicChannel->stop();
    vMusicChannel = nullptr;
}

void SoundList::afterToggleMusic() {
    if (vManager->vMusicVolume != 0) playMusic(0.04);
    else killMusic();
}

void SoundList::onDeactivate() {
    if (vManager->vMusicVolume == 0 || !vMusicChannel) return;
    // Read before the fade begins. The channel plays on silently, which lets onReactivate() fade
    // it back up without a restart.
    vSaveMusicVolume = vMusicChannel->soundTransform().volume;
    tweenMusicVolume(0, [this] { vMusicFade = 0; });
}

void SoundList::onReactivate() {
    if (vManager->vMusicVolume == 0 || !vMusicChannel) return;
    tweenMusicVolume(vSaveMusicVolume, [this] { vMusicFade = 0; });
}
