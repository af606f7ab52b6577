#pragma once
// Keyboard text for the text fields that take input. The focus is the stage's: the game
// gives it to a field (Stage::setFocus), a touch that begins on such a field gives it to
// that field, a touch anywhere else takes it away. Typed text is added at the end of the
// focused field, up to its maxChars (what goes past is dropped), Backspace removes its last
// character, Return starts a new line in a multiline field; each change sends the field
// CHANGE, as typing does, and scrolls a text wider than its field so that its end (where the
// caret stands) shows. Return in a single-line field sends it KeyboardEvent::KEY_DOWN with
// Keyboard::ENTER (bubbling), on which the screen that shows the entry submits it.
#include <memory>
#include <string>

namespace rt {

class Stage;
class TextField;

class TextInputFocus {
public:
    explicit TextInputFocus(Stage& stage) : stage_(stage) {}

    // A touch began at this stage point; true when an input field has the focus after it.
    bool pointerDown(double x, double y);
    void text(const std::string& utf8);
    void backspace();
    void enter();
    // The input field on the stage that has the focus; null when there is none.
    std::shared_ptr<TextField> focused() const;
    void clear();

private:
    void changed(TextField& f);
    Stage& stage_;
};

}  // namespace rt
