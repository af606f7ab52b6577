#include "app/TracePanel.h"

#include "app/Global.h"
#include "app/Input.h"
#include "app/Main.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/platform/PlatformServices.h"
#include "runtime/text/TextField.h"

namespace tracepanel {

namespace {

// The panel's art, or a plain text field standing in for it when the art lacks the symbol.
std::shared_ptr<rt::MovieClip> makePanel() {
    if (auto art = rt::ArtLibrary::createAs<rt::MovieClip>("ClientTrace")) return art;
    auto panel = rt::make<rt::MovieClip>();
    auto field = rt::make<rt::TextField>();
    field->setName("txtTrace");
    field->setWidth(Global::vSize.x - 40);
    field->setHeight(Global::vSize.y - 200);
    field->setX(-field->fieldWidth() / 2);
    field->setY(-field->fieldHeight() / 2);
    field->setWordWrap(true);
    field->setMultiline(true);
    field->setBackground(true);
    panel->addChild(field);
    return panel;
}

}  // namespace

void toggle(std::shared_ptr<rt::MovieClip>& panel, rt::Owner owner, std::function<void()> onTap) {
    if (!panel) {
        panel = makePanel();
        panel->setName("mcClientTrace");
        panel->setVisible(false);
        panel->setX(Global::vSize.x * 0.5);
        panel->setY(Global::vSize.y * 0.5);
        Global::adjustPos(*panel, -1, -1);
        if (Global::vRoot && Global::vRoot->layerLogTrace) Global::vRoot->layerLogTrace->addChild(panel);
        panel->addEventListener(input::tapType(), std::move(owner), [onTap = std::move(onTap)](rt::Event&) {
            if (onTap) onTap();
        });
    }
    panel->setVisible(!panel->visible());
    auto field = panel->getChild<rt::TextField>("txtTrace");
    if (!panel->visible()) {
        if (field) field->setText("");
        return;
    }
    // The log may hold the guest device id or tokens: they are masked before the text is shown
    // or leaves through the clipboard.
    std::string log = Global::withoutSecrets(Global::vLogTrace);
    if (field) {
        field->setText(log);
        field->setScrollV(field->maxScrollV());
    }
    auto& clipboard = rt::PlatformServices::clipboard();
    clipboard.setText("");
    clipboard.setText(log);
}

void remove(std::shared_ptr<rt::MovieClip>& panel) {
    if (panel && panel->parent()) panel->parent()->removeChild(panel.get());
    panel.reset();
}

}  // namespace tracepanel
