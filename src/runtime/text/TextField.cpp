/*
 * Keeps formatted text as a list of runs and turns it into a Pango layout with line metrics,
 * scroll limits and drawing. Text enters through setText, appendText or setHtmlText, has
 * neighbouring runs of equal format joined by normalizeRuns, and then reaches relayout, which
 * fills layout_, textW_, textH_ and the line tops and bottoms. The scroll methods, alignOffset and
 * renderContent read those results, so a change to the runs, the box or the wrapping must go
 * through relayout first. Scroll position and box colours leave the layout alone and just report a
 * content change.
 */
#include "runtime/text/TextField.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/display/Stage.h"
#include "runtime/platform/Trace.h"
#include "runtime/text/FontTable.h"

namespace rt {

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", stored as C3 A9,
// counts once.
size_t cpCount(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Byte offset of code point `cp` (clamped to the end).
size_t byteAt(const std::string& s, size_t cp) {
    // For "aéb" and cp 2 the continuation byte at 2 is skipped and the result is 3, the offset of
    // "b".
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        if (n == cp) return i;
        ++n;
    }
    return s.size();
}

std::string normalizeBreaks(const std::string& raw) {
    // Text from players and servers may not be valid UTF-8: bad bytes become U+FFFD.
    std::string t = raw;
    // With an explicit length, validation also fails on a NUL byte, so the C string assigned below
    // is not cut short by one.
    if (!g_utf8_validate(raw.data(), gssize(raw.size()), nullptr)) {
        gchar* fixed = g_utf8_make_valid(raw.data(), gssize(raw.size()));
        t = fixed;
        g_free(fixed);
    }
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '\r') {
            out += '\n';
            // A "\r\n" pair becomes one break: the "\r" has already written it, so the "\n" is
            // stepped over.
            if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
        } else {
            out += t[i];
        }
    }
    return out;
}

}  // namespace

TextField::TextField() : layout_(pango_layout_new(FontTable::context())) {
    // The font must be on the layout before the first relayout, because there are no runs yet
    // whose attributes could supply one.
    useDefaultFont();
    relayout();
}

TextField::~TextField() {
    if (layout_) g_object_unref(layout_);
}

std::string TextField::text() const {
    std::string s;
    for (auto& r : runs_) s += r.text;
    return s;
}

// Counts code points, not bytes, and joins the runs anew on each call.
int TextField::length() const { return int(cpCount(text())); }

void TextField::setText(const std::string& t) {
    std::vector<TextRun> runs;
    std::string n = normalizeBreaks(t);
    // An empty string leaves no run at all; the other methods take an empty runs_ as the sign of
    // an empty field and fall back to default_.
    if (!n.empty()) runs.push_back({n, default_});
    setRuns(std::move(runs), true);
}

void TextField::appendText(const std::string& t) {
    std::string n = normalizeBreaks(t);
    if (n.empty()) return;
    // Added text continues the format of the last run, so normalizeRuns can join the two. Unlike
    // setText, this keeps the scroll position, within the limits relayout sets.
    runs_.push_back({n, runs_.empty() ? default_ : runs_.back().format});
    normalizeRuns();
    relayout();
}

std::string TextField::htmlText() const { return HtmlText::toHtml(runs_); }

void TextField::setHtmlText(const std::string& html) {
    // Breaks are normalised before parsing, so the parser receives "\n" for each break in the
    // markup.
    setRuns(HtmlText::parse(normalizeBreaks(html), default_), true);
}

void TextField::setRuns(std::vector<TextRun> runs, bool toTop) {
    // After the swap `runs` holds the old runs. The new ones are normalised before the comparison,
    // so "ab" + "c" in one format equals a stored "abc".
    std::swap(runs, runs_);
    normalizeRuns();
    // The same text set again (a clock that writes every frame) changes nothing.
    if (runs == runs_ && (!toTop || (scrollV_ == 1 && scrollH_ == 0))) return;
    if (toTop) {
        scrollV_ = 1;
        scrollH_ = 0;
    }
    relayout();
}

void TextField::setDefaultTextFormat(const TextFormat& f) {
    // Runs already in the field keep their formats; the new default reaches text set later.
    default_.merge(f);
    if (default_.size && *default_.size < 1) default_.size = 1;
    useDefaultFont();
    // An empty field's line (and caret) takes the default format.
    if (runs_.empty()) relayout();
}

void TextField::useDefaultFont() {
    // The default format gives an empty field its line (where an input field's caret stands);
    // the runs' own attributes cover any text.
    FontChoice font = FontTable::lookup(default_.font.value_or("_sans"));
    PangoFontDescription* description = pango_font_description_from_string(font.family.c_str());
    pango_font_description_set_absolute_size(description, std::max(1.0, default_.size.value_or(12)) * PANGO_SCALE);
    pango_font_description_set_weight(
        description, (font.forceBold || default_.bold.value_or(false)) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // The layout keeps its own copy of the description, so ours is freed here.
    pango_layout_set_font_description(layout_, description);
    pango_font_description_free(description);
}

// Intersects the formats of the runs that overlap the range; a field in which they differ comes
// back unset. A negative end reaches to the end of the text, and an empty or reversed range is
// widened to one character. A range starting at or past the end meets no run and yields the
// default format.
TextFormat TextField::getTextFormat(int begin, int end) const {
    int len = length();
    if (runs_.empty()) return default_;
    if (begin < 0) begin = 0;
    if (end < 0 || end > len) end = len;
    if (end <= begin) end = std::min(len, begin + 1);
    std::optional<TextFormat> common;
    int pos = 0;
    for (auto& r : runs_) {
        int n = int(cpCount(r.text));
        // Half-open overlap test: a run covering [3, 6) is left out of the range [0, 3).
        if (pos < end && pos + n > begin) {
            if (!common) common = r.format;
            else common->intersect(r.format);
        }
        pos += n;
    }
    return common.value_or(default_);
}

// Rebuilds the run list, cutting the runs that the range crosses and merging the format into the
// parts inside. The default format is not touched, and an empty field returns early. Going through
// setRuns rejoins pieces that end up alike, and skips the layout when nothing changed.
void TextField::setTextFormat(const TextFormat& f, int begin, int end) {
    TextFormat fmt = f;
    if (fmt.size && !(*fmt.size >= 1)) fmt.size = 1;  // sizes below one pixel are not drawable
    int len = length();
    if (begin < 0 && end < 0) {
        begin = 0;
        end = len;
    } else if (end < 0) {
        end = begin + 1;
    }
    begin = std::clamp(begin, 0, len);
    end = std::clamp(end, 0, len);
    if (begin >= end) return;
    std::vector<TextRun> out;
    int pos = 0;
    for (auto& r : runs_) {
        int n = int(cpCount(r.text));
        // The range relative to this run, cut to its bounds. With runs "abc" and "def" and the
        // range [2, 4), the first gives a=2, b=3 and the second a=0, b=1; a run outside the range
        // gives a == b.
        int a = std::clamp(begin - pos, 0, n), b = std::clamp(end - pos, 0, n);
        if (a >= b) {
            out.push_back(r);
        } else {
            // Positions are in code points but substr needs bytes, so both ends are converted to
            // keep multi-byte characters whole. "Hello" with [1, 3) splits into "H", "el" and
            // "lo".
            size_t ba = byteAt(r.text, size_t(a)), bb = byteAt(r.text, size_t(b));
            if (ba > 0) out.push_back({r.text.substr(0, ba), r.format});
            TextRun mid{r.text.substr(ba, bb - ba), r.format};
            mid.format.merge(fmt);
            out.push_back(mid);
            if (bb < r.text.size()) out.push_back({r.text.substr(bb), r.format});
        }
        pos += n;
    }
    setRuns(std::move(out), false);
}

// Drops empty runs and joins neighbours of equal format. The comparison in setRuns and the tests
// of runs_.empty() rely on this form.
void TextField::normalizeRuns() {
    std::vector<TextRun> out;
    for (auto& r : runs_) {
        if (r.text.empty()) continue;
        if (!out.empty() && out.back().format == r.format) out.back().text += r.text;
        else out.push_back(r);
    }
    runs_ = std::move(out);
}

void TextField::setWidth(double v) {
    // The comparison v < 0 is false for NaN, so isfinite is what keeps NaN out of the layout
    // arithmetic.
    if (!std::isfinite(v) || v < 0 || v == w_) return;
    w_ = v;
    relayout();
}

void TextField::setHeight(double v) {
    if (!std::isfinite(v) || v < 0 || v == h_) return;
    h_ = v;
    // With auto-size on, relayout replaces this height by that of the text.
    relayout();
}

void TextField::setAutoSize(const std::string& v) {
    // An unknown value counts as "none", which leaves the box at its last size.
    std::string size = (v == "left" || v == "center" || v == "right") ? v : "none";
    if (size == autoSize_) return;
    autoSize_ = size;
    relayout();
}

void TextField::setWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    relayout();
}

// `field` refers to one of this object's own members. The border and background do not affect text
// metrics, so a redraw is enough and no layout is done.
void TextField::setLook(bool& field, bool v) {
    if (field == v) return;
    field = v;
    contentChanged();
}

void TextField::setLook(uint32_t& field, uint32_t v) {
    if (field == v) return;
    field = v;
    contentChanged();
}

uint32_t TextField::textColor() const {
    return runs_.empty() ? default_.color.value_or(0) : runs_.front().format.color.value_or(0);
}

void TextField::setTextColor(uint32_t c) {
    TextFormat f;
    f.color = c & 0xFFFFFF;
    // The default is set separately because setTextFormat does nothing on an empty field. The mask
    // keeps stored colours free of alpha; drawing adds an opaque one.
    default_.color = f.color;
    setTextFormat(f);
}

// Builds one set of Pango attributes per run. relayout passes no transform; renderContent passes
// one to tint a copy of the layout.
void TextField::applyAttributes(PangoLayout* layout, const ColorTransform* ct) const {
    PangoAttrList* list = pango_attr_list_new();
    size_t start = 0;
    for (auto& r : runs_) {
        size_t end = start + r.text.size();
        auto add = [&](PangoAttribute* a) {
            // Pango indexes attributes by byte, so run offsets add up text.size() rather than code
            // points. The list takes ownership of each inserted attribute.
            a->start_index = guint(start);
            a->end_index = guint(end);
            pango_attr_list_insert(list, a);
        };
        FontChoice fc = FontTable::lookup(r.format.font.value_or("_sans"));
        add(pango_attr_family_new(fc.family.c_str()));
        add(pango_attr_weight_new((fc.forceBold || r.format.bold.value_or(false)) ? PANGO_WEIGHT_BOLD
                                                                                  : PANGO_WEIGHT_NORMAL));
        if (r.format.italic.value_or(false)) add(pango_attr_style_new(PANGO_STYLE_ITALIC));
        if (r.format.underline.value_or(false)) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        add(pango_attr_size_new_absolute(int(std::max(1.0, r.format.size.value_or(12)) * PANGO_SCALE)));
        if (double ls = r.format.letterSpacing.value_or(0); ls != 0)
            add(pango_attr_letter_spacing_new(int(ls * PANGO_SCALE)));
        uint32_t c = 0xFF000000u | r.format.color.value_or(0);
        if (ct) c = ct->apply(c);
        // Multiplying by 257 spreads 8 bits over Pango's 16: 0xFF becomes 0xFFFF and 0x80 becomes
        // 0x8080.
        add(pango_attr_foreground_new(guint16(((c >> 16) & 0xFF) * 257), guint16(((c >> 8) & 0xFF) * 257),
                                      guint16((c & 0xFF) * 257)));
        // Pango treats an alpha of 0 as not set and would draw the text opaque, so a fully
        // transparent colour is raised to 1.
        add(pango_attr_foreground_alpha_new(guint16(std::max<uint32_t>(1, (c >> 24)) * 257)));
        start = end;
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

// Order matters here: text and attributes go in first, then paragraph settings, then measuring,
// then auto-size, which needs the measured size, and last the scroll limits, which need the final
// box.
void TextField::relayout() {
    contentChanged();
    std::string t = text();
    pango_layout_set_text(layout_, t.c_str(), int(t.size()));
    applyAttributes(layout_, nullptr);
    // Alignment, leading and margins belong to the whole layout, so the first run's format decides
    // them for the entire field.
    const TextFormat& first = runs_.empty() ? default_ : runs_.front().format;
    std::string align = first.align.value_or("left");
    pango_layout_set_alignment(layout_, align == "center"  ? PANGO_ALIGN_CENTER
                                        : align == "right" ? PANGO_ALIGN_RIGHT
                                                           : PANGO_ALIGN_LEFT);
    pango_layout_set_justify(layout_, align == "justify");
    pango_layout_set_spacing(layout_, int(first.leading.value_or(0) * PANGO_SCALE));
    double margins = first.leftMargin.value_or(0) + first.rightMargin.value_or(0);
    if (wordWrap_) {
        // Removes the two 2-pixel gutters and the margins: a width of 100 with margins of 10 wraps
        // at 86 pixels. The minimum of 1 keeps the value positive, as Pango reads -1 as no
        // wrapping.
        pango_layout_set_width(layout_, int(std::max(1.0, w_ - 4 - margins) * PANGO_SCALE));
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    } else {
        pango_layout_set_width(layout_, -1);
    }
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    // Pango gives an empty layout the height of one line, so empty text is set to 0 explicitly.
    textW_ = t.empty() ? 0 : double(logical.width) / PANGO_SCALE;
    textH_ = t.empty() ? 0 : double(logical.height) / PANGO_SCALE;
    lineTops_.clear();
    lineBottoms_.clear();
    if (!t.empty()) {
        PangoLayoutIter* it = pango_layout_get_iter(layout_);
        do {
            int y0, y1;
            pango_layout_iter_get_line_yrange(it, &y0, &y1);
            lineTops_.push_back(double(y0) / PANGO_SCALE);
            lineBottoms_.push_back(double(y1) / PANGO_SCALE);
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
    }
    if (autoSize_ != "none") {
        double oldW = w_;
        if (!wordWrap_) w_ = textW_ + 4 + margins;
        h_ = textH_ + 4;
        // Moves the field so that its centre stays put: shrinking from 100 to 60 adds 20 to x. For
        // "right" the right edge stays and x grows by 40.
        if (!wordWrap_ && autoSize_ == "center") setX(x() + (oldW - w_) / 2);
        else if (!wordWrap_ && autoSize_ == "right") setX(x() + oldW - w_);
    }
    // Shorter text or a larger box may have lowered the limits, so the old scroll position is
    // brought back within them.
    scrollV_ = std::clamp(scrollV_, 1, std::max(1, maxScrollV()));
    scrollH_ = std::clamp(scrollH_, 0, maxScrollH());
}

int TextField::maxScrollH() const {
    if (wordWrap_) return 0;
    // A text width of 150.2 in a box of 100 overflows by 54.2 and gives 55. The small tolerance
    // stops rounding noise from becoming a whole extra pixel.
    return std::max(0, int(std::ceil(textW_ - (w_ - 4) - 1e-9)));
}

// Walks back from the last line while the lines from there to the end still fit. Five lines of 15
// pixels in a height of 49 leave room for 45, so the walk stops at index 2 and the result is 3.
int TextField::maxScrollV() const {
    int n = int(lineTops_.size());
    if (n == 0) return 1;
    double room = h_ - 4;
    // The highest first line from which every remaining line fits.
    int first = n - 1;
    while (first > 0 && lineBottoms_[n - 1] - lineTops_[first - 1] <= room + 1e-9) --first;
    if (lineBottoms_[n - 1] - lineTops_[0] <= room + 1e-9) first = 0;
    return first + 1;
}

int TextField::bottomScrollV() const {
    int n = int(lineTops_.size());
    if (n == 0) return 1;
    double top = lineTops_[std::clamp(scrollV_ - 1, 0, n - 1)];
    int last = scrollV_;
    for (int i = scrollV_ - 1; i < n; ++i)
        if (lineBottoms_[i] - top <= h_ - 4 + 1e-9) last = i + 1;
    return last;
}

void TextField::setScrollH(int v) {
    int to = std::clamp(v, 0, maxScrollH());
    if (to == scrollH_) return;
    scrollH_ = to;
    contentChanged();
}

void TextField::setScrollV(int v) {
    int to = std::clamp(v, 1, maxScrollV());
    if (to == scrollV_) return;
    scrollV_ = to;
    contentChanged();
}

// Without a wrap width Pango aligns lines just against the longest one, so the block as a whole is
// shifted here. With word wrap Pango aligns within the set width and no shift is needed.
double TextField::alignOffset() const {
    if (wordWrap_) return 0;
    const TextFormat& first = runs_.empty() ? default_ : runs_.front().format;
    std::string align = first.align.value_or("left");
    double room = w_ - 4 - textW_;
    // Overflowing text starts at the left, so horizontal scrolling from 0 reaches all of it.
    if (room <= 0) return 0;
    if (align == "center") return room / 2;
    if (align == "right") return room;
    return 0;
}

bool TextField::showsCaret() const {
    if (type_ != "input") return false;
    const Stage* st = stage();
    return st && st->focus().get() == this;
}

void TextField::drawCaret(cairo_t* cr, const TextFormat& last) const {
    // The caret stands after the last character (typing adds at the end), as tall as its line.
    PangoRectangle at;
    // The cursor index is in bytes, hence strlen. The position is in layout coordinates, so the
    // caller must have translated the context already.
    pango_layout_get_cursor_pos(layout_, int(std::strlen(pango_layout_get_text(layout_))), &at, nullptr);
    // One pixel wide per 12 pixels of font size, and at least one: size 24 gives 2.
    double width = std::max(1.0, last.size.value_or(12) / 12);
    cairo_rectangle(cr, double(at.x) / PANGO_SCALE, double(at.y) / PANGO_SCALE, width, double(at.height) / PANGO_SCALE);
    cairo_fill(cr);
}

void TextField::renderContent(cairo_t* cr, const ColorTransform& ct, const RenderOptions&) const {
    auto rgba = [&](uint32_t rgb) {
        uint32_t c = ct.apply(0xFF000000u | rgb);
        cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0,
                              (c >> 24) / 255.0);
    };
    cairo_save(cr);
    if (background_) {
        rgba(backgroundColor_);
        cairo_rectangle(cr, 0, 0, w_, h_);
        cairo_fill(cr);
    }
    const bool caret = showsCaret();
    if (!runs_.empty() || caret) {
        cairo_save(cr);
        cairo_rectangle(cr, 0, 0, w_, h_);
        // Keeps scrolled or overflowing text inside the box; the inner restore lifts the clip
        // before the border is drawn.
        cairo_clip(cr);
        double top = lineTops_.empty() ? 0 : lineTops_[std::clamp(scrollV_ - 1, 0, int(lineTops_.size()) - 1)];
        const TextFormat& first = runs_.empty() ? default_ : runs_.front().format;
        // Moves the top visible line to the 2-pixel gutter: with its top at 30, y becomes -28 and
        // earlier lines fall outside the clip.
        cairo_translate(cr, 2 + first.leftMargin.value_or(0) + alignOffset() - scrollH_, 2 - top);
        if (runs_.empty()) {
            // Nothing but the caret.
        } else if (ct.isIdentity()) {
            pango_cairo_show_layout(cr, layout_);
        } else {
            // Tints a copy, so layout_ keeps its plain colours for the next draw with another
            // transform.
            PangoLayout* tinted = pango_layout_copy(layout_);
            applyAttributes(tinted, &ct);
            pango_cairo_show_layout(cr, tinted);
            g_object_unref(tinted);
        }
        if (caret) {
            const TextFormat& last = runs_.empty() ? default_ : runs_.back().format;
            rgba(last.color.value_or(0));
            drawCaret(cr, last);
        }
        cairo_restore(cr);
    }
    if (border_) {
        rgba(borderColor_);
        cairo_set_line_width(cr, 1);
        // The half-pixel inset puts the one-pixel stroke on whole pixels inside the box.
        cairo_rectangle(cr, 0.5, 0.5, std::max(0.0, w_ - 1), std::max(0.0, h_ - 1));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace rt
