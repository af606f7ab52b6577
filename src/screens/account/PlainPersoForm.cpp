/*
 * Builds the form once, in the constructor, from the piece's values at that moment; a piece
 * changed later needs a new form. Without the form art or the piece the sprite stays empty, and
 * without the figure the rest of the form still shows.
 */
#include "screens/account/PlainPersoForm.h"

#include "art/ArtClasses.h"
#include "match/perso/PersoClasses.h"
#include "match/perso/PersoGrafMain.h"
#include "online/Online_Char.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/text/TextField.h"
#include "screens/account/AccountKit.h"

namespace {

constexpr double FIGURE_SCALE = 1.8;

}  // namespace

PlainPersoForm::PlainPersoForm(std::shared_ptr<Online_Char> piece) : vChar(std::move(piece)) {
    auto form = symbols::PersoFormGraf::create();
    if (!form || !vChar) return;
    vForm = form;
    addChild(form);
    if (form->mcBG) {
        // The category itself selects the frame, so the background art needs a frame for each
        // category in use.
        form->mcBG->gotoAndStop(vChar->vCategory);
        if (auto team = form->mcBG->getChild<rt::MovieClip>("mcTeam")) team->gotoAndStop(1);
    }
    account::setHtml(form->txtName, account::bold(Global::escapeHtml(vChar->vName)), true);
    if (form->mcMore) form->mcMore->setVisible(false);
    const int values[] = {vChar->getForce(), vChar->getSpeed(), vChar->getVitality()};
    const std::shared_ptr<rt::MovieClip> bars[] = {form->mc1, form->mc2, form->mc3};
    const std::shared_ptr<rt::TextField> texts[] = {form->txtAdd1, form->txtAdd2, form->txtAdd3};
    for (int i = 0; i < 3; ++i) {
        // Frames count from 1, so an attribute of 0 shows frame 1 and one of 3 shows frame 4.
        if (bars[i]) bars[i]->gotoAndStop(values[i] + 1);
        account::setHtml(texts[i], "<B>+" + std::to_string(values[i]) + "</B>");
    }
    // Registered before the library is asked for the figure, which has to come out as a
    // PersoGrafMain.
    match::registerPersoClasses();
    auto figure = rt::ArtLibrary::createAs<match::PersoGrafMain>("PersoGrafMain");
    if (!figure) return;
    figure->init();
    figure->setHead(vChar->vCharId);
    rt::Point at = account::posOf(form->mcPerso);
    figure->setX(at.x);
    figure->setY(at.y);
    figure->setScaleX(FIGURE_SCALE);
    figure->setScaleY(FIGURE_SCALE);
    // The figure goes into the form rather than this sprite, because its position was taken from
    // the form's own mcPerso.
    form->addChild(figure);
}
