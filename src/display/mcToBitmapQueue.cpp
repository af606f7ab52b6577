/*
 * Keeps converters in registration order and reports through one callback when their run is over.
 * vQueueList shrinks from the front as converters finish or disappear, while vQueueListSaved and
 * vNBFramesList keep their entries, so getProgress() can tell from the difference how many are
 * done. Ending goes through destroy(), which clears the converter lists and leaves the callback to
 * a one-time frame listener on vSprite.
 */
#include "display/mcToBitmapQueue.h"

#include <algorithm>

#include "display/mcToBitmapMk2.h"

namespace torvik {

mcToBitmapQueue::~mcToBitmapQueue() {
    if (vSprite) vSprite->removeEventListener(rt::Event::ENTER_FRAME, rt::Owner(this));
}

void mcToBitmapQueue::addToQueue(mcToBitmapMk2* pConverter) {
    if (vEnded || !pConverter) return;
    vQueueList.emplace_back(pConverter);
    vQueueListSaved.emplace_back(pConverter);
    vNBFramesList.push_back(0);
}

void mcToBitmapQueue::setFrameCount(const mcToBitmapMk2* pConverter, int pFrames) {
    for (size_t i = 0; i < vQueueListSaved.size() && i < vNBFramesList.size(); ++i) {
        if (!vQueueListSaved[i].is(pConverter)) continue;
        // Adding the difference lets a count be recorded again: 10 changed to 12 raises the sum by
        // 2.
        vNBFrames += pFrames - vNBFramesList[i];
        vNBFramesList[i] = pFrames;
        return;
    }
}

void mcToBitmapQueue::skipGone() {
    while (!vQueueList.empty() && !vQueueList.front()) vQueueList.erase(vQueueList.begin());
}

std::shared_ptr<mcToBitmapMk2> mcToBitmapQueue::head() {
    if (vEnded) return nullptr;
    skipGone();
    return vQueueList.empty() ? nullptr : vQueueList.front().lock();
}

bool mcToBitmapQueue::isHead(const mcToBitmapMk2* pConverter) {
    if (vEnded) return false;
    skipGone();
    return !vQueueList.empty() && vQueueList.front().is(pConverter);
}

void mcToBitmapQueue::removeHead(const mcToBitmapMk2* pConverter) {
    if (isHead(pConverter)) vQueueList.erase(vQueueList.begin());
    skipGone();
}

void mcToBitmapQueue::startConversion(CallBack pCallBack, int pElapsed) {
    if (vEnded || vStarted) return;
    vStarted = true;
    // Holds the queue alive if the callback drops the last outside reference to it.
    auto keep = weak_from_this().lock();
    auto first = head();
    if (!first) {
        destroy();
        vCallBack = nullptr;
        if (pCallBack) pCallBack();
        return;
    }
    vCallBack = std::move(pCallBack);
    first->startConversion(nullptr, pElapsed);
}

int mcToBitmapQueue::getProgress() const {
    if (vEnded || vQueueList.empty() || vNBFrames <= 0) return 100;
    // The finished converters are the saved ones before the current head.
    size_t finished = vQueueListSaved.size() - vQueueList.size();
    long done = 0;
    for (size_t i = 0; i < finished && i < vNBFramesList.size(); ++i) done += vNBFramesList[i];
    if (auto* current = vQueueList.front().get()) done += current->framesConverted();
    // With counts 10, 20 and 30, one converter finished and the next at 5, this is 15 * 100 / 60 =
    // 25.
    long p = done * 100 / vNBFrames;
    return static_cast<int>(std::clamp(p, 0L, 100L));
}

void mcToBitmapQueue::destroy() {
    if (vEnded) return;
    vEnded = true;
    vSprite = rt::make<rt::Sprite>();
    vSprite->addEventListener(rt::Event::ENTER_FRAME, this, &mcToBitmapQueue::waitAFrame);
    vQueueList.clear();
    vQueueListSaved.clear();
}

void mcToBitmapQueue::waitAFrame(rt::Event&) {
    auto keep = weak_from_this().lock();
    if (vSprite) vSprite->removeEventListener(rt::Event::ENTER_FRAME, rt::Owner(this));
    vSprite = nullptr;
    if (!vCallBack) return;
    // The member is emptied before the call, so the callback runs once even if it comes back into
    // this queue.
    CallBack fn = std::move(vCallBack);
    vCallBack = nullptr;
    fn();
}

void mcToBitmapQueue::kill() {
    if (!vEnded) {
        // A copy is walked because destroy() clears vQueueListSaved, which would break the loop if
        // destroyAll() led there.
        auto all = vQueueListSaved;
        for (auto& ref : all)
            if (auto c = ref.lock()) c->destroyAll();
    }
    destroy();
}

}  // namespace torvik
