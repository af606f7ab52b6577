/*
 * Fills the ranking popup by request and answer. Opening it or tapping a tab clears the menu and
 * sends a numbered request, and nothing is drawn until onData gets the matching answer and builds
 * the background, quit button, list, own line and tabs afresh. The current category is kept in the
 * object and not in the answer, so onData relies on the request number to be sure both belong
 * together. A tapped line hands its id to the profile popup and pauses the list until that popup
 * closes.
 */
#include "screens/account/Leaderboard.h"

#include "app/ButtonGrafBitmap.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Input.h"
#include "app/Main.h"
#include "app/SlidePanel.h"
#include "art/ArtClasses.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/display/Shape.h"
#include "runtime/text/TextField.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/account/Profile.h"
#include "screens/account/Settings.h"

using Json = nlohmann::json;
using screenkit::bold;
using screenkit::posOf;
using screenkit::setHtml;
using screenkit::setHtmlToFit;
using screenkit::sound;

namespace {

// The same frame number marks the player's own line, the chosen tab and the friends look of the
// background.
constexpr int HIGHLIGHT_FRAME = 22;
constexpr double LINE_HEIGHT = 50;
constexpr double BG_Y = -299;
constexpr double PANEL_SIZE = 550;
constexpr double PANEL_PIN_X = 275;
constexpr double OWN_LINE_Y = 300;
constexpr double OWN_PANEL_Y = 325;
constexpr double OWN_PANEL_PIN_Y = -272;
constexpr double TAB_STEP = 168;
constexpr double TAB_SHIFT = -44;

const char* const TAB_KEYS[] = {"txtLeaderboardGeneral", "txtLeaderboardLocal", "txtLeaderboardFriends"};

// A value of a row or an entry as text: numbers whole, texts as they are (escaped for the
// HTML fields), anything else empty.
std::string shown(const Json* value) {
    // A null pointer stands for a missing attribute and gives an empty cell, so callers need no
    // check of their own.
    if (!value) return "";
    if (value->is_number()) return rt::numberToText(value->get<double>());
    if (value->is_string()) return Global::escapeHtml(value->get<std::string>());
    return "";
}
std::string shown(const std::shared_ptr<Json>& value) { return shown(value.get()); }
std::string shown(const std::optional<std::string>& value) { return Global::escapeHtml(value.value_or("")); }

// Looks the key up with find on a const object, so an absent key gives an empty text and adds
// nothing to the data.
std::string member(const Json& data, const char* key) {
    auto it = data.find(key);
    return it == data.end() ? "" : shown(&*it);
}

// Empty when nobody is signed in. Callers must not take two empty ids for a match, which is why
// onData tests the row's id first.
std::string ownId() {
    Online_User* u = screenkit::user();
    return u ? u->vUserId : "";
}

}  // namespace

void Leaderboard::init() {
    initMenu();
    sound(&SoundList::onSlide);
    loadLeaderboard(CATEGORY_GENERAL);
    screenkit::pageView("Leaderboard");
}

// The category is stored before the request goes out, because onData reads it to pick the layout
// and the highlighted tab.
void Leaderboard::loadLeaderboard(int category) {
    vCurCategory = category;
    cleanMenu();
    // The old panels are let go with the menu, so a tap is not judged by the slide state of a list
    // that is gone.
    vPanel = nullptr;
    vOwnPanel = nullptr;
    Online* session = screenkit::server();
    if (!session) return;
    int request = ++vRequest;
    // Only the answer to the latest tab request is shown: the player may have chosen another
    // tab before an earlier answer arrived.
    decltype(session->vLeaderBoardCallback) callback(
        rt::Owner(this),
        [this, request](const std::string& kind, const Online::LeaderBoardRows& rows, const Online::JsonPtr& own) {
            // With General opened as request 1 and Local tapped as request 2, an answer carrying 1
            // no longer equals vRequest and is ignored.
            if (request == vRequest) onData(kind, rows, own);
        });
    // A category that is neither local nor friends falls through to the general board.
    if (category == CATEGORY_LOCAL) session->getLeaderBoardLocal(callback);
    else if (category == CATEGORY_FRIENDS) session->getLeaderBoardFriends(callback);
    else session->getLeaderBoardGeneral(callback);
}

// The id and the tap listener sit on the holder, not on the bitmap inside it, because
// onUserDetails reads vId from the event's current target, the object that was listened to. The
// list rows and the pinned own line both use it.
std::shared_ptr<rt::MovieClip> Leaderboard::lineButton(const std::shared_ptr<rt::MovieClip>& line,
                                                       const std::string& userId) {
    auto holder = rt::make<rt::MovieClip>();
    holder->addChild(rt::make<ButtonGrafBitmap>(line));
    holder->setProperty("vId", userId);
    holder->addEventListener(input::tapType(), this, &Leaderboard::onUserDetails);
    return holder;
}

// Rebuilds the popup from one answer. With a kind other than "Data" no rows are made, but the
// background, an empty list and the tabs still are, so the player can change tab or leave.
void Leaderboard::onData(const std::string& kind, const std::vector<backend::LeaderboardData>& rows,
                         const std::shared_ptr<Json>& own) {
    if (!layerMenu) return;
    cleanMenu();
    bool friends = vCurCategory == CATEGORY_FRIENDS;
    auto content = rt::make<rt::Sprite>();
    if (kind == "Data") {
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            auto line = symbols::LeaderBoardLine::create();
            if (!line) continue;
            std::string userId;
            // A row whose id cannot be read is still shown, with an empty id: it is not
            // highlighted and onUserDetails ignores a tap on it.
            try {
                userId = row.getUserId().value_or("");
            } catch (const std::exception&) {
            }
            if (!userId.empty() && userId == ownId()) line->gotoAndStop(HIGHLIGHT_FRAME);
            std::string rank, name;
            // The rank is set before the name is read, so a failure on the name keeps the rank and
            // leaves the name blank.
            try {
                rank = rt::numberToText(row.getRank());
                name = shown(row.getUserName());
            } catch (const std::exception&) {
            }
            // A rank or a count of many digits (up to the largest a board gives) is shrunk to its
            // box rather than cut.
            setHtmlToFit(line->txtRank, bold(rank));
            setHtml(line->txtLevel, bold(shown(row.getAttribute("XP"))));
            setHtmlToFit(line->txtTrophy, bold(shown(row.getAttribute("trophies"))));
            setHtmlToFit(line->txtUsername, bold(name));
            // Hiding the strip on odd rows gives the alternating bands: rows 0, 2 and 4 keep
            // theirs.
            if (i % 2 == 1 && line->mcBG) line->mcBG->setVisible(false);
            auto holder = lineButton(line, userId);
            holder->setName("mcLine" + std::to_string(i));
            holder->setY(LINE_HEIGHT * static_cast<double>(i));
            content->addChild(holder);
            // Rows are centred on their y, so the top edge lies half a line higher: row 3 has y
            // 150 and its margin starts at 125.
            addMarge(*content, 0, LINE_HEIGHT * static_cast<double>(i) - LINE_HEIGHT / 2);
        }
        // A list shorter than the window starts at its top, as a long one does: an empty
        // area below the rows fills the window (the panel centres a shorter content).
        if (!rows.empty() && LINE_HEIGHT * static_cast<double>(rows.size()) < PANEL_SIZE) {
            auto filler = rt::make<rt::Shape>();
            filler->setName("mcListFiller");
            // Alpha 0 keeps the area invisible while it still counts in the content's size. It
            // starts at -25, the top edge of row 0.
            filler->graphics().beginFill(0, 0);
            filler->graphics().drawRect(0, -LINE_HEIGHT / 2, 1, PANEL_SIZE);
            filler->graphics().endFill();
            // Index 0 puts the filler behind the rows.
            content->addChildAt(filler, 0);
        }
    }

    auto bg = symbols::LeaderBoardBG::create();
    if (bg) {
        bg->setY(BG_Y);
        if (friends) bg->gotoAndStop(HIGHLIGHT_FRAME);
        layerMenu->addChild(bg);
        // This answer turns the friends page into the invitation, with its texts and a connect
        // button. For other answers on this tab the same four fields are blanked, so their
        // placeholder text does not show through the list.
        if (friends && kind == "NoFacebook") {
            const std::pair<std::shared_ptr<rt::TextField>, const char*> texts[] = {
                {bg->txtInvite, "txtLoggedAdGuest"},
                {bg->txtTitle, "txtIntroBenefits"},
                {bg->txtContent, "txtIntroBenefitsContents"},
                {bg->txtComment, "txtIntroNoPost"},
            };
            for (const auto& [field, key] : texts) setHtmlToFit(field, "<b>" + Global::getText(key) + "</b>");
            addButton(*bg, rt::ArtLibrary::create("FacebookButton"), posOf(bg->mcButtonFacebook), [this](rt::Event& e) {
                goConnectFacebook(&e);
            })->setName("btConnectFacebook");
        } else if (friends) {
            for (const auto& field : {bg->txtInvite, bg->txtTitle, bg->txtContent, bg->txtComment})
                if (field) field->setText("");
        }
        auto quit = rt::make<ButtonGrafBitmap>(rt::ArtLibrary::create("MenuButton_Quit"));
        addButton(*bg, quit, posOf(bg->mcQuit), [this](rt::Event& e) { goQuit(&e); })->setName("btQuit");
    }

    vPanel = rt::make<SlidePanel>(content, rt::Point(PANEL_SIZE, PANEL_SIZE));
    vPanel->setName("mcList");
    layerMenu->addChild(vPanel);
    vPanel->forceX(PANEL_PIN_X);

    // The own entry must be a JSON object to be read by key. The friends tab leaves it out even
    // when the answer carries one.
    if (own && own->is_object() && !friends) {
        auto line = symbols::LeaderBoardLine::create();
        if (line) {
            line->gotoAndStop(HIGHLIGHT_FRAME);
            setHtmlToFit(line->txtRank, bold(member(*own, "rank")));
            setHtmlToFit(line->txtTrophy, bold(member(*own, "trophies")));
            setHtmlToFit(line->txtUsername, bold(member(*own, "userName")));
            // The level comes from the signed-in user and not from the entry, and reads 0 when
            // there is no user.
            Online_User* u = screenkit::user();
            setHtml(line->txtLevel, bold(std::to_string(u ? u->vLevel : 0)));
            auto holder = lineButton(line, ownId());
            holder->setName("mcOwnLine");
            holder->setY(OWN_LINE_Y);
            // A single line is put in a panel of its own, one line high, so it stays in place
            // while the list above it scrolls.
            vOwnPanel = rt::make<SlidePanel>(holder, rt::Point(PANEL_SIZE, LINE_HEIGHT));
            vOwnPanel->setName("mcOwn");
            vOwnPanel->setY(OWN_PANEL_Y);
            layerMenu->addChild(vOwnPanel);
            vOwnPanel->forceX(PANEL_PIN_X);
            vOwnPanel->forceY(OWN_PANEL_PIN_Y);
        }
    }

    // The index is used at once as category, as place in TAB_KEYS and as vId, so the three must
    // keep the same order.
    for (int i = 0; i < 3; ++i) {
        auto tab = symbols::OngletTitle::create();
        if (!tab) continue;
        tab->setName("btTab" + std::to_string(i));
        tab->setProperty("vId", i);
        // The chosen tab gets no listener, so tapping it does not send its request again.
        if (i == vCurCategory) tab->gotoAndStop(HIGHLIGHT_FRAME);
        else tab->addEventListener(input::tapType(), this, &Leaderboard::onClickOnglet);
        setHtmlToFit(tab->txtTitle, bold(Global::getText(TAB_KEYS[i])));
        // The middle tab sits at the shift itself: the three x values are -212, -44 and 124.
        tab->setX((i - 1) * TAB_STEP + TAB_SHIFT);
        tab->setY(BG_Y);
        layerMenu->addChild(tab);
    }
}

void Leaderboard::onClickOnglet(rt::Event& event) {
    sound(&SoundList::onButton);
    auto* tab = dynamic_cast<rt::DisplayObject*>(event.currentTarget());
    if (!tab) return;
    loadLeaderboard(rt::toInt(tab->getProperty("vId").toNumber()));
}

void Leaderboard::onUserDetails(rt::Event& event) {
    // A tap that ends a slide of either panel is not taken as a choice of a line.
    if ((vPanel && vPanel->isSlideDone) || (vOwnPanel && vOwnPanel->isSlideDone)) return;
    auto* line = dynamic_cast<rt::DisplayObject*>(event.currentTarget());
    if (!line) return;
    std::string id = line->getProperty("vId").toString();
    if (id.empty()) return;
    // The list is held still under the profile popup, and onPopupClosed releases it.
    if (vPanel) vPanel->vPause = true;
    sound(&SoundList::onButton);
    // The popup is launched by name alone, so the id has to be in this static field before the
    // launch.
    Profile::vId = id;
    // A weak reference lets the popup close harmlessly after this screen is gone, and does not
    // keep the screen alive.
    std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
    if (Global::vRoot)
        Global::vRoot->launchPopup("Profile", std::nullopt, [weak] {
            if (auto self = std::dynamic_pointer_cast<Leaderboard>(weak.lock())) self->onPopupClosed();
        });
}

void Leaderboard::onPopupClosed() {
    if (vPanel) vPanel->vPause = false;
}

void Leaderboard::goQuit(rt::Event*) {
    sound(&SoundList::onButton);
    if (Global::vRoot) Global::vRoot->quitPopup(0.3, false);
}

void Leaderboard::goConnectFacebook(rt::Event*) {
    sound(&SoundList::onButton);
    // Set before the launch, since the flag is how the settings screen's code and the login learn
    // that the player came to connect.
    Settings::vFacebookDirect = true;
    screenkit::launch("Settings");
}
