/*
 * Shows a text fitted to a fixed width and then centred on the label's origin; the constructor and
 * later text changes both go through setText.
 */
#include "app/SimpleText.h"

#include "app/Global.h"
#include "app/Lang.h"
#include "display/Toolz.h"
#include "runtime/artlib/ArtLibrary.h"
#include "runtime/text/TextField.h"

namespace {
constexpr double LABEL_WIDTH = 400;
}

std::shared_ptr<SimpleText> SimpleText::create(rt::DisplayObjectContainer& parent, const std::string& text, double x,
                                               double y, int type) {
    auto label = rt::make<SimpleText>(text, x, y, type);
    parent.addChild(label);
    return label;
}

SimpleText::SimpleText(const std::string& text, double x, double y, int type) : vType(type) {
    vGraf = rt::ArtLibrary::createAs<rt::MovieClip>("GrafSimpleText");
    if (!vGraf) vGraf = rt::make<rt::MovieClip>();
    vBaseY = vGraf->y();
    setText(text);
    addChild(vGraf);
    setX(x);
    setY(y);
}

void SimpleText::setText(const std::string& text) {
    auto field = vGraf->getChild<rt::TextField>("txtTitle");
    if (!field) return;
    // Back to the full width first, because the previous text left the field shrunk and the
    // fitting below would work against that.
    field->setWidth(LABEL_WIDTH);
    if (vType == 2) vGraf->gotoAndStop(2);
    field->setHtmlText(text);
    if (Global::vLang) Global::vLang->checkSans(*field, true);
    else torvik::Toolz::textReduce(*field);
    // The field shrinks to its text plus a small margin and is then centred: a text 95 wide gives
    // a field 100 wide at x -50.
    field->setWidth(field->textWidth() + 5);
    field->setX(-field->fieldWidth() / 2);
    if (vType == 2) vGraf->setY(vBaseY - field->textHeight() / 2);
}

void SimpleText::setColor(uint32_t color) {
    if (auto field = vGraf->getChild<rt::TextField>("txtTitle")) field->setTextColor(color);
}
