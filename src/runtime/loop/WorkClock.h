#pragma once
// Real elapsed time inside a frame, for work that spreads itself over several frames
// within a time budget (the clip rasteriser, for example). The frame clock (Host::now)
// stands still during a frame, so such budgets read this clock instead: a steady clock
// in milliseconds by default. Each host may replace its source (tests do, to make budgets
// deterministic); without a current host the steady clock is read.
#include <functional>

namespace rt {

class WorkClock {
public:
    // Milliseconds from an arbitrary origin; never goes backwards with the default source.
    static double now();
    // Replaces the current host's source (an empty function restores the steady clock). A
    // source without a current host throws std::logic_error; restoring without one does nothing.
    static void setSource(std::function<double()> source);
};

}  // namespace rt
