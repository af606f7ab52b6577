#include "match/TurnDriver.h"

#include <utility>

#include "match/core/VRN_Bot.h"
#include "runtime/tween/Tween.h"

namespace match {

void LocalOrders::send(TurnDriver& driver, int, const std::string& text) { driver.startResolution(text); }

std::unique_ptr<BotOrders> BotOrders::of(std::shared_ptr<VRN_Bot> bot, MatchContext& game) {
    return std::make_unique<BotOrders>(
        [bot = std::move(bot), &game](const std::string& orders) { return bot ? bot->getOrders(game, orders) : ""; });
}

void BotOrders::send(TurnDriver& driver, int, const std::string& text) {
    driver.startResolution(text + "_" + (vReply ? vReply(text) : std::string()));
}

void OnlineOrders::send(TurnDriver&, int number, const std::string& text) {
    if (vPost) vPost(number, text);
}

TurnDriver::TurnDriver(TurnTable& table, TurnScreen& screen, std::unique_ptr<OrderSource> source)
    : vTable(table), vScreen(screen), vSource(std::move(source)) {}

TurnDriver::~TurnDriver() { rt::Tween::killDelayedCallsTo(rt::Owner(vSteps.get())); }

template <class... A, class F>
std::function<void(A...)> TurnDriver::guarded(F fn) const {
    std::weak_ptr<void> alive = vSteps->lifetimeToken();
    return [alive, fn = std::move(fn)](A... args) {
        if (!alive.expired()) fn(args...);
    };
}

void TurnDriver::restartRound(bool play) {
    if (!goesOn()) return;
    if (play) vTable.restartRound(guarded<>([this] { nextRound(); }), true);
    else vTable.restartRound([] {}, true);
}

void TurnDriver::nextRound() {
    if (!goesOn() || !vScreen.beforeTurn()) return;
    vTable.nextRound(guarded<int>([this](int decided) { askOrders(decided); }));
}

void TurnDriver::askOrders(int decided) {
    if (!goesOn()) return;
    vScreen.trace("askOrders pWinner=" + std::to_string(decided));
    // Over the backend, a turn begun under sudden death with one side ahead is not played:
    // the match is over, and the game over goes out with the turn's own number (the first
    // time, sudden death's clock stops).
    if (vSource && vSource->exchanges() && vTable.suddenDeathInPlay()) {
        vSuddenDeathTurns += 1;
        if (!vTable.scoresLevel()) {
            vScreen.trace("vNbRoundInSuddenDeath=" + std::to_string(vSuddenDeathTurns));
            if (vSuddenDeathTurns == 1) vTable.endSuddenDeath();
            vSource->send(*this, exchangeNumber(), GAME_OVER);
            return;
        }
    }
    vTable.askOrders(guarded<const std::string&>([this](const std::string& orders) { onOrdersPlayed(orders); }));
}

void TurnDriver::onOrdersPlayed(const std::string& orders) {
    if (!goesOn() || !vSource) return;
    vScreen.trace("onOrdersPlayed pOrders=" + orders);
    if (vSource->exchanges()) vScreen.onWaiting(true);
    vSource->send(*this, exchangeNumber(), orders);
}

void TurnDriver::onExchange(const std::string& text) {
    vScreen.onWaiting(false);
    if (text == GAME_OVER) {
        vScreen.onGameOver();
        return;
    }
    // After the end only the game over still matters.
    if (vStopped) return;
    if (text.compare(0, 4, "goal") != 0) {
        startResolution(text);
        return;
    }
    // The goal is agreed: the kick-off, or, when it decided the match, the game over.
    if (vScreen.winner() < 1) restartRound(true);
    else if (vSource) vSource->send(*this, exchangeNumber() + 1, GAME_OVER);
}

void TurnDriver::startResolution(const std::string& orders) {
    if (!goesOn()) return;
    vTable.startResolution(orders, guarded<int>([this](int result) { afterResolution(result); }));
}

void TurnDriver::afterResolution(int result) {
    if (!goesOn()) return;
    vLastResult = result;
    vScreen.onTurnResult(result);
    if (result == 0) nextRound();
    else vScreen.onGoal(result);
}

void TurnDriver::afterGoal() {
    // A goal of a match that has ended is neither exchanged nor followed by a kick-off.
    if (vStopped) return;
    if (!vSource || !vSource->exchanges()) {
        restartRound(true);
        return;
    }
    vScreen.onWaiting(true);
    vTable.countGoal();
    vSource->send(*this, exchangeNumber(), "goal:" + std::to_string(vLastResult));
}

void TurnDriver::later(double seconds, std::function<void()> fn) {
    if (vStopped || !fn) return;
    rt::Tween::delayedCall(seconds, rt::Owner(vSteps.get()), std::move(fn));
}

void TurnDriver::stop() {
    vStopped = true;
    rt::Tween::killDelayedCallsTo(rt::Owner(vSteps.get()));
    vSteps = std::make_unique<rt::Lifetime>();
}

}  // namespace match
