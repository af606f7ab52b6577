/*
 * Small helpers that mostly work on their arguments alone. Three pieces of static state outlast a
 * call: the generator's vSeed, the stopwatch start vChrono and the output hook vTrace.
 * chronoStart() has to run before chronoTrace() if the time is to count from a chosen moment, and
 * the object dump sends its lines through the hook.
 */
#include "display/Toolz.h"

#include <cmath>
#include <numbers>
#include <regex>

#include "runtime/display/Stage.h"
#include "runtime/host/Host.h"
#include "runtime/loop/LocalDate.h"
#include "runtime/value/Numbers.h"

namespace torvik {

namespace {

std::string twoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

void send(const std::string& line) {
    if (Toolz::vTrace) Toolz::vTrace(line);
}

}  // namespace

double Toolz::random() {
    if (vSeed == -1) vSeed = rt::roundHalfUp(rt::randomUnit() * 1000000);
    // A linear congruential step: seed 1 gives 9301 + 49297 = 58598, returned as about 0.251. The
    // same seed repeats the same series. A negative seed leaves a negative remainder, which fabs
    // turns positive. A seed of -1 means "not seeded yet".
    vSeed = std::fmod(vSeed * 9301 + 49297, 233280);
    return std::fabs(vSeed / 233280);
}

// Brings an angle into (-180, 180]: 190 becomes -170 and -180 becomes 180. Infinity and NaN come
// back unchanged, because no number of subtractions would bring infinity into range.
double Toolz::limitAngle(double angle) {
    if (!std::isfinite(angle)) return angle;
    // Far-off angles are first brought near by the exact remainder, so that the loops end
    // (subtracting 360 from 1e300 changes nothing).
    if (std::fabs(angle) > 1e6) angle = std::fmod(angle, 360);
    while (angle <= -180) angle += 360;
    while (angle > 180) angle -= 360;
    return angle;
}

// The signed turn from a to b the short way: from 170 to -170 it is 20.
double Toolz::diffAngle(double a, double b) { return limitAngle(b - a); }

double Toolz::diffAngleRadian(double a, double b) {
    double d = b - a;
    if (!std::isfinite(d)) return d;
    if (std::fabs(d) > 1e6) d = std::fmod(d, 2 * std::numbers::pi);
    while (d <= -std::numbers::pi) d += 2 * std::numbers::pi;
    while (d > std::numbers::pi) d -= 2 * std::numbers::pi;
    return d;
}

void Toolz::smoothRotation(rt::DisplayObject& object, double target, double divisor) {
    if (divisor == 0) return;
    double r = object.rotation();
    // One shift by 360 picks the shorter way: at 170 with target -170 the target becomes 190, and
    // divisor 5 moves the object to 174. A single shift is enough while the two are at most 540
    // degrees apart.
    if (target > r + 180) target -= 360;
    if (target < r - 180) target += 360;
    object.setRotation(r + (target - r) / divisor);
}

void Toolz::roundPositions(rt::DisplayObjectContainer& container) {
    if (dynamic_cast<rt::Stage*>(&container) == nullptr) {
        container.setX(rt::roundHalfUp(container.x()));
        container.setY(rt::roundHalfUp(container.y()));
    }
    for (int i = 0; i < container.numChildren(); ++i) {
        rt::DisplayObjectPtr child = container.getChildAt(i);
        if (auto* inner = dynamic_cast<rt::DisplayObjectContainer*>(child.get())) {
            roundPositions(*inner);
        } else {
            child->setX(rt::roundHalfUp(child->x()));
            child->setY(rt::roundHalfUp(child->y()));
        }
    }
}

void Toolz::textReduce(rt::TextField& field) {
    // A text that fits at no size (a field of zero width) would never end the loop: it stops
    // at the smallest size.
    while (field.maxScrollH() > 0 || field.maxScrollV() > 1) {
        rt::TextFormat f = field.getTextFormat();
        // The format may carry no size; the field's default then stands in, and without either the
        // text is left as it is.
        if (!f.size) f.size = field.defaultTextFormat().size;
        if (!f.size) return;
        int size = rt::toInt(*f.size) - 1;
        if (size < TEXT_MIN_SIZE) return;
        f.size = size;
        field.setTextFormat(f);
        field.setY(field.y() + 0.5);
    }
}

// Bytes below 33 are the space and the control characters. The unsigned cast keeps bytes from 128
// up from comparing as negative.
std::string Toolz::trim(std::string_view text) {
    size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) < 33) ++start;
    if (start == text.size()) return "";
    size_t end = text.size();
    while (end > start && static_cast<unsigned char>(text[end - 1]) < 33) --end;
    return std::string(text.substr(start, end - start));
}

std::optional<Toolz::Pt> Toolz::lineIntersectLine(Pt A, Pt B, Pt E, Pt F, bool asSegments) {
    double a = A.x, b = A.y, c = B.x, d = B.y, e = E.x, f = E.y, g = F.x, h = F.y;
    double D = (d - b) * (e - g) - (a - c) * (h - f);
    // Each line is written as (d-b)x + (a-c)y + C1 = 0, the second likewise with C2. D is 0 for
    // parallel or coinciding lines and for two equal points.
    if (D == 0) return std::nullopt;
    double C1 = b * c - d * a;
    double C2 = f * g - h * e;
    Pt p{((a - c) * C2 - C1 * (e - g)) / D, (C1 * (h - f) - (d - b) * C2) / D};
    // p lies on both lines, so it is within a segment when it is no farther from either end than
    // the ends are from each other. End points count as hits.
    if (asSegments) {
        auto sq = [](double v) { return std::pow(v, 2); };
        auto dist2 = [&](Pt u, Pt v) { return sq(u.x - v.x) + sq(u.y - v.y); };
        double ab = dist2(A, B);
        double ef = dist2(E, F);
        if (dist2(p, B) > ab || dist2(p, A) > ab || dist2(p, F) > ef || dist2(p, E) > ef) return std::nullopt;
    }
    return p;
}

bool Toolz::isValidEmail(const std::string& text) {
    static const std::regex pattern("([a-z0-9._-]+?)@([a-z0-9.-]+)\\.([a-z]{2,4})", std::regex::icase);
    // This is a search, not a full match: other text around the matching part is accepted.
    return std::regex_search(text, pattern);
}

void Toolz::chronoStart() { vChrono = rt::getTimer(); }

std::string Toolz::chronoTrace(const std::string& label) {
    return "[Chrono] " + label + " : " + rt::numberToText(static_cast<double>(rt::getTimer() - vChrono) / 1000);
}

std::string Toolz::getDate(bool withDate) {
    rt::LocalDate d = rt::LocalDate::now();
    std::string s;
    if (withDate) s = std::to_string(d.fullYear) + "/" + twoDigits(d.month + 1) + "/" + twoDigits(d.date) + " ";
    return s + twoDigits(d.hours) + ":" + twoDigits(d.minutes) + ":" + twoDigits(d.seconds);
}

void Toolz::traceObject(const rt::Value& object) {
    send("--- Object ---");
    traceObjectInside(object, 2);
    send("---- End ----");
}

void Toolz::traceObjectInside(const rt::Value& object, int depth) {
    std::vector<const void*> path;
    traceObjectInside(object, depth, path);
}

void Toolz::traceObjectInside(const rt::Value& object, int depth, std::vector<const void*>& path) {
    if (!object.isObject()) return;
    const void* self = object.object().get();
    // An object that contains itself is dumped once: the walk stops where it would loop.
    for (const void* p : path)
        if (p == self) return;
    // path holds only the ancestors, so an object reached through two siblings is dumped twice
    // while a cycle is cut.
    path.push_back(self);
    std::string indent(static_cast<size_t>(depth > 0 ? depth : 0), ' ');
    for (const auto& [name, value] : object.object()->fields) {
        if (value.isObject()) {
            send(indent + name + " >");
            traceObjectInside(value, depth + 1, path);
        } else {
            send(indent + name + ":" + value.toString());
        }
    }
    path.pop_back();
}

// Draws from the host, so setSeed() has no effect on it.
double Toolz::randomInt(double a, double b) const { return rt::randomUnit() * (b - a) + a; }

}  // namespace torvik
