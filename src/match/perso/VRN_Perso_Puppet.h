#pragma once
// The default graphic of a piece and the menu figure of a squad member: the character figure
// (PersoGrafMain) on its pedestal, with hit-point pips on an arc below it, a turn by the
// shorter way, the show, knock-out and fall animations, a glow and a pulsing highlight.
#include <memory>
#include <string>

#include "match/perso/MCAnimation.h"
#include "match/perso/PersoCache.h"
#include "match/perso/PersoGrafMain.h"
#include "match/perso/VRN_Perso.h"
#include "runtime/display/Sprite.h"

namespace match {

class VRN_Perso_Puppet : public VRN_Perso {
public:
    explicit VRN_Perso_Puppet(PersoGame* pGame = nullptr, bool p3D = false);
    ~VRN_Perso_Puppet() override;

    std::shared_ptr<rt::MovieClip> vGrafInside;
    std::shared_ptr<PersoGrafMain> vPuppet;
    std::shared_ptr<MCAnimation> vSocle;
    std::shared_ptr<rt::MovieClip> vOrientClip;
    std::shared_ptr<rt::Sprite> vHitPoints;
    // What vGrafInside shows of the figure.
    std::shared_ptr<PersoCache> vFigureView;
    // What getSocle hands to the field: a view of vSocle.
    std::shared_ptr<torvik::CachedView> vSocleView;

    // A menu figure of a squad member that its caller owns: a puppet without match and
    // without 3D head, dressed from a piece built for the purpose (which it does not keep),
    // turned to face the viewer, scaled 1.3.
    static std::shared_ptr<VRN_Perso_Puppet> getPersoGraf(const std::string& pCharCode, const std::string& pShirtCode,
                                                          double pCoefMass = 1, bool pMenu = false);

    void init(const BrobPtr& pBody) override;
    void destroy() override;
    std::shared_ptr<rt::DisplayObject> getSocle() override;
    void setGlow(bool pOn) override;
    void rotationInside(double pAngle) override;
    void setOrientation(double pAngle, double pDuration) override;
    void setHighlight(bool pOn) override;
    void onRefreshPos() override;
    void compress(double pAngle, double pRatio) override;
    void unCompress() override;
    void doKill() override;
    void onPosInit() override;
    void showHitPoints(int pHP, int pHPMax) override;
    void cleanHitPoints() override;
    void playKnockOut() override;

    void onOrientationUpdate();
    void anim(const std::string& pLabel, int pLoops = 0, int pOffset = 0);

protected:
    rt::DisplayObject* socle() const override { return vSocle.get(); }
};

}  // namespace match
