#pragma once
// The character figure of a piece, seen from above: one art symbol whose body parts are named
// children of mcPerso. The piece code ("PA_001" to "PC_015") selects the head type, the skin
// and the face; the shirt code ("SA_001" to "SC_015") the shirt. The figure turns by rotating
// every part and refitting the shirt triangles, shows the flat head of the art or an extruded
// 3D head, and plays its labelled segments through MCAnimation.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "match/perso/ExtrudeObject.h"
#include "match/perso/MCAnimation.h"
#include "runtime/events/Event.h"
#include "runtime/value/Numbers.h"

namespace torvik {
class mcToBitmapMk2;
class bitmapClip;
}  // namespace torvik

namespace match {

// Ready head images by name ("head_A" ...), as an external art package would bring them.
using PersoImages = std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>;

class PersoGrafMain : public MCAnimation {
public:
    explicit PersoGrafMain(std::shared_ptr<const rt::SymbolDef> def);
    ~PersoGrafMain() override;

    bool v3D = false;
    std::string vPersoType;
    std::vector<std::shared_ptr<rt::MovieClip>> tabMC;
    std::shared_ptr<ExtrudeObject> v3DHead;
    const PersoImages* vArtImages = nullptr;
    std::shared_ptr<rt::DisplayObjectContainer> vLoader;
    std::shared_ptr<torvik::bitmapClip> vBCHead;
    double posX = rt::NaN, posY = rt::NaN;
    double speed = rt::NaN;
    double vOrientation = rt::NaN;
    // The turn the parts and the head were last given (vOrientation is reset by frame 1 while
    // the parts keep theirs).
    double vPartsTurn = 0;
    double vHeadTurn = 0;

    // The 86-triangle table of the head, as the figure hands it to every head it builds.
    static const std::vector<int>& headTriangles();

    static std::string getType(const std::string& pCode);
    static int getHeadFrame(const std::string& pCode);
    static int getSkinFrame(const std::string& pCode);
    static int getShirtFrame(const std::string& pCode);

    void init();
    void initFollow();
    void loop(rt::Event& pEvent);
    void follow(double pX = 0, double pY = 0);
    void setOrientation(double pAngle);
    // Turns the parts and refits the shirt triangles only (the head and vOrientation stay):
    // the figure's cache draws the body upright with it.
    void poseParts(double pAngle);
    void setRealHead(int pFrame);
    void setSkin(int pFrame);
    void setLook(int pFrame);
    void setGraf(const std::string& pCode, const std::string& pShirt, bool pThreeD = false,
                 const PersoImages* pImages = nullptr, std::shared_ptr<rt::DisplayObjectContainer> pLoader = nullptr);
    void setHead(const std::string& pCode, const PersoImages* pImages = nullptr,
                 std::shared_ptr<rt::DisplayObjectContainer> pLoader = nullptr);
    void destroy();

    // A named part of mcPerso (null when the art lacks it).
    std::shared_ptr<rt::MovieClip> part(const std::string& pName) const;

protected:
    void bindChild(const std::string& name, const rt::DisplayObjectPtr& child) override;

private:
    void makeBitmapHead(const PersoImages& pImages);
    void refitTriangles();
    std::shared_ptr<rt::MovieClip> headTexture(int pFrame);
    // The pointer as the follow mode last saw it on the stage.
    double vPointerX = 0, vPointerY = 0;
};

}  // namespace match
