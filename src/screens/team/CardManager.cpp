#include "screens/team/CardManager.h"

#include <algorithm>

#include "app/GAStats.h"
#include "app/Global.h"
#include "app/MsgBox.h"
#include "app/SlidePanel.h"
#include "display/Toolz.h"
#include "online/Online.h"
#include "online/Online_User.h"
#include "runtime/value/Numbers.h"
#include "screens/ScreenKit.h"
#include "screens/team/Card.h"
#include "screens/team/TeamUi.h"

using screenkit::text;
using teamui::child;
using Json = nlohmann::json;

CardManager::CardManager() : vTypeOrder{"B", "A", "P", "S"} {}

void CardManager::init() {
    initMenu();
    initCards();
    screenkit::pageView("CardManager");
}

void CardManager::initCards() {
    vCards.clear();
    Online* s = screenkit::server();
    const Json* table = s && s->vCardsAvailability.is_object() && s->vCardsAvailability.contains("cards")
                            ? &s->vCardsAvailability["cards"]
                            : nullptr;
    if (table && table->is_array()) {
        for (const Json& code : *table) {
            std::string id = backend::BackendData::textOf(code).value_or("");
            if (id.empty()) continue;
            vCards.push_back({id.substr(0, 1), id, 0});
        }
    }
    std::stable_sort(vCards.begin(), vCards.end(),
                     [this](const Entry& a, const Entry& b) { return sortCards(a, b) < 0; });
    if (Online_User* user = screenkit::user(); user && user->vCards)
        for (const auto& [code, count] : *user->vCards) addCards(code, count);
    showMenu(0);
}

void CardManager::addCards(const std::string& code, int n) {
    for (auto& e : vCards)
        if (e.id == code) e.nb += n;
}

int CardManager::getRank(const std::string& type) const {
    auto it = std::find(vTypeOrder.begin(), vTypeOrder.end(), type);
    return it == vTypeOrder.end() ? -1 : static_cast<int>(it - vTypeOrder.begin());
}

int CardManager::sortCards(const Entry& a, const Entry& b) const {
    if (a.type != b.type) {
        int ra = getRank(a.type), rb = getRank(b.type);
        if (ra < rb) return -1;
        if (ra > rb) return 1;
        return 0;
    }
    return a.id < b.id ? -1 : 1;
}

int CardManager::getLevelMin(const std::string& code) {
    Online* s = screenkit::server();
    if (!s || !s->vCardsAvailability.is_object()) return 1;
    const Json& table = s->vCardsAvailability;
    auto cards = table.find("cards");
    auto levels = table.find("levels");
    if (cards == table.end() || !cards->is_array()) return 1;
    for (size_t i = 0; i < cards->size(); ++i) {
        if (backend::BackendData::textOf((*cards)[i]).value_or("") != code) continue;
        if (levels == table.end() || !levels->is_array() || i >= levels->size()) return 1;
        double level = backend::BackendData::numberOf((*levels)[i]);
        return std::isnan(level) ? 1 : rt::toInt(level);
    }
    return 1;
}

void CardManager::showMenu(int) {
    cleanMenu();
    vPanel = nullptr;
    auto content = rt::make<rt::Sprite>();
    int y = addMarge(*content, 0, 0);
    int c = -1;
    bool first = true;
    std::string previous;
    Online_User* user = screenkit::user();
    int level = user ? user->vLevel : 0;
    for (const Entry& entry : vCards) {
        if (first || entry.type != previous) {
            if (c >= 0) {
                y += 150;
                y += addMarge(*content, 0, y);
                c = -1;
            }
            auto title = teamui::art("ListTitle");
            // The kind is a language text with its own markup: inserted as it is.
            std::string line = Global::fillText(text("txtCardTitle"), {{"#", text("txtCardType" + entry.type)}}, false);
            screenkit::setHtml(child<rt::TextField>(title, "txtListTitle"), screenkit::bold(line));
            y = first ? y - 30 : y + 130;
            title->setY(y + title->height() * 0.5);
            content->addChild(title);
            first = false;
            previous = entry.type;
        }
        auto slot = teamui::art("CardManagerSlot");
        slot->setName("card_" + entry.id);
        auto card = rt::make<Card>("Card", entry.id);
        slot->addChild(card);
        slot->setProperty("vType", entry.id);
        teamui::onTap(*slot, this, [this](rt::Event& e) { showCardHelp(e); });
        int required = getLevelMin(entry.id);
        if (level >= required) {
            auto name = child<rt::TextField>(slot, "txtTitle");
            screenkit::setHtml(name, "<b>" + text("txtCard" + entry.id) + "</b>");
            screenkit::setHtml(child<rt::TextField>(slot, "txtNb"), screenkit::bold("x" + std::to_string(entry.nb)));
            if (name) torvik::Toolz::textReduce(*name);
            if (entry.nb == 0) card->setShadow();
        } else {
            slot->gotoAndStop("Locked");
            screenkit::setHtmlToFit(
                child<rt::TextField>(slot, "txtLocked"),
                screenkit::bold(Global::fillText(text("txtLevelRequired"), {{"#", std::to_string(required)}})));
            card->setShadow();
        }
        slot->setX(200 * c);
        slot->setY(y + 170);
        content->addChild(slot);
        if (c == 1) {
            y += 170;
            y += addMarge(*content, 0, y);
            c = -1;
        } else {
            c += 1;
        }
    }
    int m = addMarge(*content, 0, y);
    addMarge(*content, 0, y + m);
    vPanel = teamui::listPanel(*layerMenu, content, 740, -20);
}

void CardManager::showCardHelp(rt::Event& event) {
    if (vPanel && vPanel->isSlideDone) return;
    auto slot = dynamic_cast<rt::DisplayObject*>(event.currentTarget());
    if (!slot) return;
    std::string code = slot->getProperty("vType").toString();
    auto args = std::make_shared<MsgBox::Args>();
    args->card = code;
    screenkit::message(this, text("txtCard" + code + "Help"), nullptr, MsgBox::TYPE_CARDHELP, args,
                       text("txtCard" + code));
}
