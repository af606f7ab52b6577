// Keyboard text goes to the input field that a touch gave the focus to.
#include <gtest/gtest.h>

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
