#pragma once
// The shell's few uses of the display library's rasteriser, with the arguments every caller of
// the game passes: a conversion queue per screen or widget, one converter per art clip (all
// frames, the screen's resolution, transparent, a margin, not a puppet, best quality,
// smoothed), started with the step that continues once all are done, shown as bitmap clips and
// released with the owner.
#include <functional>
#include <memory>

#include "runtime/display/MovieClip.h"

namespace torvik {
class mcToBitmapMk2;
class mcToBitmapQueue;
}  // namespace torvik

namespace raster {

std::shared_ptr<torvik::mcToBitmapQueue> newQueue();
// Told of every clip handed to convert, as it is then (tests read the texts drawn into bitmaps).
inline std::function<void(const rt::MovieClip&)> vOnConvert;
// A converter of the clip waiting in the queue.
std::shared_ptr<torvik::mcToBitmapMk2> convert(std::shared_ptr<rt::MovieClip> clip, torvik::mcToBitmapQueue& queue,
                                               double margin = 0);
// Converts the queue's clips over the following frames and then calls `done` once (at once
// for an empty queue).
void start(torvik::mcToBitmapQueue& queue, std::function<void()> done);
// A stopped bitmap clip showing the converter's frames.
std::shared_ptr<rt::Sprite> show(const std::shared_ptr<torvik::mcToBitmapMk2>& converter);
// Releases the converter's bitmaps.
void release(const std::shared_ptr<torvik::mcToBitmapMk2>& converter);
// Whether the converter has finished.
bool ready(const torvik::mcToBitmapMk2& converter);

}  // namespace raster
