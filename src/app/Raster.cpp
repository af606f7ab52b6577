/*
 * Wraps the rasteriser in a fixed sequence: make a queue, convert clips into it, start it, show
 * the converters, and release them with their owner.
 */
#include "app/Raster.h"

#include "app/Global.h"
#include "display/bitmapClip.h"
#include "display/mcToBitmapMk2.h"
#include "display/mcToBitmapQueue.h"

namespace raster {

std::shared_ptr<torvik::mcToBitmapQueue> newQueue() { return std::make_shared<torvik::mcToBitmapQueue>(); }

std::shared_ptr<torvik::mcToBitmapMk2> convert(std::shared_ptr<rt::MovieClip> clip, torvik::mcToBitmapQueue& queue,
                                               double margin) {
    // The hook must run before the clip is moved into the converter, because this pointer is empty
    // afterwards.
    if (vOnConvert && clip) vOnConvert(*clip);
    // shared_from_this needs a queue that a shared_ptr already owns, as newQueue returns it.
    return rt::make<torvik::mcToBitmapMk2>(std::move(clip), 0, Global::vResolution, true, std::nullopt, 0,
                                           queue.shared_from_this(), margin, false, "best", true, true, false);
}

void start(torvik::mcToBitmapQueue& queue, std::function<void()> done) { queue.startConversion(std::move(done), 0); }

std::shared_ptr<rt::Sprite> show(const std::shared_ptr<torvik::mcToBitmapMk2>& converter) {
    return rt::make<torvik::bitmapClip>(converter, "stop", true);
}

void release(const std::shared_ptr<torvik::mcToBitmapMk2>& converter) {
    if (converter) converter->destroyAll();
}

bool ready(const torvik::mcToBitmapMk2& converter) { return converter.vConversion; }

}  // namespace raster
