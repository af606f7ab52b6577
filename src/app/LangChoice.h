#pragma once
// The drop-down list of the ten languages shown by the settings popup. Closed, it shows the
// current language; a touch opens it with the other nine; choosing one switches the language
// through Main::changeLang.
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/MovieClip.h"
#include "runtime/display/Sprite.h"

class LangChoice : public rt::Sprite {
public:
    struct Entry {
        std::string label;
        std::string lang;
        bool sans = false;
    };

    LangChoice();

    std::vector<Entry> vLabels;
    std::shared_ptr<rt::MovieClip> vMain;
    int vSpace = 50;
    std::shared_ptr<rt::MovieClip> vChoice;
    bool vStarted = false;

    virtual void onStart(rt::Event* event = nullptr);
    virtual void onLangChoosed(rt::Event& event);
    virtual void cancelLang();
    virtual void setLabel(rt::MovieClip& item, const Entry& entry);
    virtual Entry getCurLabel() const;
    virtual std::string labelToLang(const std::string& label) const;

private:
    void onStartEvent(rt::Event& event) { onStart(&event); }
};
