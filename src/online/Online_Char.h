#pragma once
// One piece of the player's squad as the account knows it: code, name, attributes, the hit
// points that follow from its vitality, team position, trainings done, and its status with
// the timed job running on it.
#include <string>

#include <nlohmann/json.hpp>

class Online_User;
class Online;
namespace match {
class VRN_Rules;
}

class Online_Char {
public:
    static constexpr int MAX_UPGRADES = 10;
    static constexpr int MAX_ATTRIBUTE = 10;

    Online_Char(Online_User* user, std::string code, std::string name);

    Online_User* vUser;
    std::string vCharId;
    std::string vName;
    int vForce = 0;
    int vSpeed = 0;
    int vVitality = 0;
    int vHitPointsMax = 3;
    int vHitPointsRegen = 2;
    std::string vStatus;
    nlohmann::json vJob;  // null while no job runs
    int vPosition = 0;
    int vNbUpgrades = 0;
    std::string vCategory;
    std::string vCardPrice;
    int vCardNb = 0;

    std::string toString() const;
    bool isActive() const { return vStatus == "active"; }
    void setForce(int v) { vForce = v; }
    void setSpeed(int v) { vSpeed = v; }
    void setVitality(int v);
    int getForce() const { return vForce; }
    int getSpeed() const { return vSpeed; }
    int getVitality() const { return vVitality; }
    // Attribute types: 1 Force ("AF" cards), 2 Speed ("AS"), 3 Vitality ("AV").
    bool canUpgradeAttribute(int type) const;
    bool canUpgrade() const;
    void finishCurJob();
    void addInjury(double started, int duration);
    // False when no job runs.
    bool isJobFinished() const;

    // Hit points of a vitality on the bases of the given rules (default: those of the live
    // session, else the match's defaults).
    static int getHitPointsMax(int vitality, const match::VRN_Rules* rules = nullptr);
    static int getHitPointsRegen(int vitality, const match::VRN_Rules* rules = nullptr);
    static std::string cardForAttribute(int type);

private:
    const Online* session() const;
};
