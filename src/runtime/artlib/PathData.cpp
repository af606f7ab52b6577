/*
 * Turns SVG-style path text into a flat list of move, line, quad, cubic and close commands in
 * absolute coordinates. parsePathData runs the loop: a small cursor class hands it letters,
 * numbers and flags, and it tracks the current point, the sub-path start and the last control
 * point to resolve relative and shorthand forms. Elliptic arcs never reach the output as arcs,
 * since a helper rewrites them as cubics or a line. Malformed text ends the parse with
 * std::invalid_argument carrying an offset; empty or blank text gives an empty list.
 */
#include "runtime/artlib/PathData.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace rt::art {
namespace {

constexpr size_t MAX_COMMANDS = 100000;

// Forward-only cursor over text it doesn't own, so the viewed characters must outlive it.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    // Any run of blanks and commas counts as one gap, so "1,,2" reads like "1 2". The cast matters
    // because std::isspace is undefined for negative char values.
    void skipSeparators() {
        while (i_ < s_.size() && (std::isspace(static_cast<unsigned char>(s_[i_])) || s_[i_] == ',')) ++i_;
    }
    bool atEnd() {
        skipSeparators();
        return i_ >= s_.size();
    }
    // Decides whether a command letter's arguments repeat without the letter being written again.
    bool nextIsNumber() {
        skipSeparators();
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }
    // Indexes without a bounds check, so the caller must have seen atEnd() return false first.
    char command() {
        skipSeparators();
        char c = s_[i_];
        if (!std::isalpha(static_cast<unsigned char>(c))) fail("expected a command letter");
        ++i_;
        return c;
    }
    // Takes the longest numeric prefix, so numbers may touch: "10-5" gives 10 then -5, and "1.5.5"
    // gives 1.5 then .5, because a second dot ends the token.
    double number() {
        skipSeparators();
        if (i_ >= s_.size()) fail("missing number");
        size_t start = i_;
        if (s_[i_] == '+' || s_[i_] == '-') ++i_;
        bool digits = false, dot = false;
        while (i_ < s_.size()) {
            char c = s_[i_];
            if (std::isdigit(static_cast<unsigned char>(c))) digits = true;
            else if (c == '.' && !dot) dot = true;
            else break;
            ++i_;
        }
        if (!digits) fail("bad number");
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            size_t save = i_++;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            bool expDigits = false;
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
                ++i_;
                expDigits = true;
            }
            // An "e" with no digits after it isn't an exponent; stepping back leaves it to be read
            // as the next token.
            if (!expDigits) i_ = save;
        }
        std::string_view t = s_.substr(start, i_ - start);
        // std::from_chars rejects a leading plus sign, though it accepts a minus.
        if (t[0] == '+') t.remove_prefix(1);
        double v = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The magnitude limit applies to the number as written, before any relative offset is
        // added.
        if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v) || std::fabs(v) > 1e6)
            fail("bad number");
        return v;
    }
    // Consumes exactly one character, because flags may be packed against what follows: "0150"
    // reads as flags 0 and 1, then the number 50.
    int flag() {
        skipSeparators();
        if (i_ < s_.size() && (s_[i_] == '0' || s_[i_] == '1')) return s_[i_++] - '0';
        fail("bad arc flag");
    }
    // The offset is where the cursor stopped, which for a bad number is usually past its start.
    // Being noreturn lets flag() end without a return value.
    [[noreturn]] void fail(const char* why) {
        throw std::invalid_argument(std::string(why) + " at offset " + std::to_string(i_));
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

// An elliptic arc from (x0, y0) to (x, y) as cubic curves (SVG implementation notes F.6).
void arcToCubics(std::vector<PathCommand>& out, double x0, double y0, double rx, double ry, double angleDeg, int large,
                 int sweep, double x, double y) {
    // An arc that ends where it starts draws nothing. Leaving here also avoids dividing by a zero
    // `den` below.
    if (x0 == x && y0 == y) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        out.push_back({PathCommand::Op::Line, {x, y, 0, 0, 0, 0}});
        return;
    }
    double phi = angleDeg * M_PI / 180.0, c = std::cos(phi), s = std::sin(phi);
    double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
    double x1p = c * dx + s * dy, y1p = -s * dx + c * dy;
    double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Radii too small to span the endpoints grow by the same factor until they just do: radius 5
    // across a distance of 20 gives lambda 4, so both radii become 10.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // After that scaling, rounding can push `num` slightly below zero, hence the clamp. The sign
    // picks one of the two possible centres. From (10, 0) to (0, 10) with radii 10, large 0 and
    // sweep 1, coef is 1 and the centre lands on (0, 0).
    double coef = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
    double cxp = coef * rx * y1p / ry, cyp = -coef * ry * x1p / rx;
    double cx = c * cxp - s * cyp + (x0 + x) / 2, cy = s * cxp + c * cyp + (y0 + y) / 2;
    // Signed angle from vector u to vector v, between -pi and pi.
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    double t1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double dt = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // Forces the turn to follow the sweep flag: a dt of pi/2 with sweep 0 becomes -3pi/2, the long
    // way round.
    if (!sweep && dt > 0) dt -= 2 * M_PI;
    if (sweep && dt < 0) dt += 2 * M_PI;
    // One cubic covers at most a quarter turn, which keeps the approximation close. For the
    // quarter circle above, k is about 0.5523 and the first control point is (10, 5.523).
    int segments = static_cast<int>(std::ceil(std::fabs(dt) / (M_PI / 2)));
    double step = dt / segments, k = 4.0 / 3.0 * std::tan(step / 4);
    auto point = [&](double t, double& px, double& py) {
        double ex = rx * std::cos(t), ey = ry * std::sin(t);
        px = c * ex - s * ey + cx;
        py = s * ex + c * ey + cy;
    };
    auto deriv = [&](double t, double& px, double& py) {
        double ex = -rx * std::sin(t), ey = ry * std::cos(t);
        px = c * ex - s * ey;
        py = s * ex + c * ey;
    };
    for (int i = 0; i < segments; ++i) {
        double ta = t1 + i * step, tb = ta + step, ax, ay, bx, by, dax, day, dbx, dby;
        point(ta, ax, ay);
        point(tb, bx, by);
        deriv(ta, dax, day);
        deriv(tb, dbx, dby);
        // Ends on the exact requested point, so rounding in the trigonometry can't leave a gap
        // before the next command.
        if (i == segments - 1) {
            bx = x;
            by = y;
        }
        out.push_back({PathCommand::Op::Cubic, {ax + k * dax, ay + k * day, bx - k * dbx, by - k * dby, bx, by}});
    }
}

}  // namespace

std::vector<PathCommand> parsePathData(std::string_view data) {
    using Op = PathCommand::Op;
    Reader r(data);
    std::vector<PathCommand> out;
    double cx = 0, cy = 0, sx = 0, sy = 0;  // current point, start of the sub-path
    double lcx = 0, lcy = 0;                // last control point, for S and T
    // Upper-case letter of the previous command; it tells S and T whether lcx and lcy belong to a
    // curve of their own kind.
    char last = 0;
    bool started = false;
    while (!r.atEnd()) {
        char cmd = r.command();
        char up = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
        bool rel = cmd != up;
        if (!started && up != 'M') r.fail("path data must start with a move");
        started = true;
        bool first = true;
        do {
            if (out.size() > MAX_COMMANDS) r.fail("too many path commands");
            // Captured once per argument group, so control points and end point are all relative
            // to where the segment starts, even though cx and cy change below.
            double ox = rel ? cx : 0, oy = rel ? cy : 0;
            switch (up) {
                case 'M': {
                    double x = r.number() + ox, y = r.number() + oy;
                    // Further pairs after a move are lines: "m5 5 10 0" gives a move to (5, 5) and
                    // a line to (15, 5). The sub-path start stays at the first pair.
                    out.push_back({first ? Op::Move : Op::Line, {x, y, 0, 0, 0, 0}});
                    if (first) {
                        sx = x;
                        sy = y;
                    }
                    cx = x;
                    cy = y;
                    break;
                }
                case 'L': {
                    double x = r.number() + ox, y = r.number() + oy;
                    out.push_back({Op::Line, {x, y, 0, 0, 0, 0}});
                    cx = x;
                    cy = y;
                    break;
                }
                case 'H':
                    cx = r.number() + ox;
                    out.push_back({Op::Line, {cx, cy, 0, 0, 0, 0}});
                    break;
                case 'V':
                    cy = r.number() + oy;
                    out.push_back({Op::Line, {cx, cy, 0, 0, 0, 0}});
                    break;
                case 'C': {
                    // Each declarator is completed before the next begins, which keeps the reads
                    // in text order.
                    double a = r.number() + ox, b = r.number() + oy, c = r.number() + ox, d = r.number() + oy;
                    double x = r.number() + ox, y = r.number() + oy;
                    out.push_back({Op::Cubic, {a, b, c, d, x, y}});
                    lcx = c;
                    lcy = d;
                    cx = x;
                    cy = y;
                    break;
                }
                case 'S': {
                    double a = cx, b = cy;
                    // Mirrors the previous control point through the current point: control (8,
                    // 10) and current (10, 10) give (12, 10). After any other command the first
                    // control point is the current point itself.
                    if (last == 'C' || last == 'S') {
                        a = 2 * cx - lcx;
                        b = 2 * cy - lcy;
                    }
                    double c = r.number() + ox, d = r.number() + oy, x = r.number() + ox, y = r.number() + oy;
                    out.push_back({Op::Cubic, {a, b, c, d, x, y}});
                    lcx = c;
                    lcy = d;
                    cx = x;
                    cy = y;
                    break;
                }
                case 'Q': {
                    double a = r.number() + ox, b = r.number() + oy, x = r.number() + ox, y = r.number() + oy;
                    out.push_back({Op::Quad, {a, b, x, y, 0, 0}});
                    lcx = a;
                    lcy = b;
                    cx = x;
                    cy = y;
                    break;
                }
                case 'T': {
                    double a = cx, b = cy;
                    if (last == 'Q' || last == 'T') {
                        a = 2 * cx - lcx;
                        b = 2 * cy - lcy;
                    }
                    double x = r.number() + ox, y = r.number() + oy;
                    out.push_back({Op::Quad, {a, b, x, y, 0, 0}});
                    // Stores the derived control point, so a chain of T commands keeps reflecting
                    // from it.
                    lcx = a;
                    lcy = b;
                    cx = x;
                    cy = y;
                    break;
                }
                case 'A': {
                    double rx = r.number(), ry = r.number(), rot = r.number();
                    int large = r.flag(), sweep = r.flag();
                    double x = r.number() + ox, y = r.number() + oy;
                    arcToCubics(out, cx, cy, rx, ry, rot, large, sweep, x, y);
                    cx = x;
                    cy = y;
                    break;
                }
                case 'Z':
                    out.push_back({Op::Close, {0, 0, 0, 0, 0, 0}});
                    // Drawing may continue after a close without a new move, starting from the
                    // sub-path's first point.
                    cx = sx;
                    cy = sy;
                    break;
                default:
                    r.fail("unknown path command");
            }
            last = up;
            // Close takes no arguments, so it must not repeat; a number after it fails in
            // command().
            first = false;
        } while (up != 'Z' && r.nextIsNumber());
    }
    return out;
}

}  // namespace rt::art
