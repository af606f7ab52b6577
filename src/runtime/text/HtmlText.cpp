/*
 * Converts markup to runs of equally formatted text and back. parse scans once from left to right:
 * characters gather in pending, and a tag first flushes them in the current format, then changes
 * that format. A stack holds the format from before each open tag, which its close restores.
 * Entities are decoded only after the tags have been split off, so an escaped "<" cannot start a
 * tag. toHtml sends text and font names through escape, whose five entities decode turns back.
 */
#include "runtime/text/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>

#include "runtime/value/Numbers.h"
#include "util/Strings.h"

namespace rt {

namespace {

// Writes one code point as one to four bytes. Zero, surrogates and values above 0x10FFFF become
// U+FFFD. For 0xE9 the bytes are 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes entities of a text segment.
std::string decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i);
        // A semicolon more than ten bytes away belongs to ordinary text, as in "Tom & Jerry
        // play;". Only the ampersand is written here, and the scan goes on right behind it, so
        // nothing is lost.
        if (semi == std::string::npos || semi - i > 10) {
            out += '&';
            continue;
        }
        std::string name = s.substr(i + 1, semi - i - 1);
        static const std::map<std::string, std::string> named{{"lt", "<"},    {"gt", ">"},   {"amp", "&"},
                                                              {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
        if (auto it = named.find(strings::lowerAscii(name)); it != named.end()) {
            out += it->second;
        } else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits = name.substr(hex ? 2 : 1);
            uint32_t cp = 0;
            // Seven digits hold the largest code point, 1114111, and even seven hex digits stay
            // below 2^28, so an accepted cp cannot overflow. "&#x41;" gives 4 * 16 + 1 = 65, the
            // letter A.
            bool ok = !digits.empty() && digits.size() <= 7;
            for (char c : digits) {
                int d = std::isdigit(static_cast<unsigned char>(c))           ? c - '0'
                        : hex && std::isxdigit(static_cast<unsigned char>(c)) ? std::tolower(c) - 'a' + 10
                                                                              : -1;
                if (d < 0) ok = false;
                else cp = cp * (hex ? 16 : 10) + uint32_t(d);
            }
            if (!ok) {
                out += '&';
                continue;
            }
            appendUtf8(out, cp);
        } else {
            out += '&';
            continue;
        }
        // Reached only when an entity was replaced; the loop's ++i then steps over the semicolon.
        // The failed cases continue earlier, leaving the name to be copied as text.
        i = semi;
    }
    return out;
}

// Splits the part of a tag after its name into lower-case names and decoded values. A name without
// "=" gets an empty value, and a repeated name keeps the last one.
std::map<std::string, std::string> attributes(const std::string& body) {
    std::map<std::string, std::string> attrs;
    size_t i = 0;
    while (i < body.size()) {
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        size_t start = i;
        while (i < body.size() && body[i] != '=' && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        std::string name = strings::lowerAscii(body.substr(start, i - start));
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        if (i >= body.size() || body[i] != '=') {
            if (!name.empty()) attrs[name] = "";
            continue;
        }
        ++i;
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i]))) ++i;
        std::string value;
        if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
            char q = body[i++];
            size_t end = body.find(q, i);
            if (end == std::string::npos) end = body.size();
            value = body.substr(i, end - i);
            // After an unclosed quote this is one past the end, which the i < body.size() tests
            // tolerate.
            i = end + 1;
        } else {
            size_t s = i;
            while (i < body.size() && !std::isspace(static_cast<unsigned char>(body[i]))) ++i;
            value = body.substr(s, i - s);
        }
        attrs[name] = decode(value);
    }
    return attrs;
}

// Reads one to six hex digits after an optional "#" or "0x"; anything else gives no value, and the
// caller keeps its colour. Short values are plain numbers, so "#F00" is 0x000F00.
std::optional<uint32_t> parseColor(const std::string& v) {
    std::string s = v;
    if (!s.empty() && s[0] == '#') s = s.substr(1);
    else if (s.size() > 2 && (s.rfind("0x", 0) == 0 || s.rfind("0X", 0) == 0)) s = s.substr(2);
    if (s.empty() || s.size() > 6) return std::nullopt;
    uint32_t c = 0;
    for (char ch : s) {
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
        c = c * 16 + uint32_t(std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0' : std::tolower(ch) - 'a' + 10);
    }
    return c;
}

}  // namespace

std::vector<TextRun> HtmlText::parse(const std::string& html, const TextFormat& base) {
    std::vector<TextRun> runs;
    std::vector<std::pair<std::string, TextFormat>> stack;  // open tag and the format before it
    TextFormat cur = base;
    std::string pending;
    auto flush = [&] {
        // Skipping empty text keeps empty runs out, and equal formats are merged: an empty bold
        // element between two letters still leaves a single run.
        if (pending.empty()) return;
        std::string text = decode(pending);
        pending.clear();
        if (!runs.empty() && runs.back().format == cur) runs.back().text += text;
        else runs.push_back({text, cur});
    };
    // Adds text that must not be decoded. What is pending goes out first, so that a break lands
    // behind it.
    auto addText = [&](const std::string& t) {
        flush();
        if (!runs.empty() && runs.back().format == cur) runs.back().text += t;
        else runs.push_back({t, cur});
    };
    // Searches from the innermost tag outwards. A match restores the format from before that tag
    // and also drops whatever was opened inside it: if bold closes while italic is still open,
    // both end, and the later italic close finds nothing and changes nothing.
    auto close = [&](const std::string& tag) {
        for (size_t k = stack.size(); k-- > 0;) {
            if (stack[k].first != tag) continue;
            cur = stack[k].second;
            stack.erase(stack.begin() + long(k), stack.end());
            return true;
        }
        return false;
    };

    size_t i = 0;
    while (i < html.size()) {
        char c = html[i];
        if (c != '<') {
            // Raw line breaks count as breaks; "\r\n" is one.
            if (c == '\r') pending += (i + 1 < html.size() && html[i + 1] == '\n') ? "" : "\n";
            else pending += c;
            ++i;
            continue;
        }
        // A "<" that does not open a tag is text.
        bool opens =
            i + 1 < html.size() && (std::isalpha(static_cast<unsigned char>(html[i + 1])) || html[i + 1] == '/');
        size_t end = html.find('>', i);
        // Another "<" before the next ">" makes this one text: in "a <b <i>c" the "<b " is kept as
        // written and only "<i>" is a tag.
        if (opens && end != std::string::npos && html.find('<', i + 1) < end) opens = false;
        if (!opens) {
            pending += c;
            ++i;
            continue;
        }
        // A tag that never ends is kept as text up to the end of the input.
        if (end == std::string::npos) {
            pending += html.substr(i);
            break;
        }
        std::string inner = html.substr(i + 1, end - i - 1);
        i = end + 1;
        bool closing = !inner.empty() && inner[0] == '/';
        if (closing) inner = inner.substr(1);
        // The slash is dropped without closing anything: "<br/>" equals "<br>", and "<b/>" opens
        // bold just as "<b>" does.
        if (!inner.empty() && inner.back() == '/') inner.pop_back();
        size_t sp = 0;
        while (sp < inner.size() && !std::isspace(static_cast<unsigned char>(inner[sp]))) ++sp;
        std::string tag = strings::lowerAscii(inner.substr(0, sp));
        std::string body = inner.substr(sp);
        // The text so far belongs to the old format, so it must go out before cur changes.
        flush();
        // Tested before closing, so a closing form of these tags breaks the line too.
        if (tag == "br" || tag == "sbr") {
            addText("\n");
            continue;
        }
        if (closing) {
            // The break comes at the close of a paragraph and only if one was open. close() has
            // already restored the outer format, so the break carries that one.
            if (close(tag) && tag == "p") addText("\n");
            continue;
        }
        TextFormat next = cur;
        auto attrs = attributes(body);
        if (tag == "b") next.bold = true;
        else if (tag == "i") next.italic = true;
        else if (tag == "u") next.underline = true;
        else if (tag == "p") {
            if (auto it = attrs.find("align"); it != attrs.end()) next.align = strings::lowerAscii(it->second);
        } else if (tag == "font") {
            if (auto it = attrs.find("face"); it != attrs.end() && !it->second.empty()) next.font = it->second;
            if (auto it = attrs.find("color"); it != attrs.end())
                if (auto col = parseColor(it->second)) next.color = *col;
            if (auto it = attrs.find("size"); it != attrs.end()) {
                const std::string& v = it->second;
                double n = toNumber(v);
                if (std::isfinite(n)) {
                    bool rel = !v.empty() && (v[0] == '+' || v[0] == '-');
                    // A signed size counts from the size in force, or from 12 if none is set: at
                    // 14, n = 2 gives 16. A result below 1 is ignored and the size stays.
                    double s = rel ? cur.size.value_or(12) + n : n;
                    if (s >= 1) next.size = s;
                }
            }
        } else if (tag != "textformat" && tag != "span" && tag != "a" && tag != "li") {
            // Nothing is pushed, so the close of such a tag finds no match and is dropped as well.
            continue;  // unknown markup: dropped
        }
        // Tags that change no format are pushed too, so closing a span also ends a bold left open
        // inside it.
        stack.push_back({tag, cur});
        cur = next;
    }
    flush();
    // A paragraph close at the very end adds no empty line.
    if (!runs.empty() && runs.back().text.size() > 0 && runs.back().text.back() == '\n' && html.size() >= 4 &&
        strings::lowerAscii(html.substr(html.size() - 4)) == "</p>") {
        // Only the last break goes: two paragraphs "a" and "b" give "a\nb". If the paragraph's
        // format differs from the outer one, the break is a run of its own and is removed whole.
        runs.back().text.pop_back();
        if (runs.back().text.empty()) runs.pop_back();
    }
    return runs;
}

// Works in one pass over the input, so the ampersands it adds are not escaped again: "a<b" becomes
// "a&lt;b". Other bytes, UTF-8 sequences included, pass unchanged.
std::string HtmlText::escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Gives each run a font element of its own, with bold and italic nested inside. Unset fields are
// written as "_sans", 12 and black.
std::string HtmlText::toHtml(const std::vector<TextRun>& runs) {
    std::string out;
    for (const auto& r : runs) {
        char color[8];
        // The mask limits the number to six digits, so "#", the digits and the final zero fill the
        // 8 bytes exactly.
        std::snprintf(color, sizeof color, "#%06X", r.format.color.value_or(0) & 0xFFFFFF);
        char size[32];
        // Drops trailing zeros: 12 is written as "12" and 12.5 as "12.5".
        std::snprintf(size, sizeof size, "%.15g", r.format.size.value_or(12));
        std::string open = "<FONT FACE=\"" + escape(r.format.font.value_or("_sans")) + "\" SIZE=\"" + size +
                           "\" COLOR=\"" + color + "\">";
        std::string close = "</FONT>";
        if (r.format.bold.value_or(false)) {
            open += "<B>";
            // Each closing tag goes in front of the earlier ones, so the elements close in the
            // reverse of the order they were opened.
            close = "</B>" + close;
        }
        if (r.format.italic.value_or(false)) {
            open += "<I>";
            close = "</I>" + close;
        }
        std::string body;
        size_t s = 0;
        // Runs one step past the text so that the last line is written as well, without a break
        // behind it. "a\nb" gives the pieces "a" and "b" with one break between.
        for (size_t k = 0; k <= r.text.size(); ++k) {
            if (k == r.text.size() || r.text[k] == '\n') {
                body += escape(r.text.substr(s, k - s));
                if (k < r.text.size()) body += "<BR>";
                s = k + 1;
            }
        }
        out += open + body + close;
    }
    return out;
}

}  // namespace rt
