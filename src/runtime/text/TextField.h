#pragma once
// A text field laid out with Pango: plain or HTML text in runs of formats, alignment,
// word wrap, auto-size, scrolling and metrics.
//
// Geometry as on the platform: the field is width x height with a 2-pixel gutter on every
// side; textWidth/textHeight measure the laid-out text; maxScrollH is how many pixels the
// text overflows horizontally (0 with word wrap), maxScrollV the highest first visible line
// (1 when everything fits). Text is measured without hinting, so metrics shrink steadily
// with the font size and shrink-to-fit loops end.
//
// Character positions (getTextFormat, setTextFormat) count Unicode code points. Line breaks
// are "\n" ("\r" is read as one). embedFonts is kept but every font is drawn from the
// installed fonts (see FontTable).
//
// An input field that has the stage's keyboard focus draws a caret after its text, where
// typed text goes (see TextInputFocus); maxChars bounds what typing may add.
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayObject.h"
#include "runtime/text/HtmlText.h"
#include "runtime/text/TextFormat.h"

typedef struct _PangoLayout PangoLayout;

namespace rt {

class TextField : public DisplayObject {
public:
    TextField();
    ~TextField() override;
    std::string className() const override { return "TextField"; }
    bool isInteractive() const override { return true; }

    std::string text() const;
    void setText(const std::string& t);
    void appendText(const std::string& t);
    std::string htmlText() const;
    void setHtmlText(const std::string& html);
    int length() const;
    // The text as laid out: its runs of one format each, in order.
    const std::vector<TextRun>& runs() const { return runs_; }

    TextFormat defaultTextFormat() const { return default_; }
    // Fields left unset keep their current default.
    void setDefaultTextFormat(const TextFormat& f);
    // The format common to [begin, end); -1 for both means the whole text.
    TextFormat getTextFormat(int begin = -1, int end = -1) const;
    // Applies the set fields to [begin, end); begin alone formats one character; -1 the whole text.
    void setTextFormat(const TextFormat& f, int begin = -1, int end = -1);

    // The field's own box; setting width or height resizes the box, it does not scale.
    double fieldWidth() const { return w_; }
    double fieldHeight() const { return h_; }
    void setWidth(double v) override;
    void setHeight(double v) override;

    const std::string& autoSize() const { return autoSize_; }
    void setAutoSize(const std::string& v);  // "none", "left", "center", "right"
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool v);
    bool multiline() const { return multiline_; }
    void setMultiline(bool v) { multiline_ = v; }
    bool embedFonts() const { return embedFonts_; }
    void setEmbedFonts(bool v) { embedFonts_ = v; }
    bool selectable() const { return selectable_; }
    void setSelectable(bool v) { selectable_ = v; }
    bool border() const { return border_; }
    void setBorder(bool v) { setLook(border_, v); }
    uint32_t borderColor() const { return borderColor_; }
    void setBorderColor(uint32_t c) { setLook(borderColor_, c & 0xFFFFFF); }
    bool background() const { return background_; }
    void setBackground(bool v) { setLook(background_, v); }
    uint32_t backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(uint32_t c) { setLook(backgroundColor_, c & 0xFFFFFF); }
    const std::string& type() const { return type_; }
    void setType(const std::string& t) { type_ = t; }
    // The most characters typing may bring the text to; 0: no limit.
    int maxChars() const { return maxChars_; }
    void setMaxChars(int n) { maxChars_ = n > 0 ? n : 0; }
    // Whether the field shows its caret now: an input field with the stage's keyboard focus.
    bool showsCaret() const;
    // The colour of the first character; setting colours all the text and the default.
    uint32_t textColor() const;
    void setTextColor(uint32_t c);

    double textWidth() const { return textW_; }
    double textHeight() const { return textH_; }
    int numLines() const { return int(lineTops_.size()); }
    int maxScrollH() const;
    int maxScrollV() const;
    int scrollH() const { return scrollH_; }
    void setScrollH(int v);
    int scrollV() const { return scrollV_; }
    void setScrollV(int v);
    int bottomScrollV() const;

    Rectangle contentBounds() const override { return {0, 0, w_, h_}; }
    void renderContent(cairo_t* cr, const ColorTransform& ct, const RenderOptions& opt) const override;
    bool hitTestContent(double x, double y) const override { return x >= 0 && y >= 0 && x < w_ && y < h_; }

private:
    void relayout();
    void normalizeRuns();
    // Replaces the text runs (normalised); unless they are the same, lays out again and, with
    // toTop, scrolls back to the start.
    void setRuns(std::vector<TextRun> runs, bool toTop);
    void setLook(bool& field, bool v);
    void setLook(uint32_t& field, uint32_t v);
    void applyAttributes(PangoLayout* layout, const ColorTransform* ct) const;
    double alignOffset() const;
    // Sets the layout's own font, the default format's, which an empty field's line takes.
    void useDefaultFont();
    // Fills the caret's bar with the current source; `last` is the last character's format.
    void drawCaret(cairo_t* cr, const TextFormat& last) const;

    std::vector<TextRun> runs_;
    TextFormat default_ = TextFormat::defaults();
    double w_ = 100, h_ = 100;
    std::string autoSize_ = "none";
    bool wordWrap_ = false, multiline_ = false, embedFonts_ = false, selectable_ = true;
    bool border_ = false, background_ = false;
    uint32_t borderColor_ = 0, backgroundColor_ = 0xFFFFFF;
    std::string type_ = "dynamic";
    int maxChars_ = 0;
    int scrollH_ = 0, scrollV_ = 1;

    PangoLayout* layout_ = nullptr;
    double textW_ = 0, textH_ = 0;
    std::vector<double> lineTops_, lineBottoms_;
};

}  // namespace rt
