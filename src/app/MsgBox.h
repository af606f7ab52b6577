#pragma once
// The modal message box: a dimmed full-screen backdrop with a box that grows open, shows a
// bold message and closes on a touch (OK) or on one of two buttons (yes/no), then calls back
// the component that opened it, once. The new-card box reveals the cards just received one
// after the other; the card-help box shows one card with its rarity and a help text.
//
// The box always goes to the popup layer of the root; without a parent it is never shown and
// never calls back.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"
#include "runtime/value/Value.h"

namespace torvik {
class mcToBitmapMk2;
}

class MsgBox : public rt::MovieClip {
public:
    static constexpr int TYPE_OK = 1;
    static constexpr int TYPE_YESNO = 2;
    static constexpr int TYPE_NEWCARD = 3;
    static constexpr int TYPE_CARDHELP = 4;

    // The caller's arguments: the cards to reveal (new-card box, `direct` to show the first at
    // once), one card (card-help box; credited when a new-card box closes) and the caller's
    // own data, all handed back to the callback.
    struct Args {
        std::vector<std::string> cards;
        bool direct = false;
        std::string card;
        rt::Value data;
    };
    using ArgsPtr = std::shared_ptr<Args>;
    // Yes/no boxes: the answer; other boxes: false. `args` is null when none were given, and
    // always for a new-card box.
    using Callback = std::function<void(bool answer, const ArgsPtr& args)>;

    // Builds and opens a box.
    static std::shared_ptr<MsgBox> create(rt::DisplayObjectContainer* parent, const std::string& text,
                                          Callback callback = nullptr, int type = TYPE_OK, ArgsPtr args = nullptr,
                                          const std::string& title = "", int frame = 1, double delay = 0);
    MsgBox(Callback callback, int type, ArgsPtr args, const std::string& title, int frame);
    ~MsgBox() override;

    std::map<std::string, std::shared_ptr<torvik::mcToBitmapMk2>> vImages;
    Callback vCallback;
    int vType = 0;
    std::shared_ptr<rt::Sprite> vGraf;
    bool vDone = true;
    ArgsPtr vArgs;
    bool vAnswer = false;
    int vFrame = 1;
    std::string vTitle;
    std::shared_ptr<rt::DisplayObject> vBG;
    std::unique_ptr<std::vector<std::string>> vNewCards;
    std::shared_ptr<rt::MovieClip> vRevealAnim;
    std::shared_ptr<rt::MovieClip> vRevealTitle;
    std::string vLastCardRevealed;
    struct Reveal {
        std::shared_ptr<rt::MovieClip> CardName;
        std::shared_ptr<rt::MovieClip> Animation;
    };
    std::unique_ptr<Reveal> vCardNeedReveal;
    int vForceNb = 0;

    virtual void onClick(rt::Event* event = nullptr);
    virtual void onClickYes(rt::Event& event);
    virtual void onClickNo(rt::Event& event);
    virtual void forceClick(int n);
    virtual void closeBox();
    virtual void boxClosed();
    virtual bool revealNewCards();
    virtual void doRevealCard();
    virtual void initGameGrafDone();
    virtual void onMsgBoxReady();
    virtual void onDown(rt::Event& event);
    virtual void onClickBG(rt::Event&) {}
    virtual void onStageRemoved(rt::Event& event);

    // The rarity a card code shows in the card-help box: 1, 2 or 3.
    static int rarityOf(const std::string& code);

private:
    void build(rt::DisplayObjectContainer* parent, const std::string& text, double delay);
    void onPress(rt::Event& event);
    void answer(bool yes, rt::Event& event);
    void creditCard(const std::string& code);
    std::shared_ptr<rt::MovieClip> vArt;
};

// The dimmed full-screen backdrop of message boxes and popups (art MsgboxBG), sized to cover
// the whole screen around the design area.
struct MsgboxBG {
    static std::shared_ptr<rt::DisplayObject> create();
};
