#pragma once
// The developer's trace panel: the shared trace log (Global.vLogTrace, secrets masked) in the
// art ClientTrace on the root's trace layer. The top bar and the match screens each keep one;
// a tap on the panel calls its owner back (which toggles it again).
#include <functional>
#include <memory>

#include "runtime/display/MovieClip.h"
#include "runtime/events/Lifetime.h"

namespace tracepanel {

// Flips the panel's visibility, making it on first use: hidden, centred on the design area,
// moved by the screen margin, on the root's trace layer, calling onTap (while owner lives) when
// tapped. Shown, it holds the log scrolled to its last line and puts it on the clipboard;
// hidden, it is emptied.
void toggle(std::shared_ptr<rt::MovieClip>& panel, rt::Owner owner, std::function<void()> onTap);
// Takes the panel off its layer and forgets it.
void remove(std::shared_ptr<rt::MovieClip>& panel);

}  // namespace tracepanel
