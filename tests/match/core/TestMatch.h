#pragma once
// A match of two teams on the football field, with no display: the set-up every core test
// starts from.
#include <memory>
#include <string>

#include "match/core/CoreLinks.h"
#include "match/core/Foot2.h"
#include "match/core/MatchContext.h"
#include "match/core/VRN_Team.h"

namespace matchtest {

inline std::string teamDesc(int force1 = 0, int force2 = 0, int force3 = 0, int speed = 0, int vitality = 0) {
    auto player = [&](int i, int force) {
        return "\"player" + std::to_string(i) + "\":{\"code\":\"C" + std::to_string(i) + "\",\"name\":\"P" +
               std::to_string(i) + "\",\"force\":" + std::to_string(force) + ",\"speed\":" + std::to_string(speed) +
               ",\"vitality\":" + std::to_string(vitality) + ",\"category\":\"A\"}";
    };
    return "{\"shirt\":\"S1\",\"boosters\":[\"BA\",\"BB\"]," + player(1, force1) + "," + player(2, force2) + "," +
           player(3, force3) + "}";
}

// Sets the game's development switch (CoreLinks) for the life of the object.
class SwitchScope {
public:
    SwitchScope(bool& target, bool value) : vTarget(target), vSaved(target) { vTarget = value; }
    ~SwitchScope() { vTarget = vSaved; }
    SwitchScope(const SwitchScope&) = delete;
    SwitchScope& operator=(const SwitchScope&) = delete;

private:
    bool& vTarget;
    bool vSaved;
};

inline SwitchScope devSwitch(bool on) { return {*match::CoreLinks::current().vDev, on}; }

struct TestMatch {
    match::MatchContext ctx;

    explicit TestMatch(const std::string& desc1 = teamDesc(), const std::string& desc2 = teamDesc(),
                       bool withHitPoints = true) {
        ctx.setHitPoints(withHitPoints);
        ctx.setCurTeam(1);
        ctx.addTeam(1, match::VRN_Team::fromDescription(1, desc1));
        ctx.addTeam(2, match::VRN_Team::fromDescription(2, desc2));
        ctx.prepareTeams();
        ctx.restartRound();
    }

    match::Foot2& field() { return static_cast<match::Foot2&>(ctx.terrain()); }
    match::VRN_Brob& body(int i) { return *ctx.brobs()[i]; }
    // Places every body: (x, y) pairs in list order.
    void place(std::initializer_list<match::DPoint> ps) {
        int i = 0;
        for (const auto& p : ps) body(i++).setPos(p.x, p.y);
    }
};

}  // namespace matchtest
