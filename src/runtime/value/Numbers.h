#pragma once
// The game's number rules, in one place. Header-only so that the lockstep core can use
// them without linking the rest of the runtime.
//
// - A number that has no value yet is NaN (`rt::NaN`), not 0, so that unset and zero differ.
// - roundHalfUp(v) = floor(v + 0.5): halves go up, also for negatives (-2.5 -> -2).
// - toInt(v) truncates toward zero and wraps into 32 bits like the platform's int():
//   NaN and infinities give 0; it never casts a value the target type cannot hold.
// - toNumber(text): blanks around the text are ignored, the empty text is 0, "0x" hex,
//   "Infinity" and decimal/exponent forms are read; anything else is NaN.
// - numberToText(v): the shortest text that reads back as v; integers have no decimal
//   point, NaN is "NaN", infinities "Infinity"/"-Infinity", exponents from 1e21 and
//   below 1e-6 ("1e+21", "1.5e-7").
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace rt {

inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

[[nodiscard]] inline double roundHalfUp(double v) { return std::floor(v + 0.5); }

[[nodiscard]] inline int32_t toInt(double v) {
    if (!std::isfinite(v)) return 0;
    double t = std::trunc(v);
    if (t >= -2147483648.0 && t <= 2147483647.0) return static_cast<int32_t>(t);
    // Wrap modulo 2^32; fmod is exact for doubles, so no value is lost on the way.
    double m = std::fmod(t, 4294967296.0);
    if (m < 0) m += 4294967296.0;
    uint32_t u = static_cast<uint32_t>(m);
    return static_cast<int32_t>(u);
}

[[nodiscard]] inline uint32_t toUint(double v) { return static_cast<uint32_t>(toInt(v)); }

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

[[nodiscard]] inline std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

[[nodiscard]] inline double toNumber(std::string_view text) {
    std::string_view s = trimBlanks(text);
    if (s.empty()) return 0.0;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        double r = 0;
        for (char c : s.substr(2)) {
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return NaN;
            r = r * 16 + d;
        }
        return r;
    }
    bool neg = false;
    std::string_view body = s;
    if (body[0] == '+' || body[0] == '-') {
        neg = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body == "Infinity")
        return neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (body.empty() || body[0] == '+' || body[0] == '-') return NaN;
    // from_chars rejects a leading '+', and "inf"/"nan" spellings are not numbers here.
    for (char c : body) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return NaN;
    }
    double r = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), r);
    if (end != body.data() + body.size()) return NaN;
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero.
        bool big = false;
        for (char c : body) {
            if (c == 'e' || c == 'E') break;
            if (c >= '1' && c <= '9') big = true;
        }
        auto e = body.find_first_of("eE");
        bool negExp = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        r = (big && !negExp) ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc()) {
        return NaN;
    }
    return neg ? -r : r;
}

[[nodiscard]] inline std::string numberToText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";
    // Shortest round-trip digits in scientific form, then laid out the platform's way.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool neg = sci[0] == '-';
    if (neg) sci.erase(0, 1);
    auto epos = sci.find('e');
    std::string digits = sci.substr(0, epos);
    int exp10 = std::stoi(sci.substr(epos + 1));
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    int k = static_cast<int>(digits.size());
    int n = exp10 + 1;  // position of the decimal point relative to the digits
    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(n - k, '0');
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, n) + "." + digits.substr(n);
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(-n, '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        out += (n - 1 >= 0) ? "e+" : "e-";
        out += std::to_string(std::abs(n - 1));
    }
    return neg ? "-" + out : out;
}

}  // namespace rt
