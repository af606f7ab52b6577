/*
 * Renders a piece of art into a bitmap and hands it, with a title and a text, to the share sheet
 * held in one process-wide slot. Being added to the stage starts the chain: init hooks the stage
 * and builds the art, a delayed startConversionDo draws it, and onConversionDone either shows the
 * picture (vDebug) or goes on to shareGeneric. The ways out run through doQuit, which takes the
 * clip off its parent; leaving the stage then runs destroy, which unhooks the stage listeners.
 */
#include "online/MyShare.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "app/Global.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/input/TouchEvent.h"
#include "runtime/platform/Capabilities.h"
#include "runtime/platform/DataDirectory.h"

namespace {
// A static inside a function is built on first use, so the slot is ready even for code that runs
// during static initialisation.
std::shared_ptr<ShareSheet>& sharedSheet() {
    static std::shared_ptr<ShareSheet> sheet = std::make_shared<DesktopShareSheet>();
    return sheet;
}
}  // namespace

std::shared_ptr<ShareSheet> ShareSheet::shared() { return sharedSheet(); }
void ShareSheet::setShared(std::shared_ptr<ShareSheet> sheet) { sharedSheet() = std::move(sheet); }

ShareSheet::Outcome DesktopShareSheet::share(const std::string& title, const std::string& text,
                                             const rt::BitmapData* picture) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(rt::dataDirectory()) / "shared";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The millisecond stamp names the pair of files, so the text and the picture of one share have
    // the same base name.
    auto stamp =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::string base = (dir / ("share-" + std::to_string(stamp))).string();
    Outcome out;
    std::ofstream note(base + ".txt");
    note << title << "\n" << text << "\n";
    // A file that could not be opened leaves the stream failed, so this test also covers a folder
    // that could not be created and ec needs no test of its own.
    if (!note) return out;
    out.where = base + ".txt";
    if (picture) {
        // The text file is already written at this point; where names it, but shared stays false,
        // so the caller counts the share as failed.
        if (!picture->savePNG(base + ".png")) return out;
        out.where = base + ".png";
    }
    out.shared = true;
    return out;
}

MyShare::MyShare(int type, const std::string& args) : vType(type) {
    vDebug = rt::Capabilities::os().find("Windows") != std::string::npos;
    Global::myTrace("MyShare:" + std::to_string(type) + "/" + args);
    addEventListener(rt::Event::ADDED_TO_STAGE, rt::Owner(this), [this](rt::Event&) { init(); });
    addEventListener(rt::Event::REMOVED_FROM_STAGE, rt::Owner(this), [this](rt::Event&) { destroy(); });
}

MyShare::~MyShare() = default;

void MyShare::init() {
    removeEventListener(rt::Event::ADDED_TO_STAGE, rt::Owner(this));
    vStage = stage();
    if (vStage) {
        // Every touch anywhere closes the clip and goes no further.
        vStageListener = vStage->addEventListener(
            rt::TouchEvent::TOUCH_BEGIN, rt::Owner(this), [this](rt::Event& e) { onTouchDown(e); }, true, 100);
        vStageMouseListener = vStage->addEventListener(
            rt::MouseEvent::MOUSE_DOWN, rt::Owner(this), [this](rt::Event& e) { onTouchDown(e); }, true, 100);
    }
    vGraf = getGraf();
    startConversion();
}

std::shared_ptr<rt::DisplayObject> MyShare::getGraf() {
    auto holder = rt::make<rt::MovieClip>();
    if (auto pitch = rt::ArtLibrary::create("Foot2_Under")) holder->addChild(pitch);
    return holder;
}

void MyShare::startConversion() {
    rt::callLater(500, rt::Owner(this), [this] { startConversionDo(); });
}

void MyShare::startConversionDo() {
    if (!vGraf) return;
    rt::Rectangle bounds = vGraf->getBounds(vGraf.get());
    // Fractions round up so that no edge is cut: a width of 200.3 gives 201 pixels. Art without
    // size still gives a 1 by 1 bitmap.
    int w = std::max(1, static_cast<int>(std::ceil(bounds.width)));
    int h = std::max(1, static_cast<int>(std::ceil(bounds.height)));
    vBitmapMk2 = std::make_shared<rt::BitmapData>(w, h, true, 0);
    // The shift moves the top left corner of the art to the bitmap's origin. With bounds starting
    // at (-40, -25), drawing is moved by (40, 25); without it that part would fall outside.
    vBitmapMk2->draw(*vGraf, rt::Matrix(1, 0, 0, 1, -bounds.x, -bounds.y));
    onConversionDone();
}

void MyShare::onConversionDone() {
    if (vDebug) {
        auto picture = rt::make<rt::Bitmap>(vBitmapMk2);
        picture->setX(300);
        picture->setY(400);
        addChild(picture);
        return;
    }
    shareGeneric();
}

bool MyShare::initSocialExtension() {
    auto sheet = ShareSheet::shared();
    if (!sheet) {
        Global::myTrace("MyShare: no share sheet on this platform");
        return false;
    }
    return true;
}

void MyShare::shareGeneric() {
    if (!initSocialExtension()) return doQuit();
    // With no lookup bound, the key itself appears in brackets, such as "[shareTitle]".
    auto text = [](const std::string& key) { return vGetText ? vGetText(key) : "[" + key + "]"; };
    std::string title = text("shareTitle");
    std::string desc = text("shareDesc");
    // Replaces the first '#' with the address; further ones stay in the text.
    if (auto hash = desc.find('#'); hash != std::string::npos) desc.replace(hash, 1, vURL);
    Global::myTrace("isGenericShareAvailable Start");
    auto sheet = ShareSheet::shared();
    if (!sheet->isAvailable()) {
        Global::myTrace("isGenericShareAvailable FAIL");
        return doQuit();
    }
    ShareSheet::Outcome outcome = sheet->share(title, desc, vType == 2 ? nullptr : vBitmapMk2.get());
    if (outcome.shared) onShared(outcome.where);
}

void MyShare::onShared(const std::string& where) {
    vLastShared = where;
    Global::myTrace("message was shared with activity view! " + where);
    doQuit();
}

void MyShare::onTouchDown(rt::Event& event) {
    event.stopImmediatePropagation();
    doQuit();
}

void MyShare::doQuit() {
    // The picture is freed a little later, after whatever still shows it is gone.
    if (auto picture = vBitmapMk2) rt::callLater(5000, rt::Owner(), [picture] { picture->dispose(); });
    // The delayed call holds its own reference, so the bitmap outlives this reset. A second doQuit
    // finds no picture and schedules nothing.
    vBitmapMk2.reset();
    if (parent()) parent()->removeChild(this);
}

void MyShare::destroy() {
    if (vStage) {
        if (vStageListener) vStage->removeEventListener(vStageListener);
        if (vStageMouseListener) vStage->removeEventListener(vStageMouseListener);
    }
    // Cleared ids and a null stage make a repeated call do nothing.
    vStageListener = vStageMouseListener = 0;
    vStage = nullptr;
}

// Frees the picture at once, unlike doQuit, so nothing on screen may still be using it.
void MyShare::bitmapDataDispose() {
    if (vBitmapMk2) vBitmapMk2->dispose();
    vBitmapMk2.reset();
}
