#pragma once
// The graphic of a body on the pitch, driven by the body through the core's BrobGraf
// interface: position, orientation, squash on impact, hit points, tint, knock-out, kick-off
// and the highlight while the player aims. VRN_Perso fixes the operations with neutral
// defaults; VRN_Perso_Simple (a rasterised disc) and VRN_Perso_Puppet (the character figure
// on its pedestal) implement them. Global.vPersoTab names the two classes and
// Global.vPersoType picks the one the pieces use (create).
//
// The graphic keeps only a weak link to its body and copies what it reads of it at init, so
// a graphic may outlive its body (a menu figure made from a temporary piece).
#include <memory>
#include <string>

#include "match/core/BrobGraf.h"
#include "match/core/VRN_Brob.h"
#include "match/perso/PersoGame.h"
#include "runtime/display/MovieClip.h"

namespace match {

class VRN_Perso : public rt::MovieClip, public BrobGraf {
public:
    explicit VRN_Perso(PersoGame* pGame = nullptr, bool p3D = false);

    PersoGame* vGame = nullptr;
    bool v3D = false;
    std::string vName;
    int vOrientation = 0;

    // A new graphic of the class named (one of Global.vPersoTab), or null for another name.
    static std::shared_ptr<VRN_Perso> create(const std::string& pClass, PersoGame* pGame = nullptr, bool p3D = false);
    // The class of Global.vPersoTab that Global.vPersoType picks (the puppet when out of range).
    static std::string chosenClass();

    virtual void init(const BrobPtr& pBody);
    virtual void destroy() {}
    // Shows or hides the graphic (and a puppet's pedestal).
    void setVisible(bool pVisible);
    virtual std::shared_ptr<rt::DisplayObject> getSocle();
    virtual void setGlow(bool) {}
    virtual void setInMenu() {}
    virtual void rotationInside(double) {}
    virtual void onRefreshPos() {}
    virtual void cleanHitPoints() {}

    // BrobGraf
    void setOrientation(double pAngle, double pDuration) override;
    void setPosition(double pX, double pY) override;
    double getX() const override { return x(); }
    double getY() const override { return y(); }
    void compress(double pAngle, double pRatio) override;
    void unCompress() override;
    void doKill() override;
    void showHitPoints(int, int) override {}
    void setTint(unsigned pColour, double pAmount) override;
    // The knock-out of a piece whose hit points ran out: a smoke burst at the graphic in the
    // match's players layer and the knock-out sound; the puppet also plays "ko".
    void playKnockOut() override;
    void onPosInit() override {}
    void setHighlight(bool) override {}

protected:
    // The pedestal (puppet only), hidden and shown with the graphic.
    virtual rt::DisplayObject* socle() const { return nullptr; }
    // What the graphic read of its body at init.
    std::weak_ptr<VRN_Brob> vBrob;
    int vTeam = 0;
    int vSlot = 0;
    double vCoefMass = 1;
    bool killed() const;
};

}  // namespace match
