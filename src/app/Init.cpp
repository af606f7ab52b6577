/*
 * Fills Global::vImages from a fixed table, one conversion per entry on a shared queue, and starts
 * that queue after the last entry is added. The end of the queue leads to onGrafDone, which reads
 * the options and then hands control to the stored callback. The object must stay alive until
 * then, or the chain stops without calling the next step.
 */
#include "app/Init.h"

#include "app/Global.h"
#include "app/Raster.h"
#include "app/Store.h"
#include "runtime/artlib/ArtLibrary.h"

namespace {

constexpr double PARTICLE_MARGIN = 64;

}  // namespace

const std::vector<Init::Image>& Init::images() {
    static const std::vector<Image> table = [] {
        std::vector<Image> t;
        for (const char* label : {"Back", "AF", "AS", "AV", "PA", "PB", "PC", "BA", "BV", "SA", "SB", "SC"}) {
            std::string l = label;
            // "Back" gives the name "card_back" with the label "Back"; "AF" gives "card_AF" with
            // the label "AF".
            t.push_back({l == "Back" ? "card_back" : "card_" + l, l, 0});
        }
        for (const char* p :
             {"particle_ball", "particle_coin", "particle_confetti", "particle_medal", "particle_star",
              "particle_line_1", "particle_line_2", "particle_line_3", "particle_smoke", "particle_grass"})
            t.push_back({p, p, PARTICLE_MARGIN});
        t.push_back({"icon_xp", "XPIcon", PARTICLE_MARGIN});
        t.push_back({"icon_trophy", "TrophyIcon", PARTICLE_MARGIN});
        t.push_back({"icon_gold", "GoldIcon", PARTICLE_MARGIN});
        t.push_back({"mapmonde", "MapMonde", 0});
        return t;
    }();
    return table;
}

Init::Init(std::function<void()> callback) : vCallback(std::move(callback)) { initGraf(); }

std::shared_ptr<rt::MovieClip> Init::getCardLabel(const std::string& label) {
    auto holder = rt::make<rt::MovieClip>();
    auto card = rt::ArtLibrary::createAs<rt::MovieClip>("CardGraf");
    // Without the art the empty holder is returned, so a card name still gets an entry in the map,
    // unlike other missing art.
    if (!card) return holder;
    if (auto fg = card->getChildByName("mcFG")) fg->setVisible(false);
    card->gotoAndStop(label);
    holder->addChild(card);
    return holder;
}

void Init::initGraf() {
    // A repeated call releases the earlier bitmaps before it builds a new map.
    if (Global::vImages) {
        for (auto& [name, converter] : *Global::vImages)
            if (converter) raster::release(converter);
        Global::vImages = nullptr;
    }
    Global::vImages = std::make_shared<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>>();
    auto queue = raster::newQueue();
    for (const Image& image : images()) {
        std::shared_ptr<rt::MovieClip> clip;
        // The name prefix decides how the source is read: as a card label here, as an art class
        // otherwise.
        if (image.name.rfind("card_", 0) == 0) {
            clip = getCardLabel(image.source);
        } else {
            clip = rt::ArtLibrary::createAs<rt::MovieClip>(image.source);
            if (!clip) {
                Global::myTrace("Init.initGraf art not found " + image.source);
                // The name stays out of the map, and addParticle then draws nothing for it.
                continue;
            }
        }
        (*Global::vImages)[image.name] = raster::convert(clip, *queue, image.margin);
    }
    std::weak_ptr<void> alive = lifetimeToken();
    raster::start(*queue, [this, alive] {
        if (!alive.expired()) onGrafDone();
    });
}

void Init::onGrafDone() {
    // Options come before the callback, so the next step already sees them.
    initOptions();
    if (!vCallback) return;
    // Moved out and cleared before the call, so a second pass through here cannot call it again
    // and the function outlives this object if the callback drops it.
    auto callback = std::move(vCallback);
    vCallback = nullptr;
    callback();
}

void Init::initOptions() {
    rt::Value ergo = store::value("ergo");
    Global::vErgoReverse = ergo.toNumber() < 0;
}
