#pragma once
// The turn loop of every match screen. The kick-off, then each turn: the turn count (and the
// sudden death it may bring), the order phase, both sides' orders from the turn's source, the
// playback; then the next turn, or a goal or a tie that the screen shows before the next
// kick-off. In a match played over the backend both sides' orders, each goal and the game
// over are exchanged with it, numbered without gaps: an exchange's number is the turn count
// plus the goals agreed so far (the game over after a deciding goal takes the next one).
//
// Where a turn's orders come from is the OrderSource: both sides on this device (the demos,
// the replay viewer), the local side against a bot (the training match, the tutorial), or the
// backend (the online match). What differs between the screens (effects, messages, the
// tutorial's steps, the rewards) stays in the screen, behind TurnScreen.
//
// The screen owns its driver. Every delayed call the driver starts and every callback it
// hands to the match belong to it: they end with the driver, and with stop(), so nothing it
// started calls into a screen or a match that is gone.
#include <functional>
#include <memory>
#include <string>

#include "runtime/events/Lifetime.h"

namespace match {

class MatchContext;
class TurnDriver;
class VRN_Bot;

// What the driver asks of the match on the screen (the match controller).
class TurnTable {
public:
    virtual ~TurnTable() = default;
    // The kick-off positions, then `callback`.
    virtual void restartRound(std::function<void()> callback, bool flag = true) = 0;
    // Counts a new turn; the callback gets 0, or the side that sudden death declares ahead.
    virtual void nextRound(std::function<void(int)> callback) = 0;
    // Opens the order phase; the callback gets the local side's orders at the launch.
    virtual void askOrders(std::function<void(const std::string&)> callback) = 0;
    // Plays both sides' orders; the callback gets 0 (no goal), 1 or 2 (the side that scored)
    // or 3 (both sides out).
    virtual void startResolution(const std::string& orders, std::function<void(int)> callback) = 0;
    // The turns counted since the match began.
    virtual int turnCount() const = 0;
    // The goals agreed with the backend, and one more.
    virtual int goalCount() const = 0;
    virtual void countGoal() = 0;
    // Sudden death is in force for both sides and effective this turn.
    virtual bool suddenDeathInPlay() const = 0;
    // Both sides have scored as often.
    virtual bool scoresLevel() const = 0;
    // Sudden death has decided: its clock stops (the HUD's timer shows zero).
    virtual void endSuddenDeath() = 0;
};

// What differs between the match screens: the driver calls these at its steps.
class TurnScreen {
public:
    virtual ~TurnScreen() = default;
    // Asked before every step: false stops the loop where it is (the screen ended or moved on).
    virtual bool turnGoesOn() const { return true; }
    // Asked before a new turn is counted: false, and the screen goes on its own way instead.
    virtual bool beforeTurn() { return true; }
    // Every turn's result, before its branch is taken.
    virtual void onTurnResult(int /*result*/) {}
    // A goal (1 or 2, the side that scored) or both sides out (3): the screen shows it and
    // then calls TurnDriver::afterGoal (or moves on by itself).
    virtual void onGoal(int result) = 0;
    // Over the backend: the other side's answer is awaited (true) or has come (false).
    virtual void onWaiting(bool /*waiting*/) {}
    // The side that has won the match (0 while none).
    virtual int winner() const { return 0; }
    // The backend ended the match (its game over came back).
    virtual void onGameOver() {}
    // A line of the loop's log: each order phase with what the count said ("askOrders
    // pWinner=…"), each launch with its orders ("onOrdersPlayed pOrders=…") and, over the
    // backend, each turn begun under sudden death once a side leads ("vNbRoundInSuddenDeath=…").
    virtual void trace(const std::string& /*line*/) {}
};

// Where a turn's orders come from.
class OrderSource {
public:
    virtual ~OrderSource() = default;
    // Hands on the local side's text of exchange `number`: a turn's orders, or (over the
    // backend only) "goal:<side>" or "gameover". A source on the device plays both sides'
    // orders at once (TurnDriver::startResolution); the backend's answer comes later through
    // TurnDriver::onExchange.
    virtual void send(TurnDriver& driver, int number, const std::string& text) = 0;
    // Goals and the game over are agreed with the other side.
    virtual bool exchanges() const { return false; }
};

// Both sides ordered on this device: the local orders already hold both sides.
class LocalOrders : public OrderSource {
public:
    void send(TurnDriver& driver, int number, const std::string& text) override;
};

// The local side against a bot, which answers each turn's orders with its own.
class BotOrders : public OrderSource {
public:
    using Reply = std::function<std::string(const std::string& playerOrders)>;
    explicit BotOrders(Reply reply) : vReply(std::move(reply)) {}
    // The bot's answers on that match (the match must outlive the source).
    static std::unique_ptr<BotOrders> of(std::shared_ptr<VRN_Bot> bot, MatchContext& game);
    void send(TurnDriver& driver, int number, const std::string& text) override;

private:
    Reply vReply;
};

// The other side is a player on the backend: each text goes out as a numbered exchange and
// the backend's answer comes back through TurnDriver::onExchange.
class OnlineOrders : public OrderSource {
public:
    using Post = std::function<void(int number, const std::string& text)>;
    explicit OnlineOrders(Post post) : vPost(std::move(post)) {}
    void send(TurnDriver& driver, int number, const std::string& text) override;
    bool exchanges() const override { return true; }

private:
    Post vPost;
};

class TurnDriver {
public:
    // The backend's text that ends the match.
    static constexpr const char* GAME_OVER = "gameover";

    // The table and the screen must outlive the driver (the screen owns both).
    TurnDriver(TurnTable& table, TurnScreen& screen, std::unique_ptr<OrderSource> source);
    ~TurnDriver();
    TurnDriver(const TurnDriver&) = delete;
    TurnDriver& operator=(const TurnDriver&) = delete;

    // A new source for the turns to come (null: orders go nowhere until one is set).
    void setSource(std::unique_ptr<OrderSource> source) { vSource = std::move(source); }
    OrderSource* source() const { return vSource.get(); }

    // The kick-off, then (when `play`) the next turn.
    void restartRound(bool play = true);
    // Counts a new turn and asks its orders.
    void nextRound();
    // The order phase of the turn counted (`decided`: what the count's sudden death said).
    // Over the backend, sudden death with unequal scores ends the match instead.
    void askOrders(int decided = 0);
    // The launch: the local side's orders go to the source.
    void onOrdersPlayed(const std::string& orders);
    // The backend's answer to the last exchange: both sides' orders, a goal or the game over.
    void onExchange(const std::string& text);
    // Plays both sides' orders.
    void startResolution(const std::string& orders);
    // The turn's result: the next turn, or the goal branch of the screen.
    void afterResolution(int result);
    // The goal or tie has been shown: over the backend it is agreed first (its answer comes
    // through onExchange); then the kick-off.
    void afterGoal();
    // Runs fn after `seconds` while the driver runs: dropped by stop and with the driver.
    void later(double seconds, std::function<void()> fn);
    // The match is over: waiting steps and callbacks are dropped and no turn, goal or exchange
    // follows; only the backend's game over still reaches the screen.
    void stop();

    bool stopped() const { return vStopped; }
    // The number of the exchange the turn in play goes out with.
    int exchangeNumber() const { return vTable.turnCount() + vTable.goalCount(); }
    int lastResult() const { return vLastResult; }
    // Turns begun under sudden death over the backend.
    int suddenDeathTurns() const { return vSuddenDeathTurns; }

private:
    bool goesOn() const { return !vStopped && vScreen.turnGoesOn(); }
    // A callback for the match that runs only while this run of the loop lives.
    template <class... A, class F>
    std::function<void(A...)> guarded(F fn) const;

    TurnTable& vTable;
    TurnScreen& vScreen;
    std::unique_ptr<OrderSource> vSource;
    // The owner of the delayed calls and of the callbacks handed out; replaced by stop.
    std::unique_ptr<rt::Lifetime> vSteps = std::make_unique<rt::Lifetime>();
    bool vStopped = false;
    int vLastResult = 0;
    int vSuddenDeathTurns = 0;
};

}  // namespace match
