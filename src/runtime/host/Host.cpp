#include "runtime/host/Host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

#include "runtime/display/Timelines.h"
#include "runtime/events/BroadcastRegistry.h"
#include "runtime/net/NetLoop.h"
#include "runtime/settings/Settings.h"
#include "runtime/sound/SoundSystem.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/value/Numbers.h"

namespace rt {

namespace {
// Per thread, so that a host never becomes current on a thread that did not ask for it.
thread_local Host* currentHost = nullptr;
// The hosts alive on this thread, oldest first: the current one falls back to the newest.
thread_local std::vector<Host*> liveHosts;

Host* newestLiveHost() { return liveHosts.empty() ? nullptr : liveHosts.back(); }
}  // namespace

HostLink::HostLink(Host* host) {
    if (host) host_ = host->self_;
}

Host* HostLink::get() const {
    auto p = host_.lock();
    return p ? *p : nullptr;
}

Host::Scope::Scope(Host& host) : previous_(currentHost), hadPrevious_(currentHost != nullptr) { currentHost = &host; }

Host::Scope::~Scope() {
    Host* previous = previous_.get();
    currentHost = previous || !hadPrevious_ ? previous : newestLiveHost();
}

Host::Host()
    : self_(std::make_shared<Host* const>(this)),
      tweens_(std::make_unique<TweenEngine>()),
      broadcasts_(std::make_unique<BroadcastRegistry>()),
      timelines_(std::make_unique<Timelines>()),
      sound_(std::make_unique<SoundSystem>(*this)),
      netLoop_(std::make_shared<NetLoop>()) {
    auto gen = std::make_shared<std::mt19937_64>(std::random_device{}());
    random_ = [gen] { return std::generate_canonical<double, 53>(*gen); };
    liveHosts.push_back(this);
    currentHost = this;
}

Host::~Host() {
    // What a frame held goes first, while everything it may use on its way out still works.
    releaseHeld();
    // Links held by objects that outlive the host turn null from here on.
    self_.reset();
    // Tweens and timers may refer to objects that outlive the host; drop them first.
    tweens_.reset();
    hooks_.clear();
    posted_.clear();
    // Module state in the reverse order of making: later modules may use earlier ones.
    while (!states_.empty()) states_.pop_back();
    sound_.reset();
    timelines_.reset();
    broadcasts_.reset();
    // Sockets that still hold the loop keep it; their operations end with them.
    netLoop_.reset();
    std::erase(liveHosts, this);
    if (currentHost == this) currentHost = newestLiveHost();
}

Host* Host::current() { return currentHost; }

Host& Host::require(std::string_view entry) {
    if (!currentHost) throw std::logic_error(std::string(entry) + ": no host is current");
    return *currentHost;
}

void Host::setFrameRate(double fps) {
    if (!(fps > 0) || !std::isfinite(fps)) return;
    frameRate_ = std::clamp(fps, 0.01, 1000.0);
}

int Host::getTimer() const { return toInt(std::floor(now_)); }

double Host::wallClockMs() const {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

double Host::random() {
    double r = random_();
    // A replaced source must still stay inside [0, 1).
    if (!(r >= 0) || r >= 1) r = 0;
    return r;
}

void Host::setRandomSource(std::function<double()> source) {
    if (source) random_ = std::move(source);
}

const Settings* Host::settings() const { return settingsAlive_.expired() ? nullptr : settings_; }

void Host::setSettings(const Settings* settings) {
    settings_ = settings;
    settingsAlive_ = settings ? settings->lifetimeToken() : std::weak_ptr<const void>();
}

HookId Host::addHook(FramePhase phase, std::function<void()> fn, Owner owner) {
    if (!fn) return 0;
    auto h = std::make_shared<Hook>(Hook{nextHook_++, phase, std::move(fn), std::move(owner)});
    hooks_.push_back(h);
    return h->id;
}

bool Host::removeHook(HookId id) {
    auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](const auto& h) { return h->id == id; });
    if (it == hooks_.end()) return false;
    (*it)->removed = true;
    hooks_.erase(it);
    return true;
}

void Host::runHooks(FramePhase phase) {
    std::vector<std::shared_ptr<Hook>> snapshot;
    for (const auto& h : hooks_) {
        if (h->phase == phase) snapshot.push_back(h);
    }
    for (const auto& h : snapshot) {
        if (h->removed) continue;
        if (!h->owner.alive()) {
            removeHook(h->id);
            continue;
        }
        h->fn();
    }
}

void Host::post(std::function<void()> fn, Owner owner) {
    if (fn) posted_.push_back({std::move(fn), std::move(owner)});
}

TaskId Host::callLater(double ms, Owner owner, std::function<void()> fn) {
    if (std::isnan(ms) || ms < 0) ms = 0;
    return scheduler_.schedule(now_ + ms, std::move(owner), std::move(fn));
}

bool Host::cancelCall(TaskId id) { return scheduler_.cancel(id); }

void Host::setNow(double ms) {
    if (ms > now_) now_ = ms;
}

void Host::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    Scope scope(*this);
    broadcasts_->broadcast(active ? Event::ACTIVATE : Event::DEACTIVATE);
}

void Host::runFrame() {
    Scope scope(*this);
    setNow(advanceClock());
    ++frames_;
    netLoop_->poll();
    runHooks(FramePhase::Network);
    sound_->collect();
    std::vector<Posted> posted;
    posted.swap(posted_);
    for (auto& p : posted) {
        if (p.owner.alive()) p.fn();
    }
    pollInput();
    runHooks(FramePhase::Input);
    scheduler_.runDue(now_);
    tweens_->update(now_);
    broadcasts_->dispatchFrame();
    timelines_->advanceAll();
    runHooks(FramePhase::Timelines);
    runHooks(FramePhase::Render);
    releaseHeld();
}

void Host::holdUntilFrameEnd(std::shared_ptr<const void> object) {
    if (object) held_.push_back(std::move(object));
}

void Host::releaseHeld() {
    Scope scope(*this);
    // A destructor may hold something more; that goes in the same turn.
    while (!held_.empty()) {
        std::vector<std::shared_ptr<const void>> releasing;
        releasing.swap(held_);
    }
}

double Host::nextWorkMs() const {
    if (!posted_.empty() || broadcasts_->size(Event::ENTER_FRAME) > 0 || timelines_->anyMoving()) return now_;
    return std::min(scheduler_.nextDueMs(), tweens_->nextWorkMs(now_));
}

int getTimer() { return currentHost ? currentHost->getTimer() : 0; }

double nowMs() { return currentHost ? currentHost->now() : 0; }

double randomUnit() { return currentHost ? currentHost->random() : 0; }

TaskId callLater(double ms, Owner owner, std::function<void()> fn) {
    return Host::require("callLater").callLater(ms, std::move(owner), std::move(fn));
}

bool cancelCall(TaskId id) { return currentHost && currentHost->cancelCall(id); }

}  // namespace rt
