/*
 * Keeps the top and bottom bars in step with the account and the open screen. create builds both
 * bars and records their resting places, from which appear, hide and the icons' targets are
 * reckoned. A tab press goes through onTabAction and changeTab to setTab, which lays out the row,
 * and then to the root, which launches the screen. A gain first fixes its final totals and a
 * number of icons; each icon that arrives raises the account by one step, and the last one writes
 * the exact totals. refresh redraws level, experience and gold from the account.
 */
#include "app/TopBar.h"

#include <cmath>

#include "app/ButtonGrafBitmap.h"
#include "app/Global.h"
#include "app/Input.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "app/OnlineLink.h"
#include "app/ScreenLinks.h"
#include "app/SoundList.h"
#include "app/TracePanel.h"
#include "display/Toolz.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/platform/PlatformServices.h"
#include "runtime/text/TextField.h"
#include "runtime/tween/Tween.h"
#include "runtime/value/Numbers.h"

namespace {

constexpr int MAX_STARS = 15;
constexpr int MAX_TROPHIES = 15;
constexpr int MAX_COINS = 30;
constexpr double ICON_SCALE = 0.6;
constexpr double TAB_ROW_MARGIN = 16;
// Four small tabs and one big one fill the row exactly, as 4 + 1.5714 = 5.5714. A row 624 wide
// gives small tabs of 112 and a big one of 176, and 4 * 112 + 176 = 624.
constexpr double SMALL_TAB_DIVISOR = 5.571428571428571;
constexpr double BIG_TAB_FACTOR = 1.5714285714285714;
constexpr double HIDE_TOP = 120;
constexpr double HIDE_LOW = 150;
constexpr double HIDE_START = 0.05;
constexpr double LEVEL_UP_TWEEN = 0.3;

// A tab icon at its frame, with the three markers that only place the team figures hidden.
std::shared_ptr<rt::MovieClip> tabIcon(int frame) {
    auto icon = rt::ArtLibrary::createAs<rt::MovieClip>("LowBar_Icons");
    if (!icon) return nullptr;
    icon->gotoAndStop(frame);
    if (auto graf = icon->getChild<rt::DisplayObjectContainer>("mcGraf"))
        for (int i = 1; i <= 3; ++i)
            if (auto marker = graf->getChildByName("mcPerso" + std::to_string(i))) marker->setVisible(false);
    return icon;
}

// How many icons fly for a gain, and how much each stands for, at most `cap` icons.
int iconCount(int gain, int& perIcon, int cap) {
    auto count = [&] { return static_cast<int>(std::ceil(static_cast<double>(gain) / perIcon)); };
    int n = count();
    // perIcon is both the starting step and a result: callers pass the member that their arrival
    // callbacks later add for each icon. A gain of 40 at 2 needs 20 icons, over a cap of 15, so
    // the step becomes 3 and 14 icons fly. A gain of zero or less skips the loop and sends no
    // icons.
    while (n > cap) {
        ++perIcon;
        n = count();
    }
    return n;
}

void sound(void (SoundList::*event)()) {
    if (Global::vSound) (Global::vSound.get()->*event)();
}

std::string bold(int n) { return "<B>" + std::to_string(n) + "</B>"; }

}  // namespace

std::shared_ptr<TopBar> TopBar::create() {
    auto bar = rt::make<TopBar>();
    if (Global::vRoot && Global::vRoot->layerTop) Global::vRoot->layerTop->addChild(bar);
    bar->build();
    return bar;
}

// The widths stay NaN until initButtonsLowBar derives them from the screen size.
TopBar::TopBar() : vLowWidth(rt::NaN), vLowSizeSmall(rt::NaN), vLowSizeBig(rt::NaN) {}

TopBar::~TopBar() = default;

// weak_from_this needs a shared owner, so this works only once a shared_ptr holds the bar, as it
// does in create. A pointer to a virtual step still reaches a subclass's override.
std::function<void()> TopBar::later(void (TopBar::*step)()) {
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    return [weak, step] {
        if (auto self = std::dynamic_pointer_cast<TopBar>(weak.lock())) (self.get()->*step)();
    };
}

std::shared_ptr<rt::MovieClip> TopBar::child(const std::shared_ptr<rt::MovieClip>& clip,
                                             const std::string& name) const {
    return clip ? clip->getChild<rt::MovieClip>(name) : nullptr;
}

AccountLink* TopBar::user() const {
    SessionLink* session = Global::serverLink();
    return session != nullptr ? session->account() : nullptr;
}

int TopBar::barSize(int level) const {
    SessionLink* session = Global::serverLink();
    return session != nullptr ? session->getXPForLevel(level + 1) : 0;
}

rt::Point TopBar::centre() const { return rt::Point(Global::vSize.x * 0.5, Global::vSize.y * 0.5); }

std::string TopBar::tabScreen(int tab) {
    switch (tab) {
        case 1:
            return "Shop";
        case 2:
            return "CardManager";
        case 3:
            return "Home";
        case 4:
            return "TeamManager";
        case 5:
            return "ShirtManager";
        default:
            return "";
    }
}

void TopBar::build() {
    Global::Size delta = Global::vScreenDelta.value_or(Global::Size{0, 0});
    double res = Global::vResolution;

    vTopBar = rt::ArtLibrary::createAs<rt::MovieClip>("TopBarGraf");
    if (!vTopBar) vTopBar = rt::make<rt::MovieClip>();
    addChild(vTopBar);
    // The bar's shadow falls on the screen below it: a press there goes to the screen. The
    // bar's strip and its buttons take the presses over them; nothing else of the bars does
    // (the layer and this object ignore the mouse themselves, their children do not).
    setMouseEnabled(false);
    vTopBar->setMouseEnabled(false);
    if (auto shadow = vTopBar->getChildByName("mcShadow")) {
        shadow->setMouseEnabled(false);
        if (auto* c = dynamic_cast<rt::DisplayObjectContainer*>(shadow.get())) c->setMouseChildren(false);
    }
    // The screen margin, divided by the resolution, pushes the bar out to the real edge: a margin
    // of 40 at resolution 2 puts it at y = -20. The low bar goes down by the same amount.
    vPosTopBar = rt::Point(Global::vSize.x * 0.5, -delta.y / res);
    vTopBar->setX(vPosTopBar.x);
    vTopBar->setY(vPosTopBar.y);
    auto xp = child(vTopBar, "mcXP");
    auto gold = child(vTopBar, "mcGold");
    if (xp) xp->setX(xp->x() - delta.x / res);
    if (gold) gold->setX(gold->x() + delta.x / res);
    // refresh returns the field to this place before each new text is fitted.
    if (xp)
        if (auto txtXP = xp->getChild<rt::TextField>("txtXP")) vPosTxtXP = rt::Point(txtXP->x(), txtXP->y());
    initButtons();

    vLowBar = rt::ArtLibrary::createAs<rt::MovieClip>("LowBarGraf2");
    if (!vLowBar) vLowBar = rt::make<rt::MovieClip>();
    addChild(vLowBar);
    vPosLowBar = rt::Point(Global::vSize.x * 0.5, Global::vSize.y + delta.y / res);
    vLowBar->setX(vPosLowBar.x);
    vLowBar->setY(vPosLowBar.y);
    initButtonsLowBar();
    initSwipe();

    if (Global::vLogInfo && xp) {
        auto info = rt::ArtLibrary::create("MenuButton_Info");
        addButton(*vTopBar, info, rt::Point(xp->x() + 200, xp->y()), [this](rt::Event& e) { onTracePress(e); });
    }
}

void TopBar::initButtons() {
    if (auto gold = child(vTopBar, "mcGold")) gold->addEventListener(input::pressType(), this, &TopBar::onGoldPress);
    if (auto xp = child(vTopBar, "mcXP")) xp->addEventListener(input::pressType(), this, &TopBar::onXPPress);
}

void TopBar::initButtonsLowBar() {
    Global::Size delta = Global::vScreenDelta.value_or(Global::Size{0, 0});
    vLowWidth = Global::vSize.x + 2 * delta.x / Global::vResolution - TAB_ROW_MARGIN;
    vLowSizeSmall = vLowWidth / SMALL_TAB_DIVISOR;
    vLowSizeBig = vLowSizeSmall * BIG_TAB_FACTOR;
    for (int i = 1; i <= 5; ++i) {
        auto tab = child(vLowBar, "mcButton" + std::to_string(i));
        if (!tab) continue;
        // onTabAction reads this number back from the tab whose listener fired, so one handler
        // serves all five.
        tab->setProperty("vNum", rt::Value(i));
        if (auto holder = tab->getChild<rt::DisplayObjectContainer>("mcIcon")) {
            holder->removeChildren();
            if (auto icon = tabIcon(i)) {
                icon->setName("mcIcon");
                holder->addChild(rt::make<ButtonGrafBitmap>(icon));
            }
        }
        tab->addEventListener(input::pressType(), this, &TopBar::onTabAction);
    }
    if (auto shadow = vLowBar->getChildByName("mcShadow")) shadow->setWidth(vLowWidth + 24);
    // Tab 4 has its plain icon by now; with an account, this call replaces it with one that shows
    // the team.
    refreshTeamIcon();
}

void TopBar::refreshTeamIcon() {
    AccountLink* account = user();
    if (account == nullptr) return;
    // The key joins the shirt and the three character ids, so the figures are rebuilt only when
    // one of these changes.
    std::string key = account->getCurShirt();
    for (int position : {3, 2, 1}) key += "_" + account->getCharIdAtPosition(position);
    if (key == vLastTeamChecksum) return;
    vLastTeamChecksum = key;
    auto tab = child(vLowBar, "mcButton4");
    auto holder = tab ? tab->getChild<rt::DisplayObjectContainer>("mcIcon") : nullptr;
    if (!holder) return;
    holder->removeChildren();
    auto icon = tabIcon(4);
    if (!icon) return;
    auto graf = icon->getChild<rt::DisplayObjectContainer>("mcGraf");
    // Positions run from 3 down to 1 because a later child is drawn over an earlier one, which
    // puts figure 1 in front.
    for (int position : {3, 2, 1}) {
        auto figure = account->getPersoGraf(position, true);
        if (!figure || !graf) continue;
        figure->setScaleX(1.1);
        figure->setScaleY(1.1);
        if (auto marker = graf->getChildByName("mcPerso" + std::to_string(position))) {
            // Figure 1 keeps its own x and takes only its marker's height.
            if (position != 1) figure->setX(marker->x());
            figure->setY(marker->y());
        }
        graf->addChild(figure);
    }
    holder->addChild(rt::make<ButtonGrafBitmap>(icon));
}

void TopBar::onTabAction(rt::Event& event) {
    auto* tab = dynamic_cast<rt::DisplayObject*>(event.currentTarget());
    if (tab == nullptr) return;
    int number = rt::toInt(tab->getProperty("vNum").toNumber());
    sound(&SoundList::onButton);
    changeTab(number);
}

// Moves the bar first, then launches the screen. A press on the selected tab stops here, so the
// open screen is not started again; a number outside 1 to 5 has an empty screen name and launches
// nothing.
void TopBar::changeTab(int tab) {
    if (tab == vCurTab) return;
    setTab(tab);
    std::string screen = tabScreen(tab);
    if (!screen.empty() && Global::vRoot) Global::vRoot->launchMenu(screen, 0.01);
}

// Restyles the bar without launching a screen, so that code which launches one itself, such as
// goShop, can match the tab to it.
void TopBar::setTab(int tab) {
    if (tab == vCurTab) return;
    vCurTab = tab;
    if (Global::vSound) Global::vSound->playMusic(tab == 3 ? 0.1 : 0.04);
    if (!vLowBar) return;
    // left is the running edge of a row centred on the bar's origin. With a width of 624 and tab 3
    // selected, the centres come to about -256, -144, 0, 144 and 256.
    int left = rt::toInt(vLowWidth * -0.5);
    for (int i = 1; i <= 5; ++i) {
        bool selected = i == vCurTab;
        double w = selected ? vLowSizeBig : vLowSizeSmall;
        int centreX = rt::toInt(left + w * 0.5);
        left = rt::toInt(centreX + w * 0.5);
        auto button = child(vLowBar, "mcButton" + std::to_string(i));
        // A missing tab still takes up its slot, as left has already moved past it.
        if (!button) continue;
        button->setX(centreX);
        // Each plain frame is followed by its selected one: 1 and 2 for the left end, 3 and 4 for
        // the middle tabs, 5 and 6 for the right end.
        int base = i == 1 ? 1 : i == 5 ? 5 : 3;
        if (auto background = button->getChild<rt::MovieClip>("mcButton")) {
            background->gotoAndStop(base + (selected ? 1 : 0));
            background->setWidth(w);
            background->setWidth(background->width() + 2);
        }
        if (auto icon = button->getChildByName("mcIcon")) icon->setY(selected ? (i == 3 ? -34 : -26) : 0);
        if (!selected) continue;
        if (vCurTitle && vCurTitle->parent() != nullptr) vCurTitle->parent()->removeChild(vCurTitle.get());
        vCurTitle = rt::make<ButtonTextBitmap>("LowBar_Title", Global::getText("txtLowBarTab" + std::to_string(i)));
        // The tab's label lies on its tab: a press on it is the tab's.
        vCurTitle->setMouseEnabled(false);
        vCurTitle->setMouseChildren(false);
        vCurTitle->setX(button->x());
        vCurTitle->setY(button->y() + 32);
        vLowBar->addChild(vCurTitle);
    }
}

// Launches the shop even when its tab is already selected, where changeTab would return early.
void TopBar::goShop(rt::Event*) {
    setTab(1);
    sound(&SoundList::onButton);
    if (Global::vRoot) Global::vRoot->launchMenu("Shop", 0.01);
}

void TopBar::showHelpXP(rt::Event*) {
    sound(&SoundList::onButton);
    MsgBox::create(this, Global::getText("txtXPHelp"));
}

void TopBar::goHome(rt::Event*) {
    if (Global::vRoot) Global::vRoot->launchMenu("Home", 0.01);
}

void TopBar::onLangChanged() {
    sound(&SoundList::onButton);
    // No tab has the number -1, so the next setTab runs in full even for the tab that was
    // selected, and makes its title again from the current texts.
    vCurTab = -1;
}

void TopBar::refreshVisible() { setVisible(vActive); }

void TopBar::appear() {
    vActive = true;
    // Shown before the slide starts, since an earlier hide may have left the bars invisible.
    refreshVisible();
    rt::Tween::to(rt::TweenTarget(vTopBar.get()), vHideDelay,
                  rt::TweenVars().set("x", vPosTopBar.x).set("y", vPosTopBar.y).withEase(rt::Ease::quadOut));
    rt::Tween::to(rt::TweenTarget(vLowBar.get()), vHideDelay,
                  rt::TweenVars().set("x", vPosLowBar.x).set("y", vPosLowBar.y).withEase(rt::Ease::quadOut));
    rt::Tween::delayedCall(vHideDelay, this, later(&TopBar::refreshVisible));
}

// The bars stay visible while they slide out, until refreshVisible runs after vHideDelay. It reads
// vActive at that moment, so if appear was called in between, the pending call leaves the bars
// shown.
void TopBar::hide() {
    vActive = false;
    rt::Tween::to(rt::TweenTarget(vTopBar.get()), vHideDelay,
                  rt::TweenVars()
                      .set("x", vPosTopBar.x)
                      .set("y", vPosTopBar.y - HIDE_TOP)
                      .withDelay(HIDE_START)
                      .withEase(rt::Ease::quadIn));
    rt::Tween::to(rt::TweenTarget(vLowBar.get()), vHideDelay,
                  rt::TweenVars()
                      .set("x", vPosLowBar.x)
                      .set("y", vPosLowBar.y + HIDE_LOW)
                      .withDelay(HIDE_START)
                      .withEase(rt::Ease::quadIn));
    rt::Tween::delayedCall(vHideDelay, this, later(&TopBar::refreshVisible));
}

void TopBar::refresh() {
    AccountLink* account = user();
    // This can hide the bars but does not bring them back: once there is an account, appear has to
    // be called.
    if (account == nullptr) {
        hide();
        return;
    }
    int level = account->getLevel(), xp = account->getXP(), size = barSize(level);
    auto xpGraf = child(vTopBar, "mcXP");
    if (xpGraf) {
        if (auto txtLevel = xpGraf->getChild<rt::TextField>("txtLevel")) txtLevel->setHtmlText(bold(level));
        if (auto txtXP = xpGraf->getChild<rt::TextField>("txtXP")) {
            txtXP->setX(vPosTxtXP.x);
            txtXP->setY(vPosTxtXP.y);
            txtXP->setHtmlText("<B>" + std::to_string(xp) + "/" + std::to_string(size) + "</B>");
            torvik::Toolz::textReduce(*txtXP);
        }
        // Without a next level in the table (the last level, or no table yet) the bar shows full.
        if (auto mask = xpGraf->getChildByName("mcMask"))
            mask->setScaleX(size > 0 ? static_cast<double>(xp) / size : 1);
    }
    if (auto gold = child(vTopBar, "mcGold"))
        if (auto txtGold = gold->getChild<rt::TextField>("txtGold"))
            txtGold->setHtmlText(bold(account->getHardCurrency()));
}

int TopBar::getDeltaXP(int level, int xp) {
    AccountLink* account = user();
    if (account == nullptr) return 0;
    SessionLink* session = Global::serverLink();
    // getXPForLevel(level) is the size of the bar that leads up to the new level. From level 4
    // with 80 of 100 to level 5 with 30, the gain is 30 + 100 - 80 = 50. One bar is added, which
    // fits a rise of one level.
    if (account->getLevel() < level) return xp + (session ? session->getXPForLevel(level) : 0) - account->getXP();
    return xp - account->getXP();
}

void TopBar::setNewXP(int level, int xp, std::optional<rt::Point> from, std::optional<std::string> card) {
    // Set back to 2 each time, since iconCount leaves the step of the previous gain here. A gain
    // of 50 ends as 13 stars of 4.
    vNbIconPerXP = 2;
    int gain = getDeltaXP(level, xp);
    if (card) vNewGivenCard = card;
    int n = iconCount(gain, vNbIconPerXP, MAX_STARS);
    auto xpGraf = child(vTopBar, "mcXP");
    // Aims at the bar's resting place rather than its present position, which may be partway
    // through a slide.
    rt::Point target(vPosTopBar.x + (xpGraf ? xpGraf->x() : 0), vPosTopBar.y + (xpGraf ? xpGraf->y() : 0));
    // onStarReceived works from these three values, so they are in place before the first star is
    // sent.
    vNbItemXP = std::max(n, 0);
    vNewLevel = level;
    vNewXP = xp;
    for (int i = 0; i < n; ++i)
        ScreenLinks::addIcon(*this, "icon_xp", from.value_or(centre()), target, later(&TopBar::onStarReceived),
                             ICON_SCALE);
}

void TopBar::onStarReceived() {
    AccountLink* account = user();
    if (account == nullptr) return;
    sound(&SoundList::onXP);
    // k counts the stars still due, this one included. Take 13 stars of 4 from level 4 with 80 of
    // 100: the fifth reaches 100, which is not over the bar, the sixth makes 104 and so level 5
    // with 4, the twelfth reaches 28, and the last writes the exact 30.
    int k = vNbItemXP;
    vNbItemXP = k - 1;
    if (k == 1) {
        bool levelChanged = account->getLevel() != vNewLevel;
        account->setLevel(vNewLevel);
        account->setXP(vNewXP);
        // If an earlier step already raised the level, the last star finds it equal, and the
        // level-up is not celebrated twice.
        if (levelChanged) animLevelUp();
    } else {
        account->setXP(account->getXP() + vNbIconPerXP);
        int size = barSize(account->getLevel());
        if (size > 0 && account->getXP() > size) {
            account->setXP(account->getXP() - size);
            // The level is stored before animLevelUp, which reads it back for its message.
            account->setLevel(account->getLevel() + 1);
            animLevelUp();
        }
    }
    refresh();
}

void TopBar::animLevelUp() {
    auto xpGraf = child(vTopBar, "mcXP");
    if (auto icon = rt::ArtLibrary::create("XPIcon"); icon && vTopBar) {
        if (xpGraf) {
            icon->setX(xpGraf->x());
            icon->setY(xpGraf->y());
        }
        vTopBar->addChild(icon);
        rt::TweenVars grow;
        grow.set("scaleX", 3).set("scaleY", 3).set("alpha", 0).withEase(rt::Ease::linear).ownedBy(this);
        // The callback holds the icon weakly, so it does not keep it alive; the bar's child list
        // does, until removeXPIcon.
        std::weak_ptr<rt::DisplayObject> weakIcon = icon;
        grow.onComplete = [this, weakIcon] {
            if (auto i = weakIcon.lock()) removeXPIcon(i);
        };
        rt::Tween::to(rt::TweenTarget(icon.get()), LEVEL_UP_TWEEN, std::move(grow));
    }
    sound(&SoundList::onGift);
    AccountLink* account = user();
    std::string text = Global::fillText(Global::getText("txtLevelUpCongrats"),
                                        {{"#", std::to_string(account != nullptr ? account->getLevel() : vNewLevel)}});
    rt::DisplayObjectContainer* parent = Global::vRoot && Global::vRoot->vMenu
                                             ? static_cast<rt::DisplayObjectContainer*>(Global::vRoot->vMenu.get())
                                             : this;
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    // The card waits for this box: showNewCardGiven runs from its callback, so the two boxes come
    // one after the other.
    MsgBox::create(parent, text, [weak](bool, const MsgBox::ArgsPtr&) {
        if (auto self = std::dynamic_pointer_cast<TopBar>(weak.lock())) self->showNewCardGiven();
    });
}

void TopBar::removeXPIcon(const std::shared_ptr<rt::DisplayObject>& icon) {
    if (vTopBar && icon && icon->parent() == vTopBar.get()) vTopBar->removeChild(icon.get());
}

void TopBar::showNewCardGiven() {
    if (!vNewGivenCard) return;
    auto args = std::make_shared<MsgBox::Args>();
    args->cards = {*vNewGivenCard};
    rt::DisplayObjectContainer* parent = Global::vRoot && Global::vRoot->vMenu
                                             ? static_cast<rt::DisplayObjectContainer*>(Global::vRoot->vMenu.get())
                                             : this;
    MsgBox::create(parent, Global::getText("txtNewCardGiven"), nullptr, MsgBox::TYPE_NEWCARD, args);
    // Cleared so that the next level-up does not reveal the same card again.
    vNewGivenCard.reset();
}

void TopBar::afterNewCard(const std::string&) {}

void TopBar::setNewTrophy(int gain, std::optional<rt::Point> target) {
    AccountLink* account = user();
    if (account == nullptr) return;
    // Works like setNewXP, but with a running total of its own. From 100 trophies, a gain of 40
    // sends 14 icons of 3: thirteen steps reach 139 and the last writes 140.
    vNbIconPerTrophy = 2;
    int n = iconCount(gain, vNbIconPerTrophy, MAX_TROPHIES);
    rt::Point to = target.value_or(vPosTopBar);
    vNbItemTrophy = std::max(n, 0);
    vNewTrophy = account->getTrophy();
    vNewTrophyFinal = account->getTrophy() + gain;
    for (int i = 0; i < n; ++i)
        ScreenLinks::addIcon(*this, "icon_trophy", centre(), to, later(&TopBar::onTrophyReceived), ICON_SCALE);
}

void TopBar::onTrophyReceived() {
    AccountLink* account = user();
    if (account == nullptr) return;
    sound(&SoundList::onTrophy);
    int k = vNbItemTrophy;
    vNbItemTrophy = k - 1;
    if (k == 1) {
        account->setTrophy(vNewTrophyFinal);
    } else {
        vNewTrophy = std::min(vNewTrophyFinal, vNewTrophy + vNbIconPerTrophy);
        account->setTrophy(vNewTrophy);
    }
    // The label is held weakly and may be gone by now; the account is updated either way.
    if (auto rank = ScreenLinks::vTrophyRank.lock()) rank->setText(std::to_string(account->getTrophy()));
}

void TopBar::onGoldAdded(int gain, std::optional<rt::Point> from) {
    AccountLink* account = user();
    if (account == nullptr) return;
    // Coins start at one each, up to 30 of them: a gain of 45 raises the step to 2 and sends 23,
    // the last of which adds one rather than two.
    vNbIconPerGold = 1;
    int n = iconCount(gain, vNbIconPerGold, MAX_COINS);
    auto gold = child(vTopBar, "mcGold");
    auto icon = gold ? gold->getChildByName("mcIcon") : nullptr;
    // mcIcon lies inside mcGold, which lies inside the bar, so the three offsets add up to the
    // target.
    rt::Point target(vPosTopBar.x + (gold ? gold->x() : 0) + (icon ? icon->x() : 0),
                     vPosTopBar.y + (gold ? gold->y() : 0) + (icon ? icon->y() : 0));
    vNbItemGold = std::max(n, 0);
    vNewGold = account->getHardCurrency();
    vNewGoldFinal = account->getHardCurrency() + gain;
    for (int i = 0; i < n; ++i)
        ScreenLinks::addIcon(*this, "icon_gold", from.value_or(centre()), target, later(&TopBar::onGoldReceived), 1);
}

void TopBar::onGoldReceived() {
    AccountLink* account = user();
    // Counted before the account check, so a coin that lands without an account is still ticked
    // off.
    vNbItemGold -= 1;
    sound(&SoundList::onCoin);
    if (account == nullptr) return;
    if (vNbItemGold > 0) {
        vNewGold = std::min(vNewGoldFinal, vNewGold + vNbIconPerGold);
        account->setHardCurrency(vNewGold);
    } else {
        account->setHardCurrency(vNewGoldFinal);
    }
    if (Global::vTopBar) Global::vTopBar->refresh();
}

void TopBar::toggleTrace(rt::Event*) {
    // The panel's tap runs toggleTrace again, so tapping the open panel closes it; vClientTrace
    // keeps the panel for the next time.
    tracepanel::toggle(vClientTrace, rt::Owner(this), [this] { toggleTrace(); });
}
