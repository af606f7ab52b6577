/*
 * Plays labelled segments of a timeline and keeps track of the named children on it. anim records
 * the label and the loop count and starts the segment; the end script on its last frame calls
 * checkEnd, which reads both to replay or stop. Child events keep the four pointers in step with
 * the timeline.
 */
#include "match/perso/MCAnimation.h"

namespace match {

MCAnimation::MCAnimation(std::shared_ptr<const rt::SymbolDef> def) : rt::MovieClip(std::move(def)) {
    vAnim.clear();
    vAnimLoop = 0;
    vLabels = currentLabels();
    // In this constructor the virtual call reaches only MCAnimation's own bindChild; a subclass
    // with an override has to bind again in its constructor.
    bindPlacedChildren();
}

void MCAnimation::anim(const std::string& pLabel, int pLoops, int pOffset) {
    if (pLabel == vAnim) return;
    if (pLabel.empty()) {
        vAnim.clear();
        vAnimLoop = 0;
        stop();
        return;
    }
    vAnim = pLabel;
    vAnimLoop = pLoops;
    if (pOffset <= 0) {
        gotoAndPlay(pLabel);
        return;
    }
    for (const rt::FrameLabel& l : vLabels)
        if (l.name == pLabel) {
            // The offset counts from the label's frame: a label on frame 33 with offset 5 starts
            // at frame 38.
            gotoAndPlay(l.frame + pOffset);
            return;
        }
}

void MCAnimation::checkEnd(const std::string& pLabel) {
    // With 3 loops the first end leaves 2 and replays, the second leaves 1 and replays, the third
    // leaves 0 and falls through to the stop below.
    if (vAnimLoop >= 1) {
        --vAnimLoop;
        if (vAnimLoop > 0) {
            gotoAndPlay(vAnim);
            return;
        }
    }
    if (vAnimLoop == -1 && vAnim == pLabel) {
        gotoAndPlay(vAnim);
        return;
    }
    if (vAnim == pLabel) {
        // Clearing the label lets anim start the same segment again, which it would otherwise
        // ignore.
        vAnim.clear();
        stop();
    }
}

void MCAnimation::addEndScripts(const std::vector<std::pair<int, std::string>>& pEnds) {
    for (const auto& [index, label] : pEnds) addFrameScript(index, [this, endLabel = label] { checkEnd(endLabel); });
}

void MCAnimation::onChildPlaced(const std::string& name, const rt::DisplayObjectPtr& child) {
    if (!name.empty()) bindChild(name, child);
}

void MCAnimation::onChildUnplaced(const std::string& name, const rt::DisplayObjectPtr&) {
    if (!name.empty()) bindChild(name, nullptr);
}

void MCAnimation::bindChild(const std::string& name, const rt::DisplayObjectPtr& child) {
    // A null child or one of another class casts to null, so a child that leaves also clears its
    // pointer.
    auto asClip = std::dynamic_pointer_cast<rt::MovieClip>(child);
    if (name == "mcPerso") mcPerso = asClip;
    else if (name == "mcHighlight") mcHighlight = std::dynamic_pointer_cast<MCAnimation>(child);
    else if (name == "mcShadow") mcShadow = asClip;
    else if (name == "mcGlow") mcGlow = asClip;
}

void MCAnimation::bindPlacedChildren() {
    for (const rt::DisplayObjectPtr& c : children())
        if (!c->name().empty()) bindChild(c->name(), c);
}

PersoGrafSocle_1::PersoGrafSocle_1(std::shared_ptr<const rt::SymbolDef> def) : MCAnimation(std::move(def)) {
    addFrameScript(0, [this] { stop(); });
    addEndScripts({{32, "show"}, {56, "fall_up"}, {80, "fall_down"}, {125, "win"}, {149, "lose"}, {172, "lose"}});
}

PersoGrafSocle_2::PersoGrafSocle_2(std::shared_ptr<const rt::SymbolDef> def) : MCAnimation(std::move(def)) {
    addFrameScript(0, [this] { stop(); });
    addEndScripts({{32, "show"}, {56, "fall_up"}, {80, "fall_down"}, {125, "win"}, {149, "lose"}, {173, "lose"}});
}

persoHighlight::persoHighlight(std::shared_ptr<const rt::SymbolDef> def) : MCAnimation(std::move(def)) {
    addFrameScript(0, [this] { stop(); });
    addEndScripts({{64, "pulse"}});
}

}  // namespace match
