/*
 * Combines formats field by field: merge lays the set fields of one over another, and intersect
 * strips a format down to what two share. Both list the fields by hand, so a new field has to be
 * added to each as well as to defaults.
 */
#include "runtime/text/TextFormat.h"

namespace rt {

namespace {
template <class T>
void over(std::optional<T>& dst, const std::optional<T>& src) {
    // Never unsets a field, so a format that began fully set stays so.
    if (src) dst = src;
}
template <class T>
void common(std::optional<T>& dst, const std::optional<T>& src) {
    // Unset and set count as different, so a mixed field stays mixed: sizes 12, 14, 12 end up
    // unset.
    if (dst != src) dst.reset();
}
}  // namespace

void TextFormat::merge(const TextFormat& o) {
    over(font, o.font);
    over(size, o.size);
    over(color, o.color);
    over(bold, o.bold);
    over(italic, o.italic);
    over(underline, o.underline);
    over(align, o.align);
    over(leading, o.leading);
    over(letterSpacing, o.letterSpacing);
    over(leftMargin, o.leftMargin);
    over(rightMargin, o.rightMargin);
    over(indent, o.indent);
}

void TextFormat::intersect(const TextFormat& o) {
    common(font, o.font);
    common(size, o.size);
    common(color, o.color);
    common(bold, o.bold);
    common(italic, o.italic);
    common(underline, o.underline);
    common(align, o.align);
    common(leading, o.leading);
    common(letterSpacing, o.letterSpacing);
    common(leftMargin, o.leftMargin);
    common(rightMargin, o.rightMargin);
    common(indent, o.indent);
}

TextFormat TextFormat::defaults() {
    TextFormat f;
    f.font = "_sans";
    f.size = 12;
    f.color = 0x000000;
    f.bold = false;
    f.italic = false;
    f.underline = false;
    f.align = "left";
    f.leading = 0;
    f.letterSpacing = 0;
    f.leftMargin = 0;
    f.rightMargin = 0;
    f.indent = 0;
    return f;
}

}  // namespace rt
