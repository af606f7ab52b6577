/*
 * Checks text fields by their readings: a field gets a font, text, box size, markup or auto-size
 * mode, then reports its measures, line count, scroll limits, formats and plain text. Most tests
 * start from one helper that sets the font before the text; the markup test builds its own field.
 * Measurements are compared with each other or with loose bounds, not with exact glyph widths. The
 * drawing test also renders a field into a bitmap and looks for its ink.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Sprite.h"
#include "runtime/text/FontTable.h"
#include "runtime/text/HtmlText.h"
#include "runtime/text/TextField.h"

namespace rt {

namespace {

std::shared_ptr<TextField> field(const std::string& font, double size, const std::string& text) {
    auto f = make<TextField>();
    TextFormat fmt(font, size);
    f->setDefaultTextFormat(fmt);
    f->setText(text);
    return f;
}

}  // namespace

TEST(TextField, MetricsGrowWithSizeInEveryFont) {
    for (const char* font : {"Edit Undo BRK", "OpenDyslexic", "_sans"}) {
        double lastW = 0, lastH = 0;
        for (double size = 6; size <= 60; size += 1) {
            auto f = field(font, size, "Match 2 - 1 : Bravo!");
            // Neighbouring sizes may measure the same, so only shrinking fails; the check after
            // the loop rules out a field that measures 0 throughout.
            EXPECT_GE(f->textWidth(), lastW) << font << " " << size;
            EXPECT_GE(f->textHeight(), lastH) << font << " " << size;
            lastW = f->textWidth();
            lastH = f->textHeight();
        }
        EXPECT_GT(lastW, 0);
    }
    // CJK text measures with the sans fallback.
    auto cjk = field("_sans", 20, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    EXPECT_GT(cjk->textWidth(), 30);
}

TEST(TextField, WrapAddsLinesAndScrollLimitsReportOverflow) {
    auto f = field("_sans", 16, "one two three four five six seven eight nine ten");
    f->setWidth(80);
    f->setHeight(30);
    // Unwrapped, the ten words stay on one line wider than 80, so the overflow is horizontal;
    // wrapping turns it into a vertical one. The vertical limit counts from 1, so 1 means nothing
    // to scroll.
    EXPECT_GT(f->maxScrollH(), 0);
    EXPECT_EQ(f->numLines(), 1);
    f->setWordWrap(true);
    EXPECT_EQ(f->maxScrollH(), 0);
    EXPECT_GT(f->numLines(), 2);
    EXPECT_GT(f->maxScrollV(), 1);
    f->setHeight(1000);
    EXPECT_EQ(f->maxScrollV(), 1);
}

TEST(TextField, ShrinkingTheFontUntilItFitsConverges) {
    auto f = field("Edit Undo BRK", 40, "A long title that does not fit");
    f->setWidth(120);
    f->setHeight(30);
    int steps = 0;
    while ((f->maxScrollH() > 0 || f->maxScrollV() > 1) && steps < 100) {
        TextFormat fmt = f->getTextFormat();
        // The size is an optional that is empty when the range mixes sizes; it can be dereferenced
        // here because the whole text keeps one size.
        fmt.size = *fmt.size - 1;
        f->setTextFormat(fmt);
        ++steps;
    }
    EXPECT_LT(steps, 100);
    EXPECT_GT(*f->getTextFormat().size, 1);
    EXPECT_EQ(f->maxScrollH(), 0);
}

TEST(TextField, HtmlSubsetFormatsRunsAndEscapesInsertedText) {
    auto f = make<TextField>();
    f->setDefaultTextFormat(TextFormat("_sans", 12, 0x000000));
    f->setHtmlText("Hi <b>Bob</b><br><FONT FACE=\"OpenDyslexic\" COLOR=\"#FF0000\" SIZE=\"20\">red &amp; big</FONT>");
    EXPECT_EQ(f->text(), "Hi Bob\nred & big");
    // Ranges index the plain text and leave out their end: "Bob" is 3 to 6, the break takes index
    // 6, and "red" is 7 to 10.
    EXPECT_EQ(f->getTextFormat(3, 6).bold, true);
    EXPECT_EQ(f->getTextFormat(0, 2).bold, false);
    TextFormat red = f->getTextFormat(7, 10);
    EXPECT_EQ(red.color, 0xFF0000u);
    EXPECT_EQ(red.size, 20);
    EXPECT_EQ(red.font, "OpenDyslexic");
    EXPECT_FALSE(f->getTextFormat().size.has_value());  // mixed sizes over the whole text
    EXPECT_EQ(f->numLines(), 2);

    std::string name = "<b>Eve</b> & \"co\"";
    f->setHtmlText("Player: " + HtmlText::escape(name));
    EXPECT_EQ(f->text(), "Player: " + name);
    EXPECT_EQ(f->getTextFormat().bold, false);

    // Broken markup is shown, never a crash.
    f->setHtmlText("a < b &bogus; <font size='x'>c");
    // The unknown entity and the stray "<" stay as text, while the font tag is dropped although
    // its size is no number and it is never closed.
    EXPECT_EQ(f->text(), "a < b &bogus; c");
}

TEST(TextField, FormatsAutoSizeAndDrawing) {
    auto f = field("_sans", 20, "Wide text");
    f->setAutoSize("left");
    EXPECT_NEAR(f->fieldWidth(), f->textWidth() + 4, 1e-9);
    EXPECT_NEAR(f->height(), f->textHeight() + 4, 1e-9);
    f->setX(100);
    double w = f->fieldWidth();
    f->setAutoSize("center");
    f->setText("Wide text, wider now");
    // Growth is shared by both sides: a field widening from 90 to 150 would move from x 100 to 70.
    EXPECT_NEAR(f->x(), 100 - (f->fieldWidth() - w) / 2, 1e-9);

    TextFormat blue;
    blue.color = 0x0000FF;
    f->setTextFormat(blue, 0, 4);
    EXPECT_EQ(f->getTextFormat(0, 4).color, 0x0000FFu);
    EXPECT_EQ(f->getTextFormat(5, 9).color, 0x000000u);
    f->setTextColor(0x00FF00);
    EXPECT_EQ(f->textColor(), 0x00FF00u);

    auto holder = make<Sprite>();
    holder->addChild(f);
    // Centring has moved the field, and its x counts when the holder is drawn, so it returns to 0
    // to land inside the bitmap.
    f->setX(0);
    BitmapData b(int(f->fieldWidth()) + 2, int(f->fieldHeight()) + 2, true, 0);
    b.draw(*holder);
    // With false as the last argument this bounds the pixels whose alpha is not 0, so faint glyph
    // edges count too; the later search wants fully opaque green.
    Rectangle ink = b.getColorBoundsRect(0xFF000000, 0, false);
    EXPECT_GT(ink.width, 20);
    EXPECT_GT(b.getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00, true).width, 0);

    EXPECT_TRUE(FontTable::lookup("Edit Undo BRK").forceBold);
    EXPECT_EQ(FontTable::lookup("Evil, Font").family.find(','), FontTable::lookup("Evil, Font").family.find(", "));
}

}  // namespace rt

namespace rt {

TEST(TextField, InvalidUtf8IsRepairedNotPassedOn) {
    auto f = field("_sans", 12,
                   std::string("ab\xFF\xFE"
                               "cd"));
    EXPECT_EQ(f->text(),
              "ab\xEF\xBF\xBD\xEF\xBF\xBD"
              "cd");
    EXPECT_GT(f->textWidth(), 0);
}

}  // namespace rt
