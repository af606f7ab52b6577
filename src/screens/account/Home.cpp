/*
 * Runs the hub screen. init readies the top bar, ends a leftover match and calls showMenu, which
 * empties the menu layer and builds it again from the session and the account; the same call
 * refreshes the hub after a new card. Buttons open screens or popups through the root. Pending
 * rewards wait in globals and session flags, which are cleared as they are read, so that a rebuild
 * does not play them twice. Callbacks that may come late hold the screen weakly or are tied to it
 * by an owner.
 */
#include "screens/account/Home.h"

#include <algorithm>
#include <cmath>

#include "app/ButtonGrafBitmap.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Input.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/ScreenLinks.h"
#include "app/TopBar.h"
#include "art/ArtClasses.h"
#include "display/Toolz.h"
#include "match/VRN_Main.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/text/TextField.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/account/AccountKit.h"
#include "screens/account/Profile.h"
#include "screens/account/Settings.h"
#include "screens/match/PlayOnline.h"
#include "screens/team/Card.h"
#include "screens/team/Countdown.h"

using Json = nlohmann::json;
using screenkit::bold;
using screenkit::posOf;
using screenkit::server;
using screenkit::setHtml;
using screenkit::setHtmlToFit;
using screenkit::sound;
using screenkit::user;

namespace {

// Places on the menu layer are measured from the middle of the screen, which is why
// addProfileBlock adds half of Global::vSize to get screen coordinates. The badge offsets are
// relative to a figure instead.
constexpr double PROFILE_Y = -354;
constexpr double BANNER_X = -220;
constexpr double PLAY_Y = -60;
constexpr double FIGURE_SCALE = 2;
constexpr double BADGE_DX = 24;
constexpr double BADGE_DY = -124;
constexpr double REG_CARD_X = -220;
constexpr double REG_CARD_Y = 240;
constexpr double REG_CARD_SCALE = 0.7;
constexpr double INVITE_X = 220;
constexpr double INVITE_Y = 240;

// A new clip listening to the press on one of its named children.
template <class F>
void onPress(const std::shared_ptr<rt::MovieClip>& button, Home* owner, F handler) {
    if (!button) return;
    // The lambda keeps a bare pointer to the screen, so the rt::Owner beside it ties the listener
    // to that screen's lifetime.
    button->addEventListener(input::pressType(), rt::Owner(static_cast<const rt::Lifetime*>(owner)),
                             [owner, handler](rt::Event& e) { (owner->*handler)(&e); });
}

}  // namespace

std::string Home::devBundleId() { return account::setting("dev-bundle-id"); }
std::string Home::bundleId() { return account::setting("bundle-id"); }

Home::Home() {
    // Index 0 keeps the background behind whatever is added to the screen.
    if (auto bg = symbols::BG_Textured::create()) {
        bg->setX(Global::vSize.x * 0.5);
        bg->setY(Global::vSize.y * 0.5);
        addChildAt(bg, 0);
    }
}

void Home::init() {
    // The top bar is shared between screens through the global. It is brought back here when it
    // exists, for instance after startGame hid it, and made anew after goMenuDebug dropped it.
    if (Global::vTopBar) {
        Global::vTopBar->appear();
    } else {
        Global::vTopBar = TopBar::create();
    }
    Global::vTopBar->refresh();
    sound(&SoundList::stopAroundGame);
    // A match controller left by the previous screen is stopped and forgotten.
    if (Global::vGame) {
        Global::vGame->destroy();
        Global::vGame = nullptr;
    }
    // A notice that the matchmaking's bot match left for the next online match is dropped:
    // the player is back on the hub.
    PlayOnline::showMessageTrainingDone = false;
    initMenu();
    if (Global::vRoot) Global::vRoot->removeLoading();
    showMenu();
    sound(&SoundList::stopGameLoop);
    screenkit::pageView("Home");
}

// Safe to call repeatedly, since the layer is emptied before it is filled. The profile block comes
// before checkNewXP because it records vTrophyPos, which the trophy reward uses.
void Home::showMenu() {
    if (!layerMenu) return;
    if (Global::vTopBar) {
        Global::vTopBar->refresh();
        Global::vTopBar->setTab(3);
    }
    while (layerMenu->numChildren() > 0) layerMenu->removeChildAt(0);

    if (Global::vDev) addDevBanner("<b>Global.vDev</b>", -150);
    if (Global::vServerPreview && Global::vServerPreviewFlag) addDevBanner("<b>Server preview</b>", -10);
    // Both settings are empty by default, so without the first test two unset ids would match and
    // show the banner.
    if (!devBundleId().empty() && bundleId() == devBundleId()) addDevBanner("<b>Bundle id DEV</b>", -220);

    addProfileBlock();
    addStartButton();
    // A negative time leaves the card block out; zero or more shows it, whether or not the card is
    // due yet.
    if (user() && user()->vNextRegCardTime >= 0) addRegCard();
    if (server() && !server()->isFacebookLinked()) addFacebookInvite();
    if (vAccountFirstTime) welcomeLevelUp();
    checkNewXP();
}

// Callers give each banner its own height, so several can show at once.
void Home::addDevBanner(const std::string& html, double y) {
    auto banner = symbols::DevGraf::create();
    if (!banner) return;
    setHtmlToFit(banner->txtLabel, html);
    banner->setX(BANNER_X);
    banner->setY(y);
    layerMenu->addChild(banner);
}

void Home::addProfileBlock() {
    auto block = symbols::ProfileGraf::create();
    if (!block) return;
    block->setName("mcProfile");
    block->setY(PROFILE_Y);
    if (block->txtName && server()) block->txtName->setText(server()->vDisplayName);
    if (block->txtRank) {
        block->txtRank->setText(std::to_string(user() ? user()->vTrophy : 0));
        ScreenLinks::vTrophyRank = block->txtRank;
    }
    layerMenu->addChild(block);
    // Runs before vTrophyPos is worked out, which reads the block's position and must see any
    // shift made here. For example, a block at (0, -354) with its button at (100, 10) on a 640 by
    // 960 screen gives (420, 136).
    Global::adjustPos(*block, 0, -1);
    if (block->bLeaderboard)
        vTrophyPos = rt::Point(block->x() + block->bLeaderboard->x() + Global::vSize.x * 0.5,
                               block->y() + block->bLeaderboard->y() + Global::vSize.y * 0.5);
    onPress(block->bSettings, this, &Home::goSettings);
    onPress(block->bProfile, this, &Home::goProfile);
    onPress(block->bLeaderboard, this, &Home::goTrophies);
    // The player's avatar at the block's left end looks like a button: it opens the
    // player's profile, as the profile button does.
    onPress(block->mcParam, this, &Home::goProfile);
}

// Builds the clip behind the Play button: up to three squad figures at the art's markers, a badge
// on those that are busy, and the pitch behind them. If the art is missing, an empty clip is
// returned so that addStartButton still has something to wrap.
std::shared_ptr<rt::MovieClip> Home::getStartButton() {
    auto button = symbols::ButtonPlayMeta::create();
    if (!button) return rt::make<rt::MovieClip>();
    Online_User* account = user();
    // Counting down adds position 1 last, so its figure lies over the others where they overlap.
    for (int position = 3; position >= 1 && account; --position) {
        auto marker = button->getChildByName("mcPerso" + std::to_string(position));
        auto figure = account->getPersoGraf(position, true);
        if (!figure) continue;
        figure->setX(posOf(marker).x);
        figure->setY(posOf(marker).y);
        figure->setScaleX(FIGURE_SCALE);
        figure->setScaleY(FIGURE_SCALE);
        button->addChild(figure);
        auto piece = account->getCharAtPosition(position);
        // A badge needs a piece that is not active and has a status; the status names the frame to
        // show.
        if (!piece || piece->isActive() || piece->vStatus.empty()) continue;
        auto badge = symbols::WarningGraf::create();
        if (!badge) continue;
        badge->setX(figure->x() + BADGE_DX);
        badge->setY(figure->y() + BADGE_DY);
        std::string label = piece->vStatus;
        // A training piece shows what it trains: a job whose Attribute is "speed" selects the
        // frame "speed" instead of "training". The default passed to value covers a job without
        // that member.
        if (label == "training" && piece->vJob.is_object() && piece->vJob.value("Attribute", Json()).is_string())
            label = piece->vJob["Attribute"].get<std::string>();
        badge->gotoAndStop(label);
        // A finished job overrides the frame chosen above.
        if (piece->isJobFinished()) {
            if (badge->mcBG) badge->mcBG->gotoAndStop(2);
            badge->gotoAndStop("end");
        }
        button->addChild(badge);
    }
    setHtmlToFit(button->btPlay_mcTXT_txtPlay(), bold(Global::getText("txtMenuPlay")));
    if (button->mcField) {
        if (auto pitch = symbols::Foot2_FullView::create()) {
            pitch->setX(button->mcField->x());
            pitch->setY(button->mcField->y());
            pitch->setScaleX(button->mcField->scaleX());
            pitch->setScaleY(button->mcField->scaleX());
            // The pitch is added after the figures, so index 0 is what puts it behind them.
            button->addChildAt(pitch, 0);
        }
    }
    return button;
}

// Figures and badges are fixed when the button is built, so a change in the squad needs a new
// button. The old one is taken off first to avoid stacking two; after showMenu has emptied the
// layer it has no parent and that step is skipped.
void Home::addStartButton() {
    if (!layerMenu) return;
    if (vStartButton && vStartButton->parent()) vStartButton->parent()->removeChild(vStartButton.get());
    vStartButton = addButton(*layerMenu, rt::make<ButtonGrafBitmap>(getStartButton()), rt::Point(0, PLAY_Y),
                             [this](rt::Event& e) { startGame(&e); });
    vStartButton->setName("btPlay");
}

// Needs a signed-in account, which showMenu checks before calling. The card button and the clock
// both lead to getRegCard.
void Home::addRegCard() {
    auto block = symbols::HomeRegCard::create();
    if (!block) return;
    block->setName("mcRegCard");
    block->setX(REG_CARD_X);
    block->setY(REG_CARD_Y);
    layerMenu->addChild(block);
    setHtmlToFit(block->txtTitle, Global::getText("txtRegCard"));

    auto cardButton = addButton(
        *block, rt::make<Card>("Card", "?", 0, true), posOf(block->mcCard), [this](rt::Event& e) { getRegCard(&e); },
        REG_CARD_SCALE);
    cardButton->setName("btRegCard");

    // The clock of the next card: at zero it offers its finish button, which asks for the card.
    double seconds = server() ? server()->getTimeTo(user()->vNextRegCardTime) : 0;
    auto clock = rt::make<Countdown>(nullptr, seconds, true);
    clock->setName("mcRegCardCountdown");
    clock->setX(posOf(block->mcCountdown).x);
    clock->setY(posOf(block->mcCountdown).y);
    clock->vFinishButtonDeltaY = 0;
    block->addChild(clock);
    // The clock's callback holds the screen weakly, so it does nothing once the hub is gone.
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    clock->forceFinishCallback([weak] {
        if (auto self = std::dynamic_pointer_cast<Home>(weak.lock())) self->getRegCard(nullptr);
    });
    Global::adjustPos(*block, 0, 1);
}

void Home::addFacebookInvite() {
    auto invite = symbols::HomeFacebookInvite::create();
    if (!invite) return;
    setHtmlToFit(invite->txtInvite, "<b>" + Global::getText("txtLoggedAdGuest") + "</b>");
    if (invite->txtInvite) invite->setY(invite->y() - invite->txtInvite->textHeight());
    auto button =
        addButton(*layerMenu, invite, rt::Point(INVITE_X, INVITE_Y), [this](rt::Event& e) { goConnectFacebook(&e); });
    button->setName("btFacebookInvite");
    Global::adjustPos(*invite, 0, 1);
}

void Home::welcomeLevelUp() {
    // Cleared before any test, so later rebuilds of the menu do not come back here even when there
    // was nothing to welcome.
    vAccountFirstTime = false;
    Online* session = server();
    Online_User* account = user();
    if (!session || !account) return;
    // Only a new account is welcomed. The backend made it at the welcome level with the
    // welcome card in hand; the hub plays the rise from level 1 and the card's reveal, which
    // give back to the record exactly what the backend holds.
    bool pending = session->vWelcomePending;
    session->vWelcomePending = false;
    if (!pending) return;
    // The real values are saved before the record is reset. An account at level 2 with 30 points
    // is shown at level 1 with 0, then setNewXP receives 2 and 30.
    int level = account->vLevel;
    int xp = account->vXP;
    account->vLevel = 1;
    account->vXP = 0;
    if (Global::vTopBar) Global::vTopBar->refresh();
    std::optional<std::string> gift;
    // Without a welcome card the gift stays unset and no count changes. With one card held, the
    // count drops from 1 to 0, and the floor stops a count of 0 from going negative.
    if (!session->vWelcomeCard.empty()) gift = session->vWelcomeCard;
    // The card is shown leaving the count it had before the gift; the reveal adds it back.
    if (gift) account->setCards(*gift, std::max(0, account->getCards(*gift) - 1));
    if (Global::vTopBar) Global::vTopBar->setNewXP(level, xp, std::nullopt, gift);
}

// Hands over the experience and trophies that were left in the globals while another screen was
// open. Null and undefined both mean that nothing is waiting.
void Home::checkNewXP() {
    if (!Global::vNewXP.isNull() && !Global::vNewXP.isUndefined()) {
        rt::Value xp = Global::vNewXP;
        // The global is emptied before the reward is used, so the next showMenu finds nothing to
        // repeat. Without a top bar the reward is dropped.
        Global::vNewXP = rt::Value::null();
        rt::Value card = xp.get("GivenCard");
        std::optional<std::string> given;
        if (!card.isNullish()) given = card.toString();
        if (Global::vTopBar)
            Global::vTopBar->setNewXP(rt::toInt(xp.get("level").toNumber()), rt::toInt(xp.get("points").toNumber()),
                                      std::nullopt, given);
    }
    if (!Global::vNewTrophy.isNull() && !Global::vNewTrophy.isUndefined()) {
        rt::Value trophy = Global::vNewTrophy;
        Global::vNewTrophy = rt::Value::null();
        if (Global::vTopBar) Global::vTopBar->setNewTrophy(rt::toInt(trophy.get("add").toNumber()), vTrophyPos);
    }
}

void Home::startGame(rt::Event*) {
    sound(&SoundList::onButton);
    if (user() && user()->isTeamReady()) {
        if (Global::vTopBar) Global::vTopBar->hide();
        screenkit::launch("Matchmaking");
        return;
    }
    // The box can be answered after this screen is gone, hence the weak pointer. The answer itself
    // is ignored: closing the box leads to the team screen.
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::message(this, Global::getText("txtTeamNotReady"), [weak](bool, const MsgBox::ArgsPtr&) {
        if (auto self = std::dynamic_pointer_cast<Home>(weak.lock())) self->goTeamManager(nullptr);
    });
}

void Home::goTeamManager(rt::Event*) {
    if (Global::vTopBar) Global::vTopBar->setTab(4);
    screenkit::launch("TeamManager");
}

// Reached from the card button and from the clock's finish. A card that is not due yet only brings
// up a message and leaves the request flag alone.
void Home::getRegCard(rt::Event*) {
    Online* session = server();
    if (!session || !user()) return;
    if (session->getTimeTo(user()->vNextRegCardTime) > 0) {
        screenkit::message(this, Global::getText("txtRegCardInvite"));
        return;
    }
    // Stops a second press from sending another request while one is under way; onRegCardRefused
    // lifts the block.
    if (vGetRegCardDone) return;
    vGetRegCardDone = true;
    sound(&SoundList::onButton);
    // Three outcomes: a refusal reports the error, a yes without a card only rebuilds the menu,
    // and a card opens its reveal box.
    session->getRegCard({rt::Owner(this), [this](bool given, const Online::JsonPtr& card) {
                             if (!given) return onRegCardRefused();
                             if (!card || card->is_null()) return showMenu();
                             // A JSON string is taken as plain text because dump would keep its
                             // quotes; a value of another type, such as a number, is dumped to
                             // text.
                             onRegCard(card->is_string() ? card->get<std::string>() : card->dump());
                         }});
}

void Home::onRegCardRefused() {
    // No card was given (the backend refused, or its answer could not be read): the player is
    // told, and the card can be asked for again.
    vGetRegCardDone = false;
    screenkit::message(this, Global::getText("txtErrorOccured"));
}

// The menu is rebuilt only when the box closes, so the card block then reads the account's next
// card time afresh.
void Home::onRegCard(const std::string& card) {
    auto args = std::make_shared<MsgBox::Args>();
    args->cards = {card};
    args->direct = false;
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    screenkit::message(
        this, Global::getText("txtNewCardGiven"),
        [weak](bool, const MsgBox::ArgsPtr&) {
            if (auto self = std::dynamic_pointer_cast<Home>(weak.lock())) self->showMenu();
        },
        MsgBox::TYPE_NEWCARD, args);
}

void Home::goSettings(rt::Event*) {
    sound(&SoundList::onButton);
    if (Global::vRoot) Global::vRoot->launchPopup("Settings", rt::Point(144, 114));
}

void Home::goProfile(rt::Event*) {
    sound(&SoundList::onButton);
    // Set before the popup opens, since launchPopup is given only a name and a position. It is
    // empty without an account.
    Profile::vId = user() ? user()->vUserId : "";
    if (Global::vRoot) Global::vRoot->launchPopup("Profile", rt::Point(244, 114));
}

void Home::goTrophies(rt::Event*) {
    sound(&SoundList::onButton);
    if (Global::vRoot) Global::vRoot->launchPopup("Leaderboard", rt::Point(496, 114));
}

void Home::goConnectFacebook(rt::Event*) {
    sound(&SoundList::onButton);
    // Has to be set before the launch, which passes nothing but the screen's name. Unlike
    // goSettings, this opens Settings as a screen and not as a popup.
    Settings::vFacebookDirect = true;
    screenkit::launch("Settings");
}

// Whichever piece or message arrives, the whole Play button is rebuilt, because it carries the
// figures and badges of the squad.
void Home::onNotify(Online_Char&, const std::string&) { addStartButton(); }

void Home::goDemoSolo() {
    if (Global::vTopBar) Global::vTopBar->hide();
    screenkit::launch("DemoSolo");
}

void Home::goMenuDebug() {
    if (Global::vTopBar) {
        // The bar is taken off its parent before the global lets go of it; otherwise it would stay
        // on display with nothing pointing to it. The next init creates a fresh one.
        if (Global::vTopBar->parent()) Global::vTopBar->parent()->removeChild(Global::vTopBar.get());
        Global::vTopBar = nullptr;
    }
    screenkit::launch("MenuDev");
}
