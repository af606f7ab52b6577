#pragma once
// The game's sound engine: short effects kept in a bounded table of active effects that is
// checked once a frame (repeats, post-waits, completion functions), the player's effect and
// music switches from the local store, music by name with repetitions, pause and resume, and
// effects or music given by name (an embedded sound class, else a file of the package's
// assets folder, one effect file loading at a time with a queue for the rest).
//
// It derives from MovieClip only to receive the frame event; it is never displayed.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"
#include "runtime/sound/Sound.h"
#include "runtime/sound/SoundChannel.h"
#include "runtime/sound/SoundTransform.h"

class SoundManager : public rt::MovieClip {
public:
    // One active effect, from its first play until it ends.
    struct SFXEntry {
        std::shared_ptr<rt::SoundChannel> sndChn;
        std::shared_ptr<rt::Sound> vSound;
        double vLoop = 0;
        double vPostWait = 0;
        int vPauseTimer = 0;
        double sndEndTimer = 0;
        double sndVolume = 0;
        std::function<void()> vFun;
    };
    using SFXEntryPtr = std::shared_ptr<SFXEntry>;
    // An effect file waiting for the current load to end.
    struct QueuedSFX {
        std::string vID;
        double vSFXVolumeTmp = 0;
        std::function<void()> vSFXFunTmp;
        double vSFXPostWait = 0;
        double vSFXLoop = 0;
    };

    static constexpr int MAX_SFX = 20;

    SoundManager();
    ~SoundManager() override;

    // The shared instance, made on first use.
    static std::shared_ptr<SoundManager> getInstance();

    int vMusicVolume = 100;
    int vSFXVolume = 100;
    bool vGlobalVolume = true;
    bool vPause = false;
    int vPauseTimer = 0;
    std::vector<SFXEntryPtr> vSFXTab;
    bool vEnterFrameSFX = false;
    std::shared_ptr<rt::Sound> vSFXTmp;
    double vSFXVolumeTmp;
    std::function<void()> vSFXFunTmp;
    double vSFXPostWait;
    double vSFXLoop;
    std::deque<QueuedSFX> vSFXQueueList;
    std::shared_ptr<rt::Sound> vMusic;
    std::shared_ptr<rt::Sound> vNextMusic;
    std::shared_ptr<rt::SoundChannel> vMusicChannel;
    std::optional<rt::SoundTransform> vMusicTransform;
    bool vMusicIsPlaying = false;
    double vVolume = 0;
    double vNextVolume = 1;
    double vFadeSpeed = 1.0 / 30;
    double vMusicStart = 0;
    double vMusicEnd = 0;
    bool vFade = false;
    int vMusicLoop = 0;
    std::shared_ptr<rt::Sound> vMusicTmp;
    double vMusicVolumeTmp;
    double vMusicStartTmp;
    double vMusicEndTmp;
    bool vMusicFadeTmp = false;
    double vMusicLoopTmp;
    std::optional<std::string> vMusicID;
    double vMusicPausePosition;
    std::optional<rt::SoundTransform> vMusicPauseST;

    // Reads the effect and music switches from the store; applies the music switch at once.
    virtual void onConfigReady();
    // Starts an effect; its channel, or null when nothing started. A null sound clears all effects.
    virtual std::shared_ptr<rt::SoundChannel> playSound(std::shared_ptr<rt::Sound> sound = nullptr, double volume = 1,
                                                        int loops = 1, std::function<void()> callback = nullptr,
                                                        double postWait = 0);
    virtual SFXEntryPtr playFX(const std::string& name, double volume = 1, int loops = 1,
                               std::function<void()> callback = nullptr, double postWait = 0);
    virtual void stopMusic();
    virtual void pauseLoop();
    virtual void resumeLoop();
    virtual void onDeactivate();
    virtual void onActivate();
    virtual void onDestroyGame();
    virtual void pauseAll();
    virtual void resumeAll();
    // Starts an effect by name: the entry when it started at once, else null. An empty name
    // clears every effect, the pending load and the queue.
    virtual SFXEntryPtr playSFX(const std::string& name = "", double volume = 1, double loops = 1,
                                std::function<void()> callback = nullptr, double postWait = 0);
    virtual void handleSFXIOError(rt::Event& event);
    virtual void loadSFXComplete(rt::Event& event);
    // Plays music by name (-1 loops: without end); an empty name stops the music.
    virtual void playMusic(const std::string& name = "", double volume = 1, int loops = -1);
    virtual void handleMusicIOError(rt::Event& event);
    virtual void loadMusicComplete(rt::Event& event);
    virtual void playMusicForReal(std::shared_ptr<rt::Sound> sound = nullptr);
    virtual void musicIsComplete(rt::Event& event);
    virtual void CheckSFX(rt::Event& event);
    virtual void clearSFX(size_t index);
    virtual void killSFX(const SFXEntryPtr& entry);
    virtual void musicStop();
    virtual void destroy();

private:
    static inline std::shared_ptr<SoundManager> current;

    double effectVolume(double requested) const;
    double musicVolume() const;
    // Starts `sound` once from `startMs` at `volume`; null when the runtime gives no channel.
    static std::shared_ptr<rt::SoundChannel> startOnce(const std::shared_ptr<rt::Sound>& sound, double startMs,
                                                       double volume);
    // Fills a new entry for a play that has started and appends it to the table.
    SFXEntryPtr addEntry(std::shared_ptr<rt::SoundChannel> channel, std::shared_ptr<rt::Sound> sound, double volume,
                         double loops, std::function<void()> callback, double postWait);
    void clearAllSFX();
    // Every effect, the effect file loading and the queue.
    void dropEffects();
    // The music playing (its channel stopped).
    void dropMusic();
    // A music that got no channel: dropped alone, the effects play on.
    void dropFailedMusic();
    // Everything: the effects, the music and both loads. The one way sounds end, from
    // destroy() and from the destructor (which must not call a derived destroy()).
    void teardown();
    // The load listeners of an effect file or of a music file.
    void listenLoad(rt::Sound& sound, bool music, bool on);
    void cancelSFXLoad();
    void clearSFXRequest();
    void startSFXLoad(const std::string& name);
    void listenFrames(bool on);
    void listenMusicComplete(bool on);
    void cancelMusicLoad();
};
