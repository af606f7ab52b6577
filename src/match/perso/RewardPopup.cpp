/*
 * Turns the JSON result of a match into a panel, draws that panel into one bitmap and shows it
 * with a pop-in and a pop-out. open() makes the object, then start() centres it and calls build(),
 * which applies the result through the host, fills the content and queues the conversion. When the
 * conversion ends, initGameGrafDone() puts the bitmap up, and from there tween callbacks carry
 * control: onMsgBoxReady() lets a press through, closeBox() shrinks the popup and boxClosed()
 * removes it and calls back. vDone blocks presses while either tween runs. release() is reached
 * from stage removal and from the destructor, so it has to bear running twice.
 */
#include "match/perso/RewardPopup.h"

#include <cmath>

#include "app/ButtonGrafBitmap.h"
#include "app/Global.h"
#include "display/Toolz.h"
#include "display/bitmapClip.h"
#include "display/mcToBitmapMk2.h"
#include "display/mcToBitmapQueue.h"
#include "match/perso/PersoClasses.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/host/Host.h"
#include "runtime/input/MouseEvent.h"
#include "runtime/tween/Tween.h"
#include "runtime/value/Numbers.h"

namespace match {

namespace {

// A missing key or a value of another type gives NaN, so callers can tell "not sent" from a real
// 0.
double number(const nlohmann::json& pData, const char* pKey) {
    auto it = pData.find(pKey);
    return it != pData.end() && it->is_number() ? it->get<double>() : rt::NaN;
}

std::string text(const nlohmann::json& pData, const char* pKey) {
    auto it = pData.find(pKey);
    return it != pData.end() && it->is_string() ? it->get<std::string>() : "";
}

// The clamp comes before the cast because converting a double outside the range of int is
// undefined: 3e9 becomes 2000000000 and -2.7 becomes -2. NaN and the infinities become 0.
int toInt(double v) { return std::isfinite(v) ? int(std::trunc(std::clamp(v, -2e9, 2e9))) : 0; }

// Without a marker the object keeps the position it had.
void placeAt(rt::DisplayObject& pObject, const rt::DisplayObjectPtr& pMarker) {
    if (!pMarker) return;
    pObject.setX(pMarker->x());
    pObject.setY(pMarker->y());
}

}  // namespace

RewardPopup::RewardPopup(nlohmann::json pData, Callback pCallback, std::shared_ptr<RewardHost> pHost)
    : vCallback(std::move(pCallback)), vData(std::move(pData)), vHost(std::move(pHost)) {
    registerPersoClasses();
    stop();
    vDone = true;
    // The rest of the class indexes vData by key, so anything that is not an object is replaced by
    // an empty one and reads as a result with no fields.
    if (!vData.is_object()) vData = nlohmann::json::object();
}

std::shared_ptr<RewardPopup> RewardPopup::open(rt::DisplayObjectContainer* pParent, nlohmann::json pData,
                                               Callback pCallback, std::shared_ptr<RewardHost> pHost) {
    auto popup = rt::make<RewardPopup>(std::move(pData), std::move(pCallback), std::move(pHost));
    // start() adds shared() to the parent, so it runs once a shared pointer owns the object, which
    // is not yet so inside the constructor.
    popup->start(pParent);
    return popup;
}

void RewardPopup::start(rt::DisplayObjectContainer* pParent) {
    // Added before vGraf exists, the background lies under the panel and is already in place while
    // the bitmap is being prepared.
    vBG = rt::ArtLibrary::create("MsgboxBG");
    if (vBG) {
        vBG->setScaleX(30);
        vBG->setScaleY(30);
        addChild(vBG);
        vBG->addEventListener(rt::MouseEvent::CLICK, this, &RewardPopup::onClickBG);
    }
    setX(Global::vSize.x / 2);
    setY(Global::vSize.y / 2);
    if (pParent) pParent->addChild(shared());
    build();
}

RewardPopup::~RewardPopup() { release(); }

// A field that the current frame lacks is skipped. The font is settled before textReduce, so the
// text is fitted in the font it will be shown in.
void RewardPopup::setBoldText(const char* pField, const std::string& pText) {
    auto field = vContent ? vContent->getChild<rt::TextField>(pField) : nullptr;
    if (!field) return;
    field->setHtmlText("<B>" + pText + "</B>");
    if (vHost) vHost->checkSans(*field);
    torvik::Toolz::textReduce(*field);
}

void RewardPopup::build() {
    vContent = rt::ArtLibrary::createAs<rt::MovieClip>("RewardPopupGraf");
    if (!vContent) {
        Global::myTrace("RewardPopup no content");
        return;
    }
    bool hasCard = vData.contains("GivenCard") && vData["GivenCard"].is_string();
    // The frame is chosen before the named children are looked up, since a frame decides which of
    // them exist.
    vContent->gotoAndStop(hasCard ? 2 : 1);

    // Without a host, or without a winnerId string, the result counts as a defeat.
    bool won = vHost && vData.contains("winnerId") && vData["winnerId"].is_string() &&
               vData["winnerId"].get<std::string>() == vHost->userId();
    if (auto ribbon = vContent->getChild<rt::MovieClip>("mcRibbon")) ribbon->gotoAndStop(won ? 1 : 2);
    setBoldText("txtTitle", vHost ? vHost->getText(won ? "txtEndGameVictory" : "txtEndGameDefeat") : "");
    if (won) launchParticles();

    // A loss is written to the account at once, while a gain is left in Global::vNewTrophy. With
    // 120 trophies held, NewTrophies 112 gives d = -8, stores 112 and shows "-8"; 128 gives d = 8,
    // leaves the account at 120 and shows "+8". A missing value gives d = 0, which still publishes
    // an add of 0.
    int trophies = vHost ? vHost->trophies() : 0;
    double newTrophies = number(vData, "NewTrophies");
    int d = std::isnan(newTrophies) ? 0 : toInt(newTrophies - trophies);
    if (d < 0) {
        if (vHost) vHost->setTrophies(toInt(newTrophies));
    } else {
        rt::Value add = rt::Value::newObject();
        add.set("add", d);
        Global::vNewTrophy = add;
    }
    setBoldText("txtTrophy", (d > 0 ? "+" : "") + std::to_string(d));

    if (hasCard && vHost) {
        std::string code = vData["GivenCard"].get<std::string>();
        vHost->addCards(code, 1);
        if (auto card = vHost->makeCard(code)) {
            placeAt(*card, vContent->getChildByName("mcCard"));
            vContent->addChild(card);
        }
    }

    auto xp = vData.find("NewXP");
    if (xp != vData.end() && xp->is_object() && vHost) {
        // A level or points value that is missing goes through NaN to 0.
        int level = toInt(number(*xp, "level")), points = toInt(number(*xp, "points"));
        setBoldText("txtXP", std::to_string(vHost->getDeltaXP(level, points)));
        rt::Value record = rt::Value::newObject();
        record.set("level", level);
        record.set("points", points);
        Global::vNewXP = record;
    } else {
        setBoldText("txtXP", "0");
    }

    for (int pos = 1; pos <= 3 && vHost; ++pos) {
        auto figure = vHost->getPersoGraf(pos);
        if (!figure) continue;
        // The factor multiplies the scale the figure came with, so a figure delivered at 1.3 ends
        // at 2.99.
        figure->setScaleX(figure->scaleX() * 2.3);
        figure->setScaleY(figure->scaleY() * 2.3);
        placeAt(*figure, vContent->getChildByName("mcPerso" + std::to_string(pos)));
        vContent->addChild(figure);
    }

    // The figures were added after the art's own children and would cover the injury markers, so
    // each marker is moved to the top. "checked" is the state of an uninjured piece; the loop over
    // Injuries below changes it where needed.
    for (int pos = 1; pos <= 3; ++pos)
        if (auto marker = vContent->getChild<rt::MovieClip>("mcInjury" + std::to_string(pos))) {
            vContent->setChildIndex(marker.get(), vContent->numChildren() - 1);
            marker->gotoAndStop("checked");
        }

    auto injuries = vData.find("Injuries");
    if (injuries != vData.end() && injuries->is_array() && vHost) {
        for (const nlohmann::json& entry : *injuries) {
            if (!entry.is_object()) continue;
            std::string code = text(entry, "Code");
            double started = number(entry, "Started"), duration = number(entry, "DurationSec");
            int position = vHost->addInjury(code, started, duration);
            // A bench piece (or none) has no marker on the popup: its injury is recorded only.
            if (position < 1 || position > 3) continue;
            auto marker = vContent->getChild<rt::MovieClip>("mcInjury" + std::to_string(position));
            if (!marker) continue;
            marker->gotoAndStop("injury");
            if (auto countdown = vHost->makeCountdown(vHost->getTimeLeft(started, duration))) {
                countdown->setX(marker->x());
                countdown->setY(marker->y() + 50);
                vContent->addChild(countdown);
            }
        }
    }

    vImages = std::make_shared<std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>>>();
    auto queue = rt::make<torvik::mcToBitmapQueue>();
    vHolder = rt::make<rt::MovieClip>();
    vHolder->addChild(vContent);
    // The panel is drawn into a bitmap before it reaches the stage: its first-frame scripts
    // run first, so that the art's position markers (the card's place on a panel without a
    // card) hide themselves as they do on the stage.
    ButtonGrafBitmap::settle(*vHolder);
    (*vImages)["box"] = rt::make<torvik::mcToBitmapMk2>(vHolder, 0, Global::vResolution, true, std::nullopt, 0, queue,
                                                        0, false, "best", true, true, false);
    // The conversion may end after the popup has gone. The weak pointer lets the callback do
    // nothing then, and it does not keep the popup alive by itself.
    std::weak_ptr<RewardPopup> self = std::static_pointer_cast<RewardPopup>(shared());
    queue->startConversion([self] {
        if (auto p = self.lock()) p->initGameGrafDone();
    });
    vRemovedListener = addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &RewardPopup::onStageRemoved);
}

void RewardPopup::initGameGrafDone() {
    // A null vImages means release() ran before the conversion finished, so there is no bitmap to
    // show.
    if (!vImages) return;
    vGraf = rt::make<rt::Sprite>();
    addChild(vGraf);
    vGraf->addChild(rt::make<torvik::bitmapClip>((*vImages)["box"], "stop"));
    vClickListener = addEventListener(rt::MouseEvent::MOUSE_DOWN, this, [this](rt::Event& e) { onClick(&e); });
    // The panel starts at zero size and grows about the popup's origin. The press listener is
    // already attached, but vDone is still true, so presses are ignored until the tween completes.
    vGraf->setScaleX(0);
    vGraf->setScaleY(0);
    rt::Tween::to(vGraf.get(), 0.3,
                  rt::TweenVars()
                      .set("scaleX", 1)
                      .set("scaleY", 1)
                      .withEase(rt::Ease::backOut)
                      .ownedBy(this)
                      .withOnComplete(&RewardPopup::onMsgBoxReady, this));
}

void RewardPopup::onMsgBoxReady() { vDone = false; }

void RewardPopup::onClick(rt::Event*) {
    if (vDone) return;
    // Set before the tween starts, so a second press during the closing cannot start another one
    // and run the callback twice.
    vDone = true;
    closeBox();
}

void RewardPopup::closeBox() {
    // The tween scales the whole popup, background included, while the opening scaled vGraf alone.
    rt::Tween::to(this, 0.3,
                  rt::TweenVars()
                      .set("scaleX", 0)
                      .set("scaleY", 0)
                      .withEase(rt::Ease::backIn)
                      .ownedBy(this)
                      .withOnComplete(&RewardPopup::boxClosed, this));
}

void RewardPopup::boxClosed() {
    std::string card = text(vData, "GivenCard");
    // The gold of a pack is reported at closing: "G5" gives 5 and "G10" gives 10. Other codes, or
    // no card, report nothing.
    if (vHost && (card == "G5" || card == "G10")) vHost->onGoldAdded(card == "G5" ? 5 : 10);
    if (vClickListener) removeEventListener(vClickListener);
    vClickListener = 0;
    // Keep this object alive through the removal and the callback.
    auto self = shared();
    if (parent() && parent()->contains(this)) parent()->removeChild(this);
    // The local copy keeps the function alive for the length of the call, even if the callback
    // replaces vCallback.
    Callback callback = vCallback;
    if (callback) callback();
}

// Each burst schedules the next one, so a single call from build() keeps the confetti going until
// release() kills the pending call. Killing vBurstCall first leaves at most one chain running.
void RewardPopup::launchParticles() {
    if (vBurstCall) rt::Tween::kill(vBurstCall);
    vBurstCall = 0;
    if (vHost) vHost->firework();
    rt::Host* host = rt::Host::current();
    double rx = host ? host->random() : 0.5, ry = host ? host->random() : 0.5;
    // The popup's origin is the screen centre, so the random point is shifted by half the size:
    // with a width of 800 and rx = 0.25, x is 200 - 400 = -200.
    rt::Point at{rx * Global::vSize.x - Global::vSize.x / 2, ry * Global::vSize.y - Global::vSize.y / 2};
    if (Global::vImages) {
        auto it = Global::vImages->find("particle_confetti");
        if (it != Global::vImages->end())
            Global::startParticles(this, at, torvik::ParticleArt(it->second), 2, 0, 20, 60, 0.25, true, 1, 0.1, 0.1, 10,
                                   -10, 10, -10, 0.98, "normal", true, false);
    }
    // The wait lies between 0.3 and 0.6, or is 0.45 when there is no host to supply random
    // numbers.
    double wait = 0.3 + (host ? host->random() : 0.5) * 0.3;
    vBurstCall = rt::Tween::delayedCall(wait, this, [this] { launchParticles(); });
}

void RewardPopup::onStageRemoved(rt::Event&) { release(); }

// Every id is zeroed and the map dropped after use, so a second call finds nothing to do. The
// pending burst captures a bare this and must be killed before the object goes.
void RewardPopup::release() {
    if (vRemovedListener) removeEventListener(vRemovedListener);
    vRemovedListener = 0;
    if (vImages)
        for (auto& [name, converter] : *vImages)
            if (converter) converter->destroyAll();
    vImages = nullptr;
    if (vBurstCall) rt::Tween::kill(vBurstCall);
    vBurstCall = 0;
}

}  // namespace match
