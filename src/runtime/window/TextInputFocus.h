#pragma once
// Keyboard text for the text fields that take input: a touch that begins on such a field
// gives it the focus, a touch anywhere else takes the focus away. Typed text is added at
// the end of the focused field, Backspace removes its last character, Return starts a new
// line in a multiline field; each change sends the field CHANGE, as typing does.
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
    std::shared_ptr<TextField> focused() const { return focus_.lock(); }
    void clear() { focus_.reset(); }

private:
    void changed(TextField& f);
    Stage& stage_;
    std::weak_ptr<TextField> focus_;
};

}  // namespace rt
