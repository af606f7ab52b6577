/*
 * Dresses the character figure and turns it. Codes give a type letter and frame numbers, which
 * setGraf and setHead apply to the clips inside mcPerso while choosing between the 3D mesh, the
 * bitmap head and the flat mcHead clip. init has to run before a turn, because it fills tabMC, the
 * list of parts that setOrientation, poseParts and follow rotate. A turn ends by refitting the
 * shirt triangles to the bodies. vPartsTurn and vHeadTurn keep the shown angles, and PersoCache
 * places its pictures by them.
 */
#include "match/perso/PersoGrafMain.h"

#include <cmath>

#include "app/Global.h"
#include "display/bitmapClip.h"
#include "display/mcToBitmapMk2.h"
#include "match/perso/HeadMesh.h"
#include "match/perso/TriangleFace.h"
#include "runtime/display/Stage.h"
#include "runtime/input/MouseEvent.h"

namespace match {

namespace {

// The number of a code "<first><letter>_<three digits>", or 0 when the code has another form.
int codeNumber(const std::string& pCode, char pFirst, char pLetter) {
    // The fixed length of 6 makes the three digit reads below stay inside the string. A code
    // ending in 000 also gives 0, so callers accept numbers from 1 up.
    if (pCode.size() != 6 || pCode[0] != pFirst || pCode[1] != pLetter || pCode[2] != '_') return 0;
    int n = 0;
    for (int i = 3; i < 6; ++i) {
        if (pCode[i] < '0' || pCode[i] > '9') return 0;
        n = n * 10 + (pCode[i] - '0');
    }
    return n;
}

const char* const SKIN_PARTS[] = {"mcArm2", "mcArm3", "mcArm4", "mcLeg2"};
const char* const SHIRT_PARTS[] = {"mcArm1", "mcBody3", "mcLeg1", "mcLeg3", "mcLeg4"};

void stopAt(const std::shared_ptr<rt::MovieClip>& pClip, int pFrame) {
    // A part missing from the art is passed over, so the callers need no checks of their own.
    if (pClip) pClip->gotoAndStop(pFrame);
}

}  // namespace

PersoGrafMain::PersoGrafMain(std::shared_ptr<const rt::SymbolDef> def) : MCAnimation(std::move(def)) {
    // The base constructor could reach only its own bindChild; this second pass goes through the
    // override of this class.
    bindPlacedChildren();
    addFrameScript(0, [this] {
        stop();
        vOrientation = 0;
    });
    addEndScripts({{32, "show"}, {56, "fall_up"}, {80, "fall_down"}, {125, "win"}, {149, "lose"}, {172, "lose"}});
}

PersoGrafMain::~PersoGrafMain() = default;

const std::vector<int>& PersoGrafMain::headTriangles() { return HeadMesh::triangles(); }

void PersoGrafMain::bindChild(const std::string& name, const rt::DisplayObjectPtr& child) {
    MCAnimation::bindChild(name, child);
}

std::string PersoGrafMain::getType(const std::string& pCode) { return pCode.size() >= 2 ? pCode.substr(1, 1) : ""; }

int PersoGrafMain::getSkinFrame(const std::string& pCode) {
    for (int t = 0; t < 3; ++t) {
        int n = codeNumber(pCode, 'P', char('A' + t));
        // Each type owns 15 frames in a row: PA_003 gives 3, PB_003 gives 18 and PC_015 gives 45.
        // A number above 15 or another form falls back to frame 1.
        if (n >= 1 && n <= 15) return t * 15 + n;
    }
    return 1;
}

int PersoGrafMain::getHeadFrame(const std::string& pCode) {
    for (int t = 0; t < 3; ++t) {
        int n = codeNumber(pCode, 'P', char('A' + t));
        // Unlike the skin, the face frame does not depend on the letter, since each type has its
        // own head art: PB_003 gives 3.
        if (n >= 1 && n <= 15) return n;
    }
    return 1;
}

int PersoGrafMain::getShirtFrame(const std::string& pCode) {
    // The SC shirts fill frames 31 to 45 in an order of their own, so they need a table: SC_001
    // gives 34. The SA codes take frames 1 to 6 and the SB codes 7 to 30, so SB_010 gives 16.
    static const int SC_FRAMES[15] = {34, 39, 33, 31, 35, 36, 37, 38, 32, 44, 43, 42, 41, 40, 45};
    if (int n = codeNumber(pCode, 'S', 'A'); n >= 1 && n <= 6) return n;
    if (int n = codeNumber(pCode, 'S', 'B'); n >= 1 && n <= 24) return 6 + n;
    if (int n = codeNumber(pCode, 'S', 'C'); n >= 1 && n <= 15) return SC_FRAMES[n - 1];
    return 1;
}

std::shared_ptr<rt::MovieClip> PersoGrafMain::part(const std::string& pName) const {
    return mcPerso ? mcPerso->getChild<rt::MovieClip>(pName) : nullptr;
}

void PersoGrafMain::init() {
    posX = x();
    posY = y();
    speed = 0;
    // Emptied first, so a repeated init does not list a part twice. The 3D head is a Sprite and no
    // MovieClip, so it never enters the list and is turned separately.
    tabMC.clear();
    if (!mcPerso) return;
    for (const rt::DisplayObjectPtr& c : mcPerso->children())
        if (auto clip = std::dynamic_pointer_cast<rt::MovieClip>(c)) tabMC.push_back(clip);
    // Each triangle layer shows only where the body clip of the same number covers it.
    if (auto t = mcPerso->getChildByName("mcTriangles1")) t->setMask(part("mcBody1"));
    if (auto t = mcPerso->getChildByName("mcTriangles2")) t->setMask(part("mcBody2"));
}

void PersoGrafMain::makeBitmapHead(const PersoImages& pImages) {
    if (auto head = part("mcHead")) head->setVisible(false);
    vArtImages = &pImages;
    // The old bitmap head leaves the display list before the pointer is replaced, otherwise two
    // heads would be shown.
    if (vBCHead) {
        vBCHead->destroy();
        if (vBCHead->parent()) vBCHead->parent()->removeChild(vBCHead.get());
        vBCHead = nullptr;
    }
    // A type without an image still gets a clip, with null as its picture; setRealHead checks
    // vBitmapObject before it relies on it.
    auto it = pImages.find("head_" + vPersoType);
    vBCHead = rt::make<torvik::bitmapClip>(it == pImages.end() ? nullptr : it->second, "stop", true);
    vBCHead->vSmoothing = true;
    // Takes over the place, scale and rotation of the flat head it stands in for.
    if (auto head = part("mcHead")) vBCHead->setMatrix(head->matrix());
    if (mcPerso) mcPerso->addChild(vBCHead);
}

void PersoGrafMain::setGraf(const std::string& pCode, const std::string& pShirt, bool pThreeD,
                            const PersoImages* pImages, std::shared_ptr<rt::DisplayObjectContainer> pLoader) {
    // The type, the 3D flag and the loader come first because the calls below read them. The
    // bitmap head must also exist before setRealHead, which sends it to its frame.
    vPersoType = getType(pCode);
    v3D = pThreeD;
    vLoader = std::move(pLoader);
    if (pImages) makeBitmapHead(*pImages);
    setRealHead(getHeadFrame(pCode));
    setSkin(getSkinFrame(pCode));
    setLook(getShirtFrame(pShirt));
}

void PersoGrafMain::setHead(const std::string& pCode, const PersoImages* pImages,
                            std::shared_ptr<rt::DisplayObjectContainer> pLoader) {
    vPersoType = getType(pCode);
    vLoader = std::move(pLoader);
    if (pImages) {
        Global::myTrace("head_" + vPersoType);
        makeBitmapHead(*pImages);
        Global::myTrace("head");
    }
    setRealHead(getHeadFrame(pCode));
    setSkin(getSkinFrame(pCode));
    auto head = part("mcHead");
    if (head) head->setY(0);
    if (vBCHead) vBCHead->setY(0);
    if (!mcPerso) return;
    // mcHead and vBCHead are left out, so they keep the visibility they got above.
    for (const rt::DisplayObjectPtr& c : mcPerso->children())
        if (c != head && c != vBCHead) c->setVisible(false);
}

std::shared_ptr<rt::MovieClip> PersoGrafMain::headTexture(int pFrame) {
    std::shared_ptr<rt::MovieClip> texture;
    if (vLoader) {
        texture = vLoader->getChild<rt::MovieClip>("mcLoaderTexture" + vPersoType);
        if (texture) texture->gotoAndStop(pFrame);
        // This only takes the bitmap head off the display; vBCHead still holds the object.
        if (vBCHead && vBCHead->parent()) vBCHead->parent()->removeChild(vBCHead.get());
    } else {
        texture = HeadMesh::texture(vPersoType);
        if (texture) texture->gotoAndStop(pFrame);
    }
    return texture;
}

void PersoGrafMain::setRealHead(int pFrame) {
    auto head = part("mcHead");
    // A type letter without a head model shows the flat head, in 3D mode too.
    if (v3D && HeadMesh::validType(vPersoType)) {
        auto texture = headTexture(pFrame);
        auto model = HeadMesh::pointModel(vPersoType);
        if (texture && model) {
            if (head) head->setVisible(false);
            if (v3DHead) v3DHead->destroy();
            if (v3DHead && v3DHead->parent()) v3DHead->parent()->removeChild(v3DHead.get());
            // The numbers after the triangle table are the scale 0.45, the rotations 40, 0, 0
            // about X, Y and Z, and the offsets 0, 8, 0.
            v3DHead = rt::make<ExtrudeObject>(model, texture, pFrame, HeadMesh::POINT_FRONT, HeadMesh::UV_FRONT,
                                              HeadMesh::POINT_BACK, HeadMesh::UV_BACK, headTriangles(), 0.45, 40, 0, 0,
                                              0, 8, 0);
            if (head) {
                v3DHead->setX(head->x());
                v3DHead->setY(head->y());
            }
            if (mcPerso) mcPerso->addChild(v3DHead);
            // A new mesh starts in its base orientation, so a turn set earlier has to be applied
            // again.
            if (vHeadTurn != 0) v3DHead->AbsRotateSphere(0, vHeadTurn, 0);
            return;
        }
        Global::myTrace("PersoGrafMain.setRealHead no head model pType=" + vPersoType);
    }
    if (vBCHead && vBCHead->vBitmapObject) {
        vBCHead->gotoAndStop(rt::Value(pFrame));
        return;
    }
    if (!head) return;
    head->setVisible(true);
    // The type's frame is chosen before mcFace is looked up, because the children of a clip depend
    // on the frame it shows.
    head->gotoAndStop(vPersoType);
    if (auto face = head->getChild<rt::MovieClip>("mcFace")) face->gotoAndStop(pFrame);
}

void PersoGrafMain::setSkin(int pFrame) {
    for (const char* name : SKIN_PARTS) stopAt(part(name), pFrame);
}

void PersoGrafMain::setLook(int pFrame) {
    for (const char* name : SHIRT_PARTS) stopAt(part(name), pFrame);
    for (const char* layer : {"mcTriangles1", "mcTriangles2"}) {
        // With no mcPerso, triangles::of gets null; each of its members is then checked before
        // use.
        triangles t = triangles::of(mcPerso ? mcPerso->getChildByName(layer) : nullptr);
        stopAt(t.mcTshirt, pFrame);
        if (t.mcT1) stopAt(t.mcT1->mcGraf, pFrame);
        if (t.mcT2) stopAt(t.mcT2->mcGraf, pFrame);
    }
}

void PersoGrafMain::refitTriangles() {
    if (!mcPerso) return;
    auto body1 = part("mcBody1"), body2 = part("mcBody2");
    if (!body1 || !body2) return;
    auto a1 = body1->getChildByName("a1"), a2 = body1->getChildByName("a2");
    auto a3 = body1->getChildByName("a3"), a4 = body1->getChildByName("a4");
    auto b1 = body2->getChildByName("b1"), b3 = body2->getChildByName("b3");
    // Both layers get the same points, two from mcBody1 and one from mcBody2. These move with the
    // bodies, so this has to run after each change of their rotation.
    for (const char* layer : {"mcTriangles1", "mcTriangles2"}) {
        triangles t = triangles::of(mcPerso->getChildByName(layer));
        if (t.mcT1) t.mcT1->triangle(a1.get(), a2.get(), b1.get());
        if (t.mcT2) t.mcT2->triangle(a3.get(), a4.get(), b3.get());
    }
}

void PersoGrafMain::setOrientation(double pAngle) {
    vOrientation = pAngle;
    // Parts and head share one angle here, while follow sets them half a turn apart.
    vPartsTurn = vHeadTurn = pAngle;
    for (const auto& clip : tabMC) clip->setRotation(pAngle);
    if (v3D && v3DHead) v3DHead->AbsRotateSphere(0, pAngle, 0);
    refitTriangles();
}

// Leaves vPartsTurn and vHeadTurn alone, so PersoCache can pose the parts at 0 for a picture and
// then restore them from vPartsTurn.
void PersoGrafMain::poseParts(double pAngle) {
    for (const auto& clip : tabMC) clip->setRotation(pAngle);
    refitTriangles();
}

// The null checks and resets make a second call harmless for the heads. The parts and mcPerso stay
// as they are.
void PersoGrafMain::destroy() {
    if (v3DHead) v3DHead->destroy();
    v3DHead = nullptr;
    if (vBCHead) vBCHead->destroy();
    vBCHead = nullptr;
    vArtImages = nullptr;
    vLoader = nullptr;
}

void PersoGrafMain::initFollow() {
    // init sets posX and posY, which the pointer then starts from; the distance is therefore 0 and
    // follow turns nothing until the mouse moves.
    init();
    vPointerX = posX;
    vPointerY = posY;
    addEventListener(rt::Event::ENTER_FRAME, this, &PersoGrafMain::loop);
    // The figure must already be on the stage, otherwise no mouse listener is added and the
    // pointer keeps its starting position.
    if (rt::Stage* s = stage())
        s->addEventListener(rt::MouseEvent::MOUSE_MOVE, this, [this](rt::Event& e) {
            if (auto* m = dynamic_cast<rt::MouseEvent*>(&e)) {
                vPointerX = m->stageX;
                vPointerY = m->stageY;
            }
        });
}

void PersoGrafMain::loop(rt::Event&) { follow(vPointerX, vPointerY); }

void PersoGrafMain::follow(double pX, double pY) {
    speed = 0;
    double dx = pX - posX, dy = pY - posY;
    // Close to the figure a tiny pointer move would swing the angle widely. Both distances must be
    // under 5: (4, 4) is ignored, (5, 0) turns the figure.
    if (std::abs(dx) < 5 && std::abs(dy) < 5) return;
    double dist = std::sqrt(dx * dx + dy * dy);
    if (dist == 0) dist = 1e-6;
    posX += dx * speed / dist;
    posY += dy * speed / dist;
    setX(posX);
    setY(posY);
    double deg = std::atan2(dy, dx) * 180 / M_PI;
    // For a pointer straight below, dx is 0 and dy positive, so deg is 90: the parts stand at 0
    // and the head at 180.
    vPartsTurn = deg - 90;
    vHeadTurn = deg + 90;
    for (const auto& clip : tabMC) clip->setRotation(vPartsTurn);
    if (v3D && v3DHead) v3DHead->AbsRotateSphere(0, vHeadTurn, 0);
    refitTriangles();
}

}  // namespace match
