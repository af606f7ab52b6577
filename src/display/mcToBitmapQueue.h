#pragma once
// Runs a set of clip converters one after another and calls one callback when all of them
// are done: a screen creates the queue, creates its converters with the queue as their
// callback argument (each registers itself from its constructor), and starts the queue with
// the step that continues its set-up. The converters hand the work on to each other within
// the conversion time budget; the queue keeps the order, starts the first converter, and
// calls its callback on the first frame event after the last conversion ended.
//
// The queue does not own its converters (their owners keep them in an image table): it
// holds them by weak reference, so a converter released early simply drops out. A queue
// runs once: after it ended, starting it again does nothing.
#include <functional>
#include <memory>
#include <vector>

#include "display/WeakRef.h"
#include "runtime/display/Sprite.h"
#include "runtime/events/EventDispatcher.h"

namespace torvik {

class mcToBitmapMk2;

class mcToBitmapQueue : public rt::EventDispatcher, public std::enable_shared_from_this<mcToBitmapQueue> {
public:
    using CallBack = std::function<void()>;

    mcToBitmapQueue() = default;
    ~mcToBitmapQueue() override;

    bool vTrace = false;
    int vTotalMemory = 0;
    // Sum of the frame counts of the registered converters, taken once their set-up is done.
    int vNBFrames = 0;
    // The converters not yet finished (the first one converts) and every converter ever
    // registered; both are gone once the queue has ended.
    std::vector<WeakRef<mcToBitmapMk2>> vQueueList;
    std::vector<WeakRef<mcToBitmapMk2>> vQueueListSaved;
    std::vector<int> vNBFramesList;
    std::shared_ptr<rt::Sprite> vSprite;
    CallBack vCallBack;

    // Registers a converter (its frame count is recorded by setFrameCount after its set-up).
    void addToQueue(mcToBitmapMk2* pConverter);
    // Records a registered converter's frame count once its set-up has worked it out.
    void setFrameCount(const mcToBitmapMk2* pConverter, int pFrames);
    // Starts the first converter; an empty queue calls the callback at once. Nothing happens
    // on a queue that has ended or is already running.
    void startConversion(CallBack pCallBack = {}, int pElapsed = 0);
    // Percentage of the registered frames converted, 0 to 100 (100 once the queue ended).
    int getProgress() const;
    // Ends the queue: the callback follows on the next frame event. Ending twice is harmless.
    void destroy();
    void waitAFrame(rt::Event& e);
    // Releases every registered converter (destroyAll), then ends the queue.
    void kill();

    bool ended() const { return vEnded; }
    // For the converters: the converter now converting (null when none or ended), and the
    // step past a finished one.
    std::shared_ptr<mcToBitmapMk2> head();
    bool isHead(const mcToBitmapMk2* pConverter);
    void removeHead(const mcToBitmapMk2* pConverter);

private:
    // Drops the converters that are gone from the front of the list.
    void skipGone();
    bool vEnded = false;
    bool vStarted = false;
};

}  // namespace torvik
