#include "runtime/window/TextInputFocus.h"

#include <algorithm>

#include "runtime/display/Stage.h"
#include "runtime/events/Event.h"
#include "runtime/input/InputRouter.h"
#include "runtime/input/KeyboardEvent.h"
#include "runtime/text/TextField.h"

namespace rt {

bool TextInputFocus::pointerDown(double x, double y) {
    DisplayObject* hit = stage_.input().targetAt(x, y);
    auto* field = dynamic_cast<TextField*>(hit);
    if (field && field->type() == "input" && field->stage()) {
        stage_.setFocus(field->shared());
        return true;
    }
    stage_.setFocus(nullptr);
    return false;
}

std::shared_ptr<TextField> TextInputFocus::focused() const {
    auto field = std::dynamic_pointer_cast<TextField>(stage_.focus());
    return field && field->type() == "input" ? field : nullptr;
}

void TextInputFocus::clear() { stage_.setFocus(nullptr); }

void TextInputFocus::changed(TextField& f) {
    f.setScrollH(f.maxScrollH());
    f.dispatchEvent(Event(Event::CHANGE, true));
}

void TextInputFocus::text(const std::string& utf8) {
    auto f = focused();
    if (!f || utf8.empty()) return;
    std::string added = utf8;
    if (f->maxChars() > 0) {
        // Whole characters only, as many as the limit leaves room for.
        int room = std::max(0, f->maxChars() - f->length());
        size_t end = 0;
        for (int kept = 0; end < added.size() && kept < room; ++kept) {
            ++end;
            while (end < added.size() && (static_cast<unsigned char>(added[end]) & 0xC0) == 0x80) ++end;
        }
        added.resize(end);
    }
    if (added.empty()) return;
    f->appendText(added);
    changed(*f);
}

void TextInputFocus::backspace() {
    auto f = focused();
    if (!f) return;
    std::string t = f->text();
    if (t.empty()) return;
    // Remove one whole UTF-8 character.
    size_t n = t.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) --n;
    t.erase(n);
    f->setText(t);
    changed(*f);
}

void TextInputFocus::enter() {
    auto f = focused();
    if (!f) return;
    if (f->multiline()) {
        f->appendText("\n");
        changed(*f);
        return;
    }
    // A single-line entry is done: the screen that shows it submits it. (The field is held
    // here: the screen may take it off the stage meanwhile.)
    f->dispatchEvent(KeyboardEvent(KeyboardEvent::KEY_DOWN, Keyboard::ENTER));
}

}  // namespace rt
