#include "screens/team/Card.h"

#include "app/ButtonGrafBitmap.h"
#include "app/Global.h"
#include "app/Raster.h"
#include "display/Toolz.h"
#include "screens/ScreenKit.h"
#include "screens/team/TeamUi.h"

namespace {

// The vector face of a card, for codes whose image is not (or not yet) rasterised.
std::shared_ptr<rt::MovieClip> vectorFace(const std::string& code) {
    auto face = teamui::art("CardGraf");
    if (auto fg = face->getChildByName("mcFG")) fg->setVisible(false);
    bool known = false;
    for (const auto& label : face->currentLabels()) known = known || label.name == code;
    face->gotoAndStop(known ? code : std::string("Back"));
    if (auto gold = teamui::child<rt::TextField>(face, "txtGold")) gold->setText("");
    return face;
}

}  // namespace

std::string Card::imageName(const std::string& code) { return code == "?" ? "card_back" : "card_" + code; }

Card::Card(std::string type, std::string code, int n, bool bitmap) {
    if (code == "G5" || code == "G10") {
        n = code == "G5" ? 5 : 10;
        type = "Gold";
        code = "Gold_A";
    }
    if (type == "Gold") {
        auto graf = teamui::art("CardGraf");
        if (auto fg = graf->getChildByName("mcFG")) fg->setVisible(false);
        graf->gotoAndStop(code);
        if (auto gold = teamui::child<rt::TextField>(graf, "txtGold")) {
            gold->setHtmlText(screenkit::bold(std::to_string(n)));
            torvik::Toolz::textReduce(*gold);
        }
        vGraf = rt::make<rt::MovieClip>();
        if (bitmap) {
            vGraf->addChild(teamui::bitmapOf(graf));
        } else {
            vGraf->addChild(graf);
        }
    } else if (type == "Card") {
        vGraf = rt::make<rt::MovieClip>();
        std::shared_ptr<torvik::mcToBitmapMk2> image;
        if (Global::vImages) {
            auto it = Global::vImages->find(imageName(code));
            if (it != Global::vImages->end()) image = it->second;
        }
        if (image) {
            vGraf->addChild(raster::show(image));
        } else {
            vGraf->addChild(vectorFace(code == "?" ? "Back" : code));
        }
    }
    if (vGraf) addChild(vGraf);
}

void Card::setShadow() {
    auto shadow = teamui::art("CardShadow");
    shadow->setMouseEnabled(false);
    addChild(shadow);
}
