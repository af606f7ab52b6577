#pragma once
// The card manager: every card the game offers, grouped by type (B, A, P, S), with how many
// the player holds and from which level each becomes available. A tap on a card opens its
// help. It only reads: the cards and their levels come from the server configuration, the
// counts from the account.
#include <memory>
#include <string>
#include <vector>

#include "app/MenuXXX.h"

class SlidePanel;

class CardManager : public MenuXXX {
public:
    struct Entry {
        std::string type;
        std::string id;
        int nb = 0;
    };

    CardManager();

    std::vector<Entry> vCards;
    std::vector<std::string> vTypeOrder;
    std::shared_ptr<SlidePanel> vPanel;

    void init() override;
    void initCards();
    void addCards(const std::string& code, int n);
    int getRank(const std::string& type) const;
    int sortCards(const Entry& a, const Entry& b) const;
    static int getLevelMin(const std::string& code);
    void showMenu(int mode = 0);
    void showCardHelp(rt::Event& event);
};
