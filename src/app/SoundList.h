#pragma once
// The game's sounds by event: each operation is named after an event and plays the embedded
// sound chosen for it through the sound manager, at a fixed volume, with random variants and
// minimum intervals where events can fire many times a second. It also runs the two stadium
// ambience loops (in the match and around it) and the menu music, which plays on a channel of
// its own with one-second fades.
#include <cstdint>
#include <memory>
#include <string>

#include "app/SoundManager.h"
#include "runtime/events/Lifetime.h"
#include "runtime/sound/SoundChannel.h"
#include "runtime/tween/Tween.h"

class SoundList : public rt::Lifetime {
public:
    // The embedded sound classes, by the event that plays them.
    static inline const std::string BUTTON = "wav_button02";
    static inline const std::string SLIDE = "wav_slide02";
    static inline const std::string GIFT = "wav_gift02";
    static inline const std::string SCORE = "wav_score01";
    static inline const std::string WHISTLE = "wav_whistle01";
    static inline const std::string STADIUM_GAME = "wav_stade02c";
    static inline const std::string STADIUM_AROUND = "wav_stade03";
    static inline const std::string WHISTLE_END = "wav_whistle_end01";
    static inline const std::string ARROW_DRAG = "wav_arrow_drag01";
    static inline const std::string POINT_WIN = "wav_point_win01";
    static inline const std::string POINT_LOSE = "wav_point_lose02";
    static inline const std::string FALL = "wav_fall02";
    static inline const std::string TIMER_GO = "wav_timer_go01";
    static inline const std::string SUDDEN_DEATH = "wav_mort_subite01";
    static inline const std::string PUNCH[3] = {"wav_punch02a", "wav_punch02b", "wav_punch02c"};
    static inline const std::string CONTACT = "wav_contact02";
    static inline const std::string BALL = "wav_ball01";
    static inline const std::string FIREWORKS[5] = {"wav_fireworks01", "wav_fireworks02", "wav_fireworks03",
                                                    "wav_fireworks04", "wav_fireworks05"};
    static inline const std::string MENU_MUSIC = "wav_vexlane02";

    SoundList();
    virtual ~SoundList();

    std::shared_ptr<SoundManager> vManager;
    int vLastOnCoin = 0;
    int vLastOnXP = 0;
    int vLastOnTrophy = 0;
    std::shared_ptr<rt::SoundChannel> vGameLoop;
    std::shared_ptr<rt::SoundChannel> vAroundGame;
    double vLastDragTick = 0;
    int vLastOnImpact = 0;
    int vLastOnImpactSoft = 0;
    int vLastOnHitBall = 0;
    int vLastOnImpactWall = 0;
    std::shared_ptr<rt::SoundChannel> vMusicChannel;
    double vSaveMusicVolume = 0;

    virtual void refreshConfig();
    virtual void onButton();
    virtual void onSlide();
    virtual void onGift();
    virtual void onCoin();
    virtual void onXP();
    virtual void onTrophy();
    virtual void onGameStart();
    virtual void afterLoopGame();
    virtual void stopGameLoop();
    virtual void aroundGame();
    virtual void afterAroundGame();
    virtual void stopAroundGame();
    virtual void onGameEnd();
    virtual void onDragTick();
    virtual void onGoalWon();
    virtual void onGoalLost();
    virtual void onPlayerFall();
    virtual void onTimerTick();
    virtual void onSuddenDeathStarted();
    virtual void onImpact();
    virtual void onImpactSoft();
    virtual void onHitBall();
    virtual void onImpactWall(double strength);
    virtual void koSFX();
    virtual void playMusic(double volume);
    virtual void stopMusic();
    virtual void killMusic();
    virtual void afterToggleMusic();
    virtual void firework();
    virtual void onDeactivate();
    virtual void onReactivate();

private:
    // Plays a new instance of the embedded sound; null when it did not start.
    std::shared_ptr<rt::SoundChannel> play(const std::string& sound, double volume,
                                           std::function<void()> callback = nullptr);
    // The minimum interval: false (and the stamp kept) within 80 ms of the last play.
    static bool gate(int& stamp);
    void randomPunch(double volume);
    // Starts one play of an ambience loop; the play's completion continues only the chain it
    // belongs to, so a stopped chain never comes back when a new one has started meanwhile.
    std::shared_ptr<rt::SoundChannel> playLoop(const std::string& sound, uint64_t chain, bool inGame);
    void tweenMusicVolume(double to, std::function<void()> onComplete);

    uint64_t vGameLoopChain = 0;
    uint64_t vAroundGameChain = 0;
    rt::TweenId vMusicFade = 0;
};
