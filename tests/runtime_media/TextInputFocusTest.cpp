// Keyboard text goes to the input field that a touch gave the focus to; that field shows a
// caret after its text and keeps the text inside its box.
#include <gtest/gtest.h>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/text/TextField.h"
#include "runtime/window/TextInputFocus.h"

using namespace rt;

namespace {

// An input field of the given size at (x, y).
std::shared_ptr<TextField> inputField(double width, double height, double x = 0, double y = 0) {
    auto input = std::make_shared<TextField>();
    input->setType("input");
    input->setWidth(width);
    input->setHeight(height);
    input->setX(x);
    input->setY(y);
    return input;
}

}  // namespace

TEST(TextInputFocus, TypedTextGoesToTheTouchedInputField) {
    HeadlessHost host;
    Stage stage;
    auto input = inputField(200, 30, 100, 100);
    auto label = std::make_shared<TextField>();  // not an input field
    label->setWidth(200);
    label->setHeight(30);
    label->setY(300);
    stage.addChild(input);
    stage.addChild(label);
    int changes = 0;
    input->addEventListener(Event::CHANGE, [&](Event&) { ++changes; });
    TextInputFocus focus(stage);
    focus.text("lost");  // no focus yet
    EXPECT_TRUE(focus.pointerDown(150, 110));
    focus.text("Ren");
    focus.text("\xc3\xa9");  // one character, two bytes
    EXPECT_EQ(input->text(), "Ren\xc3\xa9");
    focus.backspace();
    EXPECT_EQ(input->text(), "Ren");
    focus.enter();  // a single-line field takes no new line
    EXPECT_EQ(input->text(), "Ren");
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(focus.pointerDown(150, 310));  // touching the label takes the focus away
    focus.text("x");
    EXPECT_EQ(input->text(), "Ren");
    EXPECT_EQ(label->text(), "");
}

TEST(TextInputFocus, MultilineFieldsTakeNewLines) {
    HeadlessHost host;
    Stage stage;
    auto input = inputField(200, 60);
    input->setMultiline(true);
    stage.addChild(input);
    TextInputFocus focus(stage);
    ASSERT_TRUE(focus.pointerDown(10, 10));
    focus.text("a");
    focus.enter();
    focus.text("b");
    EXPECT_NE(input->text().find('b'), std::string::npos);
    EXPECT_GT(input->text().size(), 2u);
    stage.removeChild(input);
    EXPECT_FALSE(focus.pointerDown(10, 10));
}

TEST(TextInputFocus, TheGameGivesTheFocusThroughTheStage) {
    HeadlessHost host;
    Stage stage;
    auto input = inputField(200, 30);
    stage.addChild(input);
    TextInputFocus focus(stage);
    EXPECT_EQ(focus.focused(), nullptr);
    stage.setFocus(input);  // no touch: the game hands the field the keyboard
    EXPECT_EQ(focus.focused(), input);
    focus.text("Zo");
    EXPECT_EQ(input->text(), "Zo");
    // A label given the focus takes no text; a field that left the stage loses the focus.
    auto label = std::make_shared<TextField>();
    stage.addChild(label);
    stage.setFocus(label);
    EXPECT_EQ(focus.focused(), nullptr);
    focus.text("x");
    EXPECT_EQ(label->text(), "");
    stage.setFocus(input);
    stage.removeChild(input);
    EXPECT_EQ(stage.focus(), nullptr);
    EXPECT_EQ(focus.focused(), nullptr);
}

namespace {

// An input field at (10, 10) in 20-pixel sans, on the stage.
std::shared_ptr<TextField> sansInputOn(Stage& stage, double width) {
    auto input = inputField(width, 40, 10, 10);
    input->setDefaultTextFormat(TextFormat(std::string("_sans"), 20.0));
    stage.addChild(input);
    return input;
}

// Where the field draws pixels on the stage (empty when it draws none).
Rectangle ink(Stage& stage, const TextField& field) {
    BitmapData picture(int(field.x() + field.fieldWidth()) + 4, int(field.y() + field.fieldHeight()) + 4, true, 0);
    picture.draw(stage);
    return picture.getColorBoundsRect(0xFF000000, 0, false);
}

}  // namespace

TEST(TextInputFocus, TheFocusedFieldShowsACaretAfterItsText) {
    HeadlessHost host;
    Stage stage;
    auto input = sansInputOn(stage, 300);
    TextInputFocus focus(stage);
    EXPECT_FALSE(input->showsCaret());
    EXPECT_TRUE(ink(stage, *input).isEmpty()) << "an empty field without the focus draws nothing";

    // The focus given by the game shows the caret at once: the field draws anew.
    uint64_t before = input->contentStamp();
    stage.setFocus(input);
    EXPECT_GT(input->contentStamp(), before);
    EXPECT_TRUE(input->showsCaret());
    Rectangle caret = ink(stage, *input);
    EXPECT_FALSE(caret.isEmpty());
    EXPECT_GT(caret.height, 15);
    EXPECT_LT(caret.width, 5);

    // It follows the text; without the focus only the text is drawn.
    focus.text("Zo");
    Rectangle typed = ink(stage, *input);
    stage.setFocus(nullptr);
    EXPECT_FALSE(input->showsCaret());
    Rectangle text = ink(stage, *input);
    EXPECT_GT(typed.right(), text.right() + 1);
    EXPECT_FALSE(inputField(100, 30)->showsCaret()) << "a field off the stage";
    auto label = std::make_shared<TextField>();
    stage.addChild(label);
    stage.setFocus(label);
    EXPECT_FALSE(label->showsCaret()) << "a field that takes no input";
}

TEST(TextInputFocus, TypingKeepsTheTextInsideItsField) {
    HeadlessHost host;
    Stage stage;
    auto input = sansInputOn(stage, 200);
    TextInputFocus focus(stage);
    stage.setFocus(input);

    // A text wider than the field scrolls so that its end and the caret show.
    for (int i = 0; i < 30; ++i) focus.text("W");
    ASSERT_GT(input->maxScrollH(), 0);
    EXPECT_EQ(input->scrollH(), input->maxScrollH());
    Rectangle drawn = ink(stage, *input);
    EXPECT_LE(drawn.right(), input->x() + input->fieldWidth());
    EXPECT_GT(drawn.right(), input->x() + input->fieldWidth() - 8) << "the caret at the field's right end";
    for (int i = 0; i < 30; ++i) focus.backspace();
    EXPECT_EQ(input->scrollH(), 0);

    // Typing stops at maxChars, on whole characters; what does not fit changes nothing.
    input->setMaxChars(5);
    int changes = 0;
    input->addEventListener(Event::CHANGE, [&](Event&) { ++changes; });
    focus.text("Zo");
    focus.text("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");  // four characters, room for three
    EXPECT_EQ(input->text(), "Zo\xc3\xa9\xc3\xa9\xc3\xa9");
    focus.text("x");
    EXPECT_EQ(input->text(), "Zo\xc3\xa9\xc3\xa9\xc3\xa9");
    EXPECT_EQ(changes, 2);
    focus.backspace();
    focus.text("xy");
    EXPECT_EQ(input->text(), "Zo\xc3\xa9\xc3\xa9x");
}
