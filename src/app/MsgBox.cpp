/*
 * Builds a modal box, turns its art into bitmaps, opens it, and reports the outcome once it has
 * shrunk away. create constructs the box and build fills in the texts and queues the art;
 * initGameGrafDone then assembles the visible part and starts the opening tween. vDone is the gate
 * for closing: it is true while the box opens and again from the accepted touch onwards. Touches
 * pass through onClick or answer to closeBox, and boxClosed removes the box and calls back. In a
 * new-card box, onClick first works through the cards by way of revealNewCards, and closes only
 * when none is left.
 */
#include "app/MsgBox.h"

#include "app/Global.h"
#include "app/Input.h"
#include "app/Lang.h"
#include "app/Main.h"
#include "app/OnlineLink.h"
#include "app/Raster.h"
#include "app/ScreenLinks.h"
#include "app/SoundList.h"
#include "app/TopBar.h"
#include "display/Toolz.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/text/TextField.h"
#include "runtime/tween/Tween.h"

namespace {

constexpr double BG_FADE = 0.3;
constexpr double OPEN_TWEEN = 0.3;
constexpr double CLOSE_TWEEN = 0.3;
constexpr double AUTO_FLIP = 0.5;
constexpr double REVEAL_TITLE_TWEEN = 0.3;
// Button offsets are measured from the centre of the box, which is the origin of vGraf.
constexpr double BUTTON_X = 80;
constexpr double BUTTON_Y = 110;
constexpr double BUTTON_Y_TALL = 160;
constexpr double YESNO_TEXT_LIFT = 80;

// Fits a language text field: the device font where the language needs it, then the size.
void adapt(rt::TextField& field, bool reduce = true) {
    // Without a language object only the size reduction is left, and with reduce false nothing
    // happens.
    if (Global::vLang) Global::vLang->checkSans(field, reduce);
    else if (reduce) torvik::Toolz::textReduce(field);
}

// Accepts a null clip, so callers can look up fields in art that may be missing.
std::shared_ptr<rt::TextField> field(const std::shared_ptr<rt::MovieClip>& clip, const char* name) {
    return clip ? clip->getChild<rt::TextField>(name) : nullptr;
}

// The text is set before adapt because the fitting depends on it. A missing field is ignored, and
// mouse input is turned off so that the text does not take presses itself.
void setBold(const std::shared_ptr<rt::TextField>& f, const std::string& text) {
    if (!f) return;
    f->setHtmlText("<B>" + text + "</B>");
    adapt(*f);
    f->setMouseEnabled(false);
}

// Null when there is no session or no account in it; callers then skip the credit.
AccountLink* account() {
    SessionLink* session = Global::serverLink();
    return session != nullptr ? session->account() : nullptr;
}

// Puts a card widget where the art's mcCard marker is.
void placeCard(const std::shared_ptr<rt::MovieClip>& art, const std::string& code) {
    // Without a marker the card is still added, at its own default position.
    auto card = ScreenLinks::card(code);
    if (!card || !art) return;
    if (auto marker = art->getChildByName("mcCard")) {
        card->setX(marker->x());
        card->setY(marker->y());
    }
    art->addChild(card);
}

}  // namespace

std::shared_ptr<rt::DisplayObject> MsgboxBG::create() {
    auto bg = rt::ArtLibrary::create("MsgboxBG");
    if (!bg) return nullptr;
    // The margin counts on both sides and is converted by the resolution: with a width of 960, a
    // delta of 40 and a resolution of 2, the backdrop is 960 + 2 * 40 / 2 = 1000 wide.
    Global::Size delta = Global::vScreenDelta.value_or(Global::Size{0, 0});
    bg->setWidth(Global::vSize.x + 2 * delta.x / Global::vResolution);
    bg->setHeight(Global::vSize.y + 2 * delta.y / Global::vResolution);
    return bg;
}

std::shared_ptr<MsgBox> MsgBox::create(rt::DisplayObjectContainer* parent, const std::string& text, Callback callback,
                                       int type, ArgsPtr args, const std::string& title, int frame, double delay) {
    // Building is a separate step because it needs shared and weak pointers to the box, which do
    // not exist yet inside a constructor.
    auto box = rt::make<MsgBox>(std::move(callback), type, std::move(args), title, frame);
    box->build(parent, text, delay);
    return box;
}

MsgBox::MsgBox(Callback callback, int type, ArgsPtr args, const std::string& title, int frame)
    : vCallback(std::move(callback)), vType(type), vArgs(std::move(args)), vFrame(frame), vTitle(title) {
    stop();
}

// Covers a box destroyed with its images still held; onStageRemoved empties the map, so nothing is
// released twice.
MsgBox::~MsgBox() {
    for (auto& [name, converter] : vImages)
        if (converter) raster::release(converter);
}

// Codes not listed fall into rarity 1; "PB" gives 2 and "PC" gives 3.
int MsgBox::rarityOf(const std::string& code) {
    if (code == "PB" || code == "BV" || code == "SA") return 2;
    if (code == "PC" || code == "SB") return 3;
    return 1;
}

void MsgBox::build(rt::DisplayObjectContainer* parent, const std::string& text, double delay) {
    // The timer goes through onClick without an event, so it acts like a touch and obeys the same
    // gate.
    if (delay > 0) rt::Tween::delayedCall(delay, this, [this] { onClick(); });

    vBG = MsgboxBG::create();
    if (vBG) {
        addChildAt(vBG, 0);
        rt::Tween::from(rt::TweenTarget(vBG.get()), BG_FADE, rt::TweenVars().set("alpha", 0));
        vBG->addEventListener(input::pressType(), this, &MsgBox::onDown, true);
        vBG->addEventListener(input::tapType(), this, &MsgBox::onClickBG);
    }
    setX(Global::vSize.x * 0.5);
    setY(Global::vSize.y * 0.5);
    if (parent == nullptr) return;

    // The caller's parent receives the box only when the root has no popup layer.
    auto root = Global::vRoot;
    if (root && root->layerPopup) root->layerPopup->addChild(shared());
    else parent->addChild(shared());
    // The box is modal: presses that no answer handled stop here instead of reaching the screen.
    addEventListener(input::pressType(), this, &MsgBox::onDown, false, -1);

    vArt = rt::ArtLibrary::createAs<rt::MovieClip>("MsgBoxGraf");
    // An empty clip stands in for missing art, so the steps below can use vArt without checking
    // it.
    if (!vArt) vArt = rt::make<rt::MovieClip>();
    vArt->gotoAndStop(vFrame);
    auto txtMsg = field(vArt, "txtMsg");
    auto txtTitle = field(vArt, "txtTitle");
    auto txtRarity = field(vArt, "txtRarity");
    if (vType == TYPE_NEWCARD) {
        vArt->gotoAndStop(3);
        setBold(txtMsg, text);
        if (vArgs && !vArgs->cards.empty()) {
            // A direct box shows and credits just the front card now. Otherwise the list is
            // copied, because the reveal removes entries from it while the caller's list has to
            // stay intact.
            if (vArgs->direct) {
                const std::string& code = vArgs->cards.front();
                placeCard(vArt, code);
                setBold(txtTitle, Global::getText("txtCard" + code));
                if (AccountLink* user = account()) user->addCards(code, 1);
                if (Global::vSound) Global::vSound->onGift();
            } else {
                if (txtTitle) txtTitle->setText("");
                vNewCards = std::make_unique<std::vector<std::string>>(vArgs->cards);
            }
        }
    } else if (vType == TYPE_CARDHELP) {
        vArt->gotoAndStop(4);
        if (txtRarity) txtRarity->setText("");
        setBold(txtMsg, text);
        // Moves the text up by half its height, which centres it on its place in the art: y 20
        // with a height of 60 becomes -10.
        if (txtMsg) txtMsg->setY(txtMsg->y() - txtMsg->textHeight() / 2);
        setBold(txtTitle, vTitle);
        if (vArgs && !vArgs->card.empty()) {
            placeCard(vArt, vArgs->card);
            if (txtRarity) {
                txtRarity->setHtmlText(
                    "<b>" + Global::getText("txtCardRarity" + std::to_string(rarityOf(vArgs->card))) + "</b>");
                adapt(*txtRarity);
            }
        }
    } else {
        setBold(txtMsg, text);
        // Centres the text on the box origin: a height of 60 gives y -30, and a yes/no box then
        // lifts it by 80 to -110, away from the buttons.
        if (txtMsg) txtMsg->setY(-0.5 * txtMsg->textHeight());
    }
    if (vType == TYPE_YESNO) {
        if (txtMsg) txtMsg->setY(txtMsg->y() - YESNO_TEXT_LIFT);
        setBold(txtTitle, vTitle);
    } else if (vType != TYPE_NEWCARD && vType != TYPE_CARDHELP && txtTitle) {
        txtTitle->setText("");
    }

    // The card marker only gives the card's place.
    if (auto marker = vArt->getChildByName("mcCard")) marker->setVisible(false);
    auto queue = raster::newQueue();
    auto holder = rt::make<rt::MovieClip>();
    holder->addChild(vArt);
    vImages["box"] = raster::convert(holder, *queue);
    if (vType == TYPE_YESNO) {
        if (auto yes = rt::ArtLibrary::createAs<rt::MovieClip>("MenuButton_Ok"))
            vImages["byes"] = raster::convert(yes, *queue);
        if (auto no = rt::ArtLibrary::createAs<rt::MovieClip>("MenuButton_Quit"))
            vImages["bno"] = raster::convert(no, *queue);
    }
    // The weak pointer keeps a pending queue from holding a discarded box alive.
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    raster::start(*queue, [weak] {
        if (auto self = std::dynamic_pointer_cast<MsgBox>(weak.lock())) self->initGameGrafDone();
    });
    addEventListener(rt::Event::REMOVED_FROM_STAGE, this, &MsgBox::onStageRemoved);
}

void MsgBox::onPress(rt::Event& event) { onClick(&event); }

void MsgBox::initGameGrafDone() {
    // An empty map means the box left the stage before its art was ready, so there is nothing to
    // open.
    if (vImages.empty()) return;
    vGraf = rt::make<rt::Sprite>();
    addChild(vGraf);
    if (auto box = vImages["box"]) vGraf->addChild(raster::show(box));
    if (vType == TYPE_YESNO) {
        // Frame 2 places the buttons at 160 instead of 110.
        double y = vFrame == 2 ? BUTTON_Y_TALL : BUTTON_Y;
        struct Button {
            const char* image;
            double x;
            void (MsgBox::*handler)(rt::Event&);
        };
        for (const Button& b :
             {Button{"bno", -BUTTON_X, &MsgBox::onClickNo}, Button{"byes", BUTTON_X, &MsgBox::onClickYes}}) {
            auto holder = rt::make<rt::Sprite>();
            holder->setName(b.image);
            holder->setX(b.x);
            holder->setY(y);
            // A button whose art is missing still gets its holder and listener, only without a
            // picture.
            if (auto it = vImages.find(b.image); it != vImages.end() && it->second)
                holder->addChild(raster::show(it->second));
            holder->addEventListener(input::pressType(), this, b.handler);
            vGraf->addChild(holder);
        }
    } else {
        // The listener is on the whole box, backdrop included, so a press anywhere in it counts.
        // Its default priority puts it ahead of the onDown listener added with -1, which would
        // otherwise stop the event first.
        addEventListener(input::pressType(), this, &MsgBox::onPress);
    }
    rt::TweenVars open;
    // The tween runs from zero up to the current scale. Only its completion opens the gate, so an
    // early press cannot close a box that is still growing.
    open.set("scaleX", 0).set("scaleY", 0).withEase(rt::Ease::backOut).ownedBy(this);
    open.onComplete = [this] { onMsgBoxReady(); };
    rt::Tween::from(rt::TweenTarget(vGraf.get()), OPEN_TWEEN, std::move(open));
    if (Global::vSound) Global::vSound->onSlide();
    if (vType == TYPE_NEWCARD) revealNewCards();
}

void MsgBox::onMsgBoxReady() { vDone = false; }

void MsgBox::onDown(rt::Event& event) {
    event.stopImmediatePropagation();
    event.stopPropagation();
}

// The reveal comes before the vDone check, so cards can advance while the opening tween still
// runs. The event is null when a timer or forceClick is the source.
void MsgBox::onClick(rt::Event* event) {
    if (Global::vSound) Global::vSound->onButton();
    if (revealNewCards()) return;
    if (event != nullptr) event->stopPropagation();
    if (vDone) return;
    vDone = true;
    closeBox();
}

void MsgBox::onClickYes(rt::Event& event) { answer(true, event); }
void MsgBox::onClickNo(rt::Event& event) { answer(false, event); }

// The gate lets only one answer through; vAnswer is stored because the callback runs later, in
// boxClosed.
void MsgBox::answer(bool yes, rt::Event& event) {
    if (Global::vSound) Global::vSound->onButton();
    event.stopImmediatePropagation();
    if (vDone) return;
    vDone = true;
    vAnswer = yes;
    closeBox();
}

// The number identifies the reveal that started the timer. Once a newer card has raised vForceNb,
// the older timer no longer matches and does nothing.
void MsgBox::forceClick(int n) {
    if (vForceNb == n) onClick();
}

void MsgBox::closeBox() {
    if (vBG) rt::Tween::to(rt::TweenTarget(vBG.get()), CLOSE_TWEEN, rt::TweenVars().set("alpha", 0));
    // With no visible part there is no tween whose completion could finish the closing, so it is
    // finished directly.
    if (!vGraf) {
        boxClosed();
        return;
    }
    rt::TweenVars close;
    close.set("scaleX", 0).set("scaleY", 0).ownedBy(this);
    close.onComplete = [this] { boxClosed(); };
    rt::Tween::to(rt::TweenTarget(vGraf.get()), CLOSE_TWEEN, std::move(close));
}

void MsgBox::boxClosed() {
    // Removing the box from its parent may drop the last other reference, so this one keeps it
    // alive to the end of the method.
    auto keep = shared();
    removeEventListener(input::pressType(), this, &MsgBox::onPress);
    if (parent() != nullptr) parent()->removeChild(this);
    if (vType == TYPE_NEWCARD) {
        if (vArgs && !vArgs->card.empty())
            if (AccountLink* user = account()) user->addCards(vArgs->card, 1);
        // The callback of a new-card box gets null arguments because they are dropped here, after
        // the extra card is credited.
        vArgs = nullptr;
    }
    if (!vCallback) return;
    // Moved out and cleared before the call, so the callback cannot run a second time, even if it
    // leads back here.
    auto callback = std::move(vCallback);
    vCallback = nullptr;
    callback(vType == TYPE_YESNO && vAnswer, vArgs);
}

void MsgBox::creditCard(const std::string& code) {
    // These two codes are gold, not cards: "G5" adds 5 and "G10" adds 10 through the top bar.
    if (code == "G5" || code == "G10") {
        if (Global::vTopBar) Global::vTopBar->onGoldAdded(code == "G5" ? 5 : 10);
        return;
    }
    if (AccountLink* user = account()) user->addCards(code, 1);
}

// Advances the reveal by one step and returns true if there was one, which tells onClick not to
// close. With the list PB, SB, opening the box brings up SB; the next click flips it, another
// credits SB and brings up PB, another flips PB, and the last credits PB and returns false.
bool MsgBox::revealNewCards() {
    if (vCardNeedReveal) {
        doRevealCard();
        return true;
    }
    if (!vNewCards) return false;
    // A card is credited only when the box moves past it. The field is cleared first so that the
    // same card cannot be credited again.
    if (!vLastCardRevealed.empty()) {
        std::string last = vLastCardRevealed;
        vLastCardRevealed.clear();
        creditCard(last);
    }
    if (vNewCards->empty()) return false;
    if (vGraf) {
        if (vRevealAnim && vRevealAnim->parent() != nullptr) vRevealAnim->parent()->removeChild(vRevealAnim.get());
        if (vRevealTitle && vRevealTitle->parent() != nullptr) vRevealTitle->parent()->removeChild(vRevealTitle.get());
    }
    // Cards are taken from the back, so the last one in the list appears first.
    std::string code = vNewCards->back();
    vNewCards->pop_back();
    vLastCardRevealed = code;

    vRevealAnim = rt::ArtLibrary::createAs<rt::MovieClip>("CardAnimation");
    if (!vRevealAnim) vRevealAnim = rt::make<rt::MovieClip>();
    vRevealAnim->setY(-10);
    if (auto holder = vRevealAnim->getChild<rt::DisplayObjectContainer>("mcCard")) {
        holder->removeChildren();
        if (auto card = ScreenLinks::card(code)) holder->addChild(card);
    }
    if (vGraf) vGraf->addChild(vRevealAnim);

    vRevealTitle = rt::ArtLibrary::createAs<rt::MovieClip>("MsgboxCardName");
    if (!vRevealTitle) vRevealTitle = rt::make<rt::MovieClip>();
    setBold(field(vRevealTitle, "txtTitle"), Global::getText("txtCard" + code));
    vRevealTitle->setY(50);
    // The name starts transparent at 50; doRevealCard moves it to 100 while fading it in.
    vRevealTitle->setAlpha(0);
    if (vGraf) vGraf->addChild(vRevealTitle);

    // While this is set, the next call flips the current card instead of fetching another.
    vCardNeedReveal = std::make_unique<Reveal>(Reveal{vRevealTitle, vRevealAnim});
    int n = ++vForceNb;
    rt::Tween::delayedCall(AUTO_FLIP, this, [this, n] { forceClick(n); });
    return true;
}

void MsgBox::doRevealCard() {
    if (!vCardNeedReveal) return;
    if (auto name = vCardNeedReveal->CardName)
        rt::Tween::to(rt::TweenTarget(name.get()), REVEAL_TITLE_TWEEN, rt::TweenVars().set("y", 100).set("alpha", 1));
    if (Global::vSound) Global::vSound->onGift();
    if (auto anim = vCardNeedReveal->Animation) anim->gotoAndPlay("show");
    // Clearing the pending reveal lets the next click move on to another card or close the box.
    vCardNeedReveal = nullptr;
}

void MsgBox::onStageRemoved(rt::Event&) {
    removeEventListener(rt::Event::REMOVED_FROM_STAGE, this, &MsgBox::onStageRemoved);
    for (auto& [name, converter] : vImages)
        if (converter) raster::release(converter);
    // The empty map also tells initGameGrafDone, should the queue end later, not to build
    // anything.
    vImages.clear();
}
