#pragma once
// The HTML subset of text fields: <b>, <i>, <u>, <br>, <p align="...">, and
// <font face="..." color="#RRGGBB" size="N|+N|-N">, with the entities &lt; &gt; &amp;
// &quot; &apos; and numeric ones. Tag and attribute names are case-insensitive; unknown
// tags are dropped with their markup only; a stray "<" or "&" is kept as text.
// Text inserted into markup (player names, server texts) goes through escape().
#include <string>
#include <vector>

#include "runtime/text/TextFormat.h"

namespace rt {

struct TextRun {
    std::string text;   // UTF-8; line breaks are "\n"
    TextFormat format;  // complete (every field set)
    bool operator==(const TextRun&) const = default;
};

class HtmlText {
public:
    static std::vector<TextRun> parse(const std::string& html, const TextFormat& base);
    static std::string toHtml(const std::vector<TextRun>& runs);
    // Makes text safe to insert into markup: & < > " ' become entities.
    static std::string escape(const std::string& text);
};

}  // namespace rt
