#pragma once
// The base of the art symbols whose timeline holds labelled animation segments (the
// character figure, both pedestals, the highlight ring). anim plays one segment by its label,
// once, a number of times or endlessly; a frame script on the last frame of each segment
// calls checkEnd, which replays the segment or stops the timeline there.
//
// Loops: 0 and 1 play once, n > 1 plays n times, -1 repeats until the next anim call, any
// other negative value plays once. An empty label stops at once. The same label again while
// it plays changes nothing.
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"

namespace match {

class MCAnimation : public rt::MovieClip {
public:
    explicit MCAnimation(std::shared_ptr<const rt::SymbolDef> def);

    int vAnimLoop = 0;
    std::shared_ptr<rt::MovieClip> mcPerso;
    std::shared_ptr<MCAnimation> mcHighlight;
    std::shared_ptr<rt::MovieClip> mcShadow;
    std::shared_ptr<rt::MovieClip> mcGlow;
    std::string vAnim;
    std::vector<rt::FrameLabel> vLabels;

    virtual void anim(const std::string& pLabel, int pLoops = 0, int pOffset = 0);
    virtual void checkEnd(const std::string& pLabel);

protected:
    // The end scripts of the segments: frame indexes (from 0) and the label each one ends.
    void addEndScripts(const std::vector<std::pair<int, std::string>>& pEnds);
    void onChildPlaced(const std::string& name, const rt::DisplayObjectPtr& child) override;
    void onChildUnplaced(const std::string& name, const rt::DisplayObjectPtr& child) override;
    // A named child entered (child set) or left (null) the timeline; the base binds its four.
    virtual void bindChild(const std::string& name, const rt::DisplayObjectPtr& child);
    // The children of frame 1 were placed before this class existed: bind them now.
    void bindPlacedChildren();
};

// The two pedestals under a piece (one per side as the local player sees the field) and the
// pulsing ring inside them: segments only, no fields of their own.
class PersoGrafSocle_1 : public MCAnimation {
public:
    explicit PersoGrafSocle_1(std::shared_ptr<const rt::SymbolDef> def);
};

class PersoGrafSocle_2 : public MCAnimation {
public:
    explicit PersoGrafSocle_2(std::shared_ptr<const rt::SymbolDef> def);
};

class persoHighlight : public MCAnimation {
public:
    explicit persoHighlight(std::shared_ptr<const rt::SymbolDef> def);
};

}  // namespace match
