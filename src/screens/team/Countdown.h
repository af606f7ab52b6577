#pragma once
// The clock of a timed job (training, injury, recruitment, the next free card, a shop offer):
// it counts down locally from the seconds its owner gives, showing the time left and a clock
// whose arrow jumps a quarter turn every second. Given a piece, it offers the speed-up (gold,
// or a "BV" card for an injury); at zero the clock gives way to a finish button, and an
// injury that runs out ends by itself. Made still (autoStart false) it only shows a time.
//
// It wakes only when what it shows changes: when the seconds left, rounded, go down by one
// (the text may change then) and when they run out, not every frame, so that a clock of
// "3h 59m" on a still screen costs a frame a second besides its arrow's turns.
//
// Everything it starts (the start 0.1 s after creation, the second tick, the count's wake,
// the backend answers) belongs to the widget and ends with it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "runtime/display/MovieClip.h"

namespace rt {
class TextField;
}
class Online_Char;
class PersoForm;
class ButtonTextBitmap;

class Countdown : public rt::MovieClip {
public:
    using Callback = std::function<void()>;

    Countdown(Callback callback, double time, bool autoStart = true, std::shared_ptr<Online_Char> piece = nullptr,
              PersoForm* form = nullptr, Callback waitingCallback = nullptr);
    ~Countdown() override;

    Callback vCallback;
    double vTime0;
    double vTime;
    std::shared_ptr<rt::MovieClip> vGraf;
    std::shared_ptr<rt::MovieClip> vSpeedUp;
    std::shared_ptr<Online_Char> vSpeedUpChar;
    PersoForm* vPersoForm = nullptr;  // the form the widget sits on (see form())
    Callback vWaitingCallback;
    bool vAutoStart;
    int vTickRotation = 0;
    bool vSpeedUpRunning = false;
    std::shared_ptr<ButtonTextBitmap> vFinishButton;
    Callback vFinishCallbackForced;
    int vFinishButtonDeltaY = 15;

    // Builds the art and starts counting; runs by itself 0.1 s after construction (a second
    // call does nothing, so an owner that rasterises the widget at once may call it first).
    void init();
    void forceFinishCallback(Callback f) { vFinishCallbackForced = std::move(f); }
    void askSpeedUp();
    void refreshTime();
    // Counts the time gone since the last count, shows it, and wakes again when it next must.
    void onFrame();
    void nextTick();
    void stopTimer();
    void destroy(rt::Event* event = nullptr);
    void showFinishButton();
    void doFinish(rt::Event* event = nullptr);
    void afterFinish(const std::shared_ptr<nlohmann::json>& data);
    void onSpeedUpConfirm(bool yes);
    void goBuyGold(bool yes);
    void afterSpeedUp(bool success, const std::shared_ptr<nlohmann::json>& data);
    void setRefreshIcon();

    // The time text of a number of seconds in the language's units: "1d 0h", "1h 5m",
    // "5m 30s" in English, "" for zero.
    static std::string formatTime(double seconds);
    // Makes the time text smaller until it fits its field.
    static void fitTime(rt::TextField& field);
    static constexpr double TIME_MIN_SIZE = 10;
    // The gold to end a job of that many seconds now; nullopt when the session has no price.
    static std::optional<int> speedUpCost(int seconds);

private:
    // The form while it lives; null without one or once it is gone.
    PersoForm* form() const { return vPersoForm && !vPersoFormAlive.expired() ? vPersoForm : nullptr; }
    void onClickSpeedUp(rt::Event& event);
    void onRemoved(rt::Event& event);
    void onFinishTap(rt::Event& event) { doFinish(&event); }
    // Wakes the count when the shown time next changes or runs out.
    void countLater();
    bool vInitDone = false;
    bool vListening = false;
    uint64_t vCountCall = 0;  // the count's next wake (0: none)
    bool vWantsRefreshIcon = false;
    std::weak_ptr<void> vPersoFormAlive;
};
