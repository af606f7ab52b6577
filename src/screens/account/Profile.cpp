/*
 * Requests the profile of the player in vId and builds the popup from the JSON answer. init shows
 * the loading state and sends the request; onProfile then cleans the menu and either fills the
 * panel or shows an error box that closes the popup. vId is static and read when init runs, so it
 * must be set before that. Missing or wrongly typed members are read as empty text or 0, so an
 * incomplete answer still gives a panel.
 */
#include "screens/account/Profile.h"

#include "app/ButtonGrafBitmap.h"
#include "app/GAStats.h"
#include "app/Global.h"
#include "app/Main.h"
#include "app/MsgBox.h"
#include "art/ArtClasses.h"
#include "online/Online.h"
#include "online/Online_Char.h"
#include "online/Online_User.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/text/TextField.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/team/PersoForm.h"

using Json = nlohmann::json;
using screenkit::bold;
using screenkit::posOf;
using screenkit::setHtml;
using screenkit::setHtmlToFit;

namespace {

// A member shown as text: numbers as whole numbers, texts as they are, anything else empty.
std::string memberText(const Json& data, const char* key) {
    auto it = data.find(key);
    if (it == data.end()) return "";
    if (it->is_number()) return std::to_string(static_cast<long long>(rt::toInt(it->get<double>())));
    if (it->is_string()) return it->get<std::string>();
    return "";
}

int number(const Json& data, const char* key) {
    auto it = data.find(key);
    // A number given as text is not converted: "12" counts as 0 here, although samePosition
    // accepts a position in that form.
    return it != data.end() && it->is_number() ? rt::toInt(it->get<double>()) : 0;
}

// Loose comparison of a position member with a number: a position given as text matches.
bool samePosition(const Json& value, int position) {
    // Compared without rounding: 2.0 matches position 2, while 2.5 matches none.
    if (value.is_number()) return value.get<double>() == position;
    if (value.is_string()) return rt::Value(value.get<std::string>()).looseEquals(rt::Value(position));
    return false;
}

}  // namespace

Profile::Profile() { initMenu(); }

void Profile::init() {
    // Without an id there is nothing to ask for, so neither the loading state nor the request
    // starts.
    if (vId.empty()) return;
    showLoading();
    if (auto* session = screenkit::server())
        session->loadProfile({rt::Owner(this), [this](const Online::JsonPtr& data) { onProfile(data); }}, vId);
    screenkit::pageView("Profile");
}

// The team is an array of objects keyed by piece code. For [{"ab":{"Position":2}}], position 2
// gives a copy of the inner object with vCharId "ab". If two entries claim one position, the first
// found wins.
std::shared_ptr<Json> Profile::getCharAtPos(const Json& data, int position) {
    auto team = data.find("team");
    if (team == data.end() || !team->is_array()) return nullptr;
    for (const Json& group : *team) {
        if (!group.is_object()) continue;
        // Members in the order the parsed object enumerates them: by piece code.
        for (auto it = group.begin(); it != group.end(); ++it) {
            // The order of the tests matters: on a const object, operator[] requires the key to
            // exist, so contains must come first.
            if (!it->is_object() || !it->contains("Position") || !samePosition((*it)["Position"], position)) continue;
            // A copy, because the code is added to it and the answer itself must stay unchanged.
            auto entry = std::make_shared<Json>(*it);
            (*entry)["vCharId"] = it.key();
            return entry;
        }
    }
    return nullptr;
}

void Profile::onProfile(const std::shared_ptr<Json>& data) {
    cleanMenu();
    if (!data || !data->is_object()) {
        // No profile came: the player is told and the popup closes with the box.
        std::weak_ptr<rt::DisplayObject> weak = weak_from_this();
        screenkit::message(this, Global::getText("txtErrorOccured"), [weak](bool, const MsgBox::ArgsPtr&) {
            if (auto self = std::dynamic_pointer_cast<Profile>(weak.lock())) self->goQuit(nullptr);
        });
        return;
    }
    vScreen = symbols::ProfilScreen::create();
    if (!vScreen || !layerMenu) return;
    layerMenu->addChild(vScreen);
    setHtml(vScreen->txtName, bold(Global::escapeHtml(memberText(*data, "displayName"))));
    setHtml(vScreen->mcLevel_txtLevel(), bold(memberText(*data, "levelXP")));
    // The default applies only when the key is absent. A stats member of another type, such as
    // null, is replaced on the next step, and its counts then read as 0.
    Json stats = data->value("stats", Json::object());
    if (!stats.is_object()) stats = Json::object();
    std::string best =
        Global::fillText(Global::getText("txtTrophyMax"), {{"#", std::to_string(number(stats, "maxTrophies"))}});
    // With 120 trophies and a maximum of 300, the line is "120 " followed by the language text
    // with its "#" replaced by 300.
    setHtmlToFit(vScreen->txtTrophy, bold(std::to_string(number(*data, "trophies")) + " " + best));
    setHtmlToFit(vScreen->txtVictory, bold(Global::fillText(Global::getText("txtVictories"),
                                                            {{"#", std::to_string(number(stats, "victories"))}})));

    const std::shared_ptr<rt::MovieClip> markers[] = {vScreen->mcT1, vScreen->mcT2, vScreen->mcT3};
    for (int position = 1; position <= 3; ++position) {
        auto entry = getCharAtPos(*data, position);
        // A position nobody holds is skipped, and its place on the panel stays without a form.
        if (!entry) continue;
        auto piece = std::make_shared<Online_Char>(screenkit::user(), "X", memberText(*entry, "Name"));
        // The code comes from the key that getCharAtPos added. It is always a string there, so
        // this get cannot fail on the type.
        piece->vCharId = (*entry)["vCharId"].get<std::string>();
        piece->vCategory = memberText(*entry, "Categ");
        Json attributes = entry->value("Attributes", Json::object());
        if (!attributes.is_object()) attributes = Json::object();
        piece->setForce(number(attributes, "Force"));
        piece->setSpeed(number(attributes, "Speed"));
        piece->setVitality(number(attributes, "Vitality"));
        auto form = rt::make<PersoForm>(piece, nullptr, false, 0);
        form->setName("mcForm" + std::to_string(position));
        // Positions start at 1 and the array at 0: position 3 takes markers[2], which is mcT3.
        form->setX(posOf(markers[position - 1]).x);
        form->setY(posOf(markers[position - 1]).y);
        vScreen->addChild(form);
    }
    auto quit = rt::make<ButtonGrafBitmap>(rt::ArtLibrary::create("MenuButton_Quit"));
    addButton(*vScreen, quit, posOf(vScreen->mcQuit), [this](rt::Event& e) { goQuit(&e); })->setName("btQuit");
}

// The event is not read, which lets the error box call this with null.
void Profile::goQuit(rt::Event*) {
    screenkit::sound(&SoundList::onButton);
    if (Global::vRoot) Global::vRoot->quitPopup(0.3, false);
}
