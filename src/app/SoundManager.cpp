/*
 * Plays short effects and one music at a time over the runtime's channels. An effect that gets a
 * channel becomes an entry in vSFXTab, and CheckSFX() walks that table each frame to repeat,
 * complete and remove entries. For names that are not embedded, vSFXTmp marks the one effect load
 * under way, its settings wait in the fields beside it, and later requests queue. Music passes
 * from vMusicTmp to vMusic in playMusicForReal() and repeats on its channel's completion event.
 * Pausing discards the effects but keeps the music's position for resumeAll().
 */
#include "app/SoundManager.h"

#include <cmath>

#include "app/Global.h"
#include "app/Store.h"
#include "runtime/host/Host.h"
#include "runtime/value/Numbers.h"
#include "util/Strings.h"

namespace {

double clockMs() { return rt::getTimer(); }

// "a,b,c": one of the parts at random (no trimming).
std::string pickVariant(const std::string& name) {
    if (name.find(',') == std::string::npos) return name;
    std::vector<std::string> parts = strings::split(name, ',');
    auto index = static_cast<size_t>(std::floor(rt::randomUnit() * static_cast<double>(parts.size())));
    // With "a,b,c" a draw of 0.5 gives 1.5, so index 1 and "b". The minimum covers a draw of
    // exactly 1.
    return parts[std::min(index, parts.size() - 1)];
}

// The store's switches are off when they equal 0 by the loose rule (0, false, "0", "").
int switchPercent(const std::string& key) { return store::value(key).looseEquals(rt::Value(0)) ? 0 : 100; }

}  // namespace

SoundManager::SoundManager()
    : vSFXVolumeTmp(rt::NaN),
      vSFXPostWait(rt::NaN),
      vSFXLoop(rt::NaN),
      vMusicVolumeTmp(rt::NaN),
      vMusicStartTmp(rt::NaN),
      vMusicEndTmp(rt::NaN),
      vMusicLoopTmp(rt::NaN),
      vMusicPausePosition(rt::NaN) {
    // The clip's own timeline, inherited from MovieClip; it has no bearing on sounds.
    stop();
}

SoundManager::~SoundManager() { teardown(); }

std::shared_ptr<SoundManager> SoundManager::getInstance() {
    // Separate from a manager made directly, such as the one SoundList makes for itself: tables,
    // switches and music are not shared between them.
    if (!current) current = rt::make<SoundManager>();
    return current;
}

// The switch is a percentage: 100 * 0.6 / 100 gives 0.6, and a switch at 0 gives silence. Requests
// above 1 are passed on as they are.
double SoundManager::effectVolume(double requested) const { return vGlobalVolume ? vSFXVolume * requested / 100 : 0; }

double SoundManager::musicVolume() const { return vGlobalVolume ? vVolume * vMusicVolume / 100 : 0; }

std::shared_ptr<rt::SoundChannel> SoundManager::startOnce(const std::shared_ptr<rt::Sound>& sound, double startMs,
                                                          double volume) {
    if (!sound) return nullptr;
    // The runtime is asked for no repeats; the manager counts them itself, in CheckSFX() for
    // effects and musicIsComplete() for music.
    return sound->play(startMs, 0, rt::SoundTransform(volume, 0));
}

void SoundManager::onConfigReady() {
    vSFXVolume = switchPercent("sound");
    vMusicVolume = switchPercent("music");
    // Music switched off keeps running at volume 0 and vVolume is kept, so switching it on again
    // restores the level. Effects already playing keep the volume they started with.
    if (vMusicIsPlaying && vGlobalVolume && vMusicChannel) {
        rt::SoundTransform t = vMusicChannel->soundTransform();
        t.volume = vVolume * vMusicVolume / 100;
        vMusicTransform = t;
        vMusicChannel->setSoundTransform(t);
    }
}

SoundManager::SFXEntryPtr SoundManager::addEntry(std::shared_ptr<rt::SoundChannel> channel,
                                                 std::shared_ptr<rt::Sound> sound, double volume, double loops,
                                                 std::function<void()> callback, double postWait) {
    auto e = std::make_shared<SFXEntry>();
    e->sndChn = std::move(channel);
    e->vLoop = loops;
    e->vPostWait = postWait;
    e->vPauseTimer = 0;
    // In milliseconds, while the post-wait is in seconds and counts only on the last play: started
    // at 1000 with a length of 500, one loop and a post-wait of 2, this gives 3500. The length is
    // read before the sound is moved below.
    e->sndEndTimer = clockMs() + sound->length() + (loops == 1 ? postWait * 1000 : 0);
    e->vSound = std::move(sound);
    // The volume as requested, not scaled, so that each repeat applies the switch as it stands
    // then.
    e->sndVolume = volume;
    e->vFun = std::move(callback);
    vSFXTab.push_back(e);
    if (!vEnterFrameSFX) listenFrames(true);
    return e;
}

std::shared_ptr<rt::SoundChannel> SoundManager::playSound(std::shared_ptr<rt::Sound> sound, double volume, int loops,
                                                          std::function<void()> callback, double postWait) {
    if (vSFXVolume == 0) return nullptr;
    if (!sound) {
        clearAllSFX();
        return nullptr;
    }
    // A full table refuses the new effect and leaves the playing ones alone.
    if (vSFXTab.size() >= MAX_SFX) return nullptr;
    // A play that gets no channel (every voice busy) is dropped alone.
    auto channel = startOnce(sound, 0, effectVolume(volume));
    if (!channel) return nullptr;
    addEntry(channel, std::move(sound), volume, loops, std::move(callback), postWait);
    return channel;
}

SoundManager::SFXEntryPtr SoundManager::playFX(const std::string& name, double volume, int loops,
                                               std::function<void()> callback, double postWait) {
    return playSFX(name, volume, loops, std::move(callback), postWait);
}

void SoundManager::clearAllSFX() {
    // Only stops channels and empties slots: the completion functions of cleared effects are never
    // called.
    for (size_t i = 0; i < vSFXTab.size(); ++i) clearSFX(i);
    vSFXTab.clear();
    listenFrames(false);
}

void SoundManager::clearSFXRequest() {
    vSFXTmp = nullptr;
    vSFXFunTmp = nullptr;
    vSFXVolumeTmp = 0;
    vSFXPostWait = 0;
    vSFXLoop = 0;
}

void SoundManager::listenLoad(rt::Sound& sound, bool music, bool on) {
    auto complete = music ? &SoundManager::loadMusicComplete : &SoundManager::loadSFXComplete;
    auto error = music ? &SoundManager::handleMusicIOError : &SoundManager::handleSFXIOError;
    if (on) {
        sound.addEventListener(rt::Event::COMPLETE, this, complete);
        sound.addEventListener(rt::Event::IO_ERROR, this, error);
    } else {
        sound.removeEventListener(rt::Event::COMPLETE, this, complete);
        sound.removeEventListener(rt::Event::IO_ERROR, this, error);
    }
}

void SoundManager::cancelSFXLoad() {
    if (!vSFXTmp) return;
    // Listeners go before the close, so a cancelled load cannot come back as complete or failed.
    // The pointer stays set; clearSFXRequest() resets it.
    listenLoad(*vSFXTmp, false, false);
    vSFXTmp->close();
}

SoundManager::SFXEntryPtr SoundManager::playSFX(const std::string& pName, double volume, double loops,
                                                std::function<void()> callback, double postWait) {
    if (pName.empty()) {
        dropEffects();
        return nullptr;
    }
    // The variant is drawn once, here, so a queued request already holds its final name.
    std::string name = pickVariant(pName);
    if (vSFXTab.size() >= MAX_SFX) return nullptr;
    if (rt::Sound::hasEmbedded(name)) {
        auto sound = rt::Sound::createEmbedded(name);
        // Unlike playSound(), the effect switch is not tested: when off, the effect runs at volume
        // 0 and its callback still comes.
        auto channel = sound ? startOnce(sound, 0, effectVolume(volume)) : nullptr;
        if (!channel) return nullptr;
        return addEntry(channel, sound, volume, loops, std::move(callback), postWait);
    }
    // A load under way owns the single set of request fields; writing them now would give its
    // sound the wrong volume and callback.
    if (vSFXTmp) {
        vSFXQueueList.push_back(QueuedSFX{name, volume, std::move(callback), postWait, loops});
        return nullptr;
    }
    vSFXVolumeTmp = volume;
    vSFXFunTmp = std::move(callback);
    vSFXPostWait = postWait;
    vSFXLoop = loops;
    startSFXLoad(name);
    return nullptr;
}

void SoundManager::startSFXLoad(const std::string& name) {
    vSFXTmp = std::make_shared<rt::Sound>();
    // Listening starts before the load, so neither outcome can be missed.
    listenLoad(*vSFXTmp, false, true);
    vSFXTmp->load(name);
}

void SoundManager::loadSFXComplete(rt::Event&) {
    if (vSFXTmp) {
        auto sound = vSFXTmp;
        listenLoad(*sound, false, false);
        // Without a channel the loaded effect is dropped and the queue goes on.
        if (auto channel = startOnce(sound, 0, effectVolume(vSFXVolumeTmp)))
            addEntry(channel, sound, vSFXVolumeTmp, vSFXLoop, vSFXFunTmp, vSFXPostWait);
    }
    // Frees the request fields before the next one fills them. With A loading and B and C queued,
    // A's completion plays A, starts loading B and leaves C waiting.
    clearSFXRequest();
    if (vSFXQueueList.empty()) return;
    QueuedSFX next = std::move(vSFXQueueList.front());
    vSFXQueueList.pop_front();
    vSFXVolumeTmp = next.vSFXVolumeTmp;
    vSFXFunTmp = std::move(next.vSFXFunTmp);
    vSFXPostWait = next.vSFXPostWait;
    vSFXLoop = next.vSFXLoop;
    startSFXLoad(next.vID);
}

// A file that cannot be read drops its request and lets the queue go on, so that one missing
// file never holds back the effects asked for after it.
void SoundManager::handleSFXIOError(rt::Event& event) {
    if (vSFXTmp) listenLoad(*vSFXTmp, false, false);
    // With no pending sound, loadSFXComplete() skips the play and only moves the queue on.
    vSFXTmp = nullptr;
    loadSFXComplete(event);
}

void SoundManager::cancelMusicLoad() {
    if (!vMusicTmp) return;
    listenLoad(*vMusicTmp, true, false);
    vMusicTmp->close();
}

void SoundManager::playMusic(const std::string& pName, double volume, int loops) {
    if (pName.empty()) {
        // Forgetting the name lets the same music be asked for again later.
        vMusicID.reset();
        vNextMusic = nullptr;
        musicStop();
        return;
    }
    if (vPause) return;
    std::string name = pickVariant(pName);
    // Already playing or loading: it goes on untouched, and the new volume and loop count are
    // ignored. For a list of variants the comparison is with the one just drawn.
    if (vMusicID && *vMusicID == name) return;
    vMusicID = name;
    // The latest request wins: a music file still loading is abandoned.
    if (vMusicTmp) {
        cancelMusicLoad();
        vMusicTmp = nullptr;
        vMusicVolumeTmp = 0;
        vMusicLoopTmp = 0;
    }
    vMusicVolumeTmp = volume;
    vMusicLoopTmp = loops;
    if (rt::Sound::hasEmbedded(name)) {
        vMusicTmp = rt::Sound::createEmbedded(name);
        playMusicForReal();
        return;
    }
    vMusicTmp = std::make_shared<rt::Sound>();
    listenLoad(*vMusicTmp, true, true);
    vMusicTmp->load(name);
}

void SoundManager::stopMusic() { playMusic("", 1, -1); }

void SoundManager::loadMusicComplete(rt::Event&) {
    if (!vMusicTmp) return;
    listenLoad(*vMusicTmp, true, false);
    playMusicForReal();
}

void SoundManager::handleMusicIOError(rt::Event&) {
    // The music already playing is unaffected, since it is replaced only in playMusicForReal().
    if (vMusicTmp) listenLoad(*vMusicTmp, true, false);
    vMusicTmp = nullptr;
    vMusicVolumeTmp = vMusicStartTmp = vMusicEndTmp = vMusicLoopTmp = 0;
    vMusicFadeTmp = true;
}

void SoundManager::listenMusicComplete(bool on) {
    if (!vMusicChannel) return;
    if (on) vMusicChannel->addEventListener(rt::Event::SOUND_COMPLETE, this, &SoundManager::musicIsComplete);
    else vMusicChannel->removeEventListener(rt::Event::SOUND_COMPLETE, this, &SoundManager::musicIsComplete);
}

void SoundManager::playMusicForReal(std::shared_ptr<rt::Sound> sound) {
    // Has to come before the volume is set, because musicStop() zeroes vVolume and musicVolume()
    // below needs the new value.
    if (vMusicIsPlaying) musicStop();
    vMusic = sound ? std::move(sound) : vMusicTmp;
    vMusicTmp = nullptr;
    vNextMusic = nullptr;
    vVolume = vMusicVolumeTmp;
    vNextVolume = 0;
    vMusicLoop = rt::toInt(vMusicLoopTmp);
    vMusicChannel = startOnce(vMusic, 0, musicVolume());
    if (!vMusicChannel) {
        dropFailedMusic();
        return;
    }
    vMusicIsPlaying = true;
    if (!vPause) {
        listenMusicComplete(true);
        return;
    }
    // The load ended during a pause. pauseAll() returns at once when already paused, so the flag
    // is lowered first; it then records the position and stops the new channel until resumeAll().
    vPause = false;
    pauseAll();
}

void SoundManager::musicIsComplete(rt::Event& event) {
    if (auto* channel = dynamic_cast<rt::SoundChannel*>(event.currentTarget()))
        channel->removeEventListener(rt::Event::SOUND_COMPLETE, this, &SoundManager::musicIsComplete);
    if (vPause) return;
    // A count of 3 gives three plays in all: 3 to 2 and 2 to 1 start again, 1 to 0 ends. A
    // negative count is never lowered and never reaches 0, so it repeats without end.
    if (vMusicLoop > 0) vMusicLoop -= 1;
    if (vMusicLoop == 0) return;
    if (vMusicChannel) {
        vMusicChannel->stop();
        vMusicChannel = nullptr;
    }
    vMusicChannel = startOnce(vMusic, 0, musicVolume());
    if (!vMusicChannel) {
        dropFailedMusic();
        return;
    }
    if (!vPause) {
        listenMusicComplete(true);
        return;
    }
    vPause = false;
    pauseAll();
}

void SoundManager::musicStop() {
    vVolume = vNextVolume = 0;
    dropMusic();
}

void SoundManager::dropMusic() {
    if (vMusicChannel) {
        // Works on the current vMusicChannel, so it must run before the pointer is cleared.
        // vMusicID is left to the callers.
        listenMusicComplete(false);
        vMusicChannel->stop();
        vMusicChannel = nullptr;
    }
    vMusic = nullptr;
    vNextMusic = nullptr;
    vMusicIsPlaying = false;
}

void SoundManager::dropFailedMusic() {
    dropMusic();
    // Not playing: the same music asked for again starts it anew.
    vMusicID.reset();
}

void SoundManager::pauseLoop() { pauseAll(); }
void SoundManager::resumeLoop() { resumeAll(); }
void SoundManager::onDeactivate() { pauseLoop(); }
void SoundManager::onActivate() { resumeLoop(); }
void SoundManager::onDestroyGame() { destroy(); }

void SoundManager::pauseAll() {
    if (vPause) return;
    vPause = true;
    vPauseTimer = rt::getTimer();
    if (vMusicChannel) {
        listenMusicComplete(false);
        // Position is read before the stop. The stopped channel stays in vMusicChannel, which is
        // how resumeAll() knows there is music to restart.
        vMusicPausePosition = vMusicChannel->position();
        vMusicPauseST = vMusicChannel->soundTransform();
        vMusicChannel->stop();
    }
    // The empty name drops all effects, the pending load and the queue; none of them return on
    // resume.
    playSFX("", 1, 1, nullptr, 0);
}

void SoundManager::resumeAll() {
    if (!vPause) return;
    vPause = false;
    if (!vMusicChannel || !vMusic) return;
    // A new channel from the saved position, which needs its own completion listener. The volume
    // is worked out again, so a switch changed during the pause takes effect.
    vMusicChannel = startOnce(vMusic, vMusicPausePosition, musicVolume());
    if (!vMusicChannel) {
        dropFailedMusic();
        return;
    }
    listenMusicComplete(true);
}

void SoundManager::listenFrames(bool on) {
    if (on) addEventListener(rt::Event::ENTER_FRAME, this, &SoundManager::CheckSFX);
    else removeEventListener(rt::Event::ENTER_FRAME, this, &SoundManager::CheckSFX);
    vEnterFrameSFX = on;
}

void SoundManager::CheckSFX(rt::Event&) {
    // The frame listener removes itself once there is nothing to watch; addEntry() puts it back.
    if (vSFXTab.empty()) {
        listenFrames(false);
        return;
    }
    if (vPause) return;
    double now = clockMs();
    size_t i = 0;
    while (i < vSFXTab.size()) {
        // This copy keeps the entry alive even if its completion function clears the table.
        SFXEntryPtr e = vSFXTab[i];
        if (e) {
            bool over =
                now >= e->sndEndTimer || (e->sndChn && e->vSound && e->sndChn->position() >= e->vSound->length());
            if (!over) {
                ++i;
                continue;
            }
            // Counts the play just ended: a loop count of 3 restarts at 2 and 1, then finishes at
            // 0. A restart that gets no channel falls through and finishes the effect early,
            // completion included.
            e->vLoop -= 1;
            if (e->vLoop > 0) {
                e->sndChn = nullptr;
                e->sndChn = startOnce(e->vSound, 0, effectVolume(e->sndVolume));
                if (e->sndChn) {
                    e->sndEndTimer = clockMs() + e->vSound->length() + (e->vLoop == 1 ? e->vPostWait * 1000 : 0);
                    ++i;
                    continue;
                }
            }
            if (e->vFun) {
                // Taken out of the entry before the call, so it cannot run twice if the entry is
                // met again.
                auto fn = std::move(e->vFun);
                e->vFun = nullptr;
                fn();
            }
        }
        // The completion may have cleared the table; the slot is looked up again.
        if (i < vSFXTab.size() && vSFXTab[i] == e) {
            clearSFX(i);
            // The index is not advanced, because the next entry has moved into this slot. Effects
            // the completion started were appended at the end and are reached in this same pass.
            vSFXTab.erase(vSFXTab.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (i < vSFXTab.size() && !vSFXTab[i]) {
            vSFXTab.erase(vSFXTab.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void SoundManager::clearSFX(size_t index) {
    if (index >= vSFXTab.size() || !vSFXTab[index]) return;
    if (vSFXTab[index]->sndChn) vSFXTab[index]->sndChn->stop();
    // Leaves an empty slot so that other indexes stay valid; erasing is up to the caller.
    vSFXTab[index] = nullptr;
}

void SoundManager::killSFX(const SFXEntryPtr& entry) {
    for (size_t i = 0; i < vSFXTab.size(); ++i) {
        if (vSFXTab[i] != entry) continue;
        // Ends the effect without calling its completion function.
        clearSFX(i);
        vSFXTab.erase(vSFXTab.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

void SoundManager::dropEffects() {
    clearAllSFX();
    // Must precede clearSFXRequest(), which drops the pointer that the cancelling needs.
    cancelSFXLoad();
    clearSFXRequest();
    vSFXQueueList.clear();
}

void SoundManager::teardown() {
    // Flags return to their starting values, so a manager torn down by destroy() is not left muted
    // or paused.
    vGlobalVolume = true;
    vPause = false;
    dropEffects();
    dropMusic();
    cancelMusicLoad();
    vMusicTmp = nullptr;
    vMusicID.reset();
}

void SoundManager::destroy() { teardown(); }
