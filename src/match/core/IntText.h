#pragma once
// Integers in the texts that travel between devices (order strings, replay records) are
// written with std::to_chars and read by a bounded decimal reader, so that no text, however
// long or strange, turns into an out-of-range value or a NaN cast to an integer.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace match {

enum class IntRead { Ok, NoDigits, TooBig };

// Reads an optional sign and the leading decimal digits of text; what follows the digits is
// ignored (the usual parseInt reading: "12.5" reads 12). Leading blanks are skipped. A value
// whose magnitude exceeds limit is reported as TooBig, never wrapped.
inline IntRead readLeadingInt(std::string_view text, int64_t limit, int64_t& out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        neg = text[i] == '-';
        ++i;
    }
    int64_t v = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        any = true;
        v = v * 10 + (text[i] - '0');
        if (v > limit) return IntRead::TooBig;
    }
    if (!any) return IntRead::NoDigits;
    out = neg ? -v : v;
    return IntRead::Ok;
}

// Reads a whole text as a decimal integer (optional "-", digits, nothing else).
inline bool readExactInt(std::string_view text, int64_t limit, int64_t& out) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > limit) return false;
    }
    out = text[0] == '-' ? -v : v;
    return true;
}

inline std::string intToText(int64_t v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

}  // namespace match
