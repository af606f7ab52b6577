/*
 * Shows a price as a filling gauge while the holding falls short, and as the graphic's second
 * frame once it is covered, with the exact figures as text.
 */
#include "screens/team/CostBar.h"

#include <algorithm>
#include <cmath>

#include "display/Toolz.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/team/TeamUi.h"

int CostBar::barFrame(int held, int price) {
    // A price of zero or less counts as covered and never reaches the division. Otherwise 3 held
    // of 8 gives 3.75, so frame 4.
    if (price <= 0) return 10;
    double ratio = std::clamp(static_cast<double>(held) / price, 0.0, 1.0);
    return static_cast<int>(rt::roundHalfUp(10 * ratio));
}

CostBar::CostBar(int held, int price, double x, double y) {
    setX(x);
    setY(y);
    vGraf = teamui::art("CostBarGraf");
    if (held < price) {
        if (auto bar = teamui::child<rt::MovieClip>(vGraf, "mcBar"))
            bar->gotoAndStop(std::max(1, barFrame(held, price)));
    } else {
        vGraf->gotoAndStop(2);
    }
    if (auto cost = teamui::child<rt::TextField>(vGraf, "txtCost")) {
        cost->setHtmlText(screenkit::bold(std::to_string(held) + "/" + std::to_string(price)));
        torvik::Toolz::textReduce(*cost);
    }
    addChild(vGraf);
}
