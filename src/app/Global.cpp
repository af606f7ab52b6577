/*
 * Holds the logic behind the shared registry: tracing and error reports, coordinate and tint
 * helpers, placeholder filling and the masking of credentials. Errors pass through onError to the
 * trace, the analytics wrapper and the extra listener, in that order. The upper layers are reached
 * through function hooks and pointers that may be unset, so each use tests them first and falls
 * back to null, an empty text or a default.
 */
#include "app/Global.h"

#include <algorithm>
#include <regex>

#include "app/GAStats.h"
#include "app/Lang.h"
#include "display/Toolz.h"
#include "runtime/geom/ColorTransform.h"
#include "runtime/platform/Trace.h"
#include "runtime/text/HtmlText.h"
#include "runtime/value/Numbers.h"

namespace {

constexpr size_t TRACE_MAX_CHARS = 3000;

// The first n characters of a UTF-8 text (never half a character).
std::string firstChars(std::string_view text, size_t n) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so other bytes start a character. The
        // cut falls where character n + 1 starts: "éa" with n = 1 keeps the two bytes of "é".
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == n) return std::string(text.substr(0, i));
            ++chars;
        }
    }
    return std::string(text);
}

}  // namespace

std::string Global::traceLine(std::string_view text) {
    if (text.find("header") != std::string_view::npos) return "'Header'>trace muted";
    return firstChars(text, TRACE_MAX_CHARS);
}

void Global::myTrace(std::string_view text) {
    std::string line = traceLine(text);
    if (vTraceOutput) rt::trace(torvik::Toolz::getDate(false) + " " + line);
}

void Global::addLogTrace(std::string_view text) {
    std::string line = torvik::Toolz::getDate(false) + " " + std::string(text);
    // The trace may be muted or cut, while vLogTrace keeps the whole line.
    myTrace("LogTrace:" + line);
    if (vLogInfo) vLogTrace += line + "\n";
}

std::string Global::onError(std::string_view text, bool fatal) {
    std::string t(text);
    if (fatal) t = " [FATAL] " + t;
    // The user prefix goes outside the fatal one. It appears whenever a session exists, with an
    // empty identifier if the hook is not bound.
    if (vServer) t = "[id:" + (vServerUserId ? vServerUserId() : std::string()) + "] " + t;
    myTrace("Global.onError " + t);
    if (vStats) vStats->Stats_Error(t);
    if (vStatsError) vStatsError(t);
    return t;
}

rt::Point Global::getCoord(double x, double y, bool zoomed) {
    Size delta = vScreenDelta.value_or(Size{0, 0});
    // With a resolution of 2, no margin and a width of 640, x = 960 gives 480 - 320 = 160, and
    // about 139 after the zoom of 1.15. The order matters: the tall-screen shift is taken off
    // before the zoom, so it is scaled too.
    double X = (x - delta.x) / vResolution - vSize.x * 0.5;
    if (v169e) X = X - (vMatchDelta169 != nullptr ? *vMatchDelta169 : -25.0);
    double Y = (y - delta.y) / vResolution - vSize.y * 0.5;
    if (zoomed) {
        double zoom = vMatchZoomCoef != nullptr ? *vMatchZoomCoef : 1.15;
        X = X / zoom;
        Y = Y / zoom;
    }
    return rt::Point(X, Y);
}

void Global::adjustPos(rt::DisplayObject& object, double fx, double fy) {
    Size delta = vScreenDelta.value_or(Size{0, 0});
    object.setX(object.x() + delta.x * fx / vResolution);
    object.setY(object.y() + delta.y * fy / vResolution);
}

rt::Point Global::ConvertPoint(double x, double y, const rt::DisplayObject* from, const rt::DisplayObject* to) {
    if (from == nullptr || to == nullptr) {
        onError("Global.ConvertPoint without both objects");
        return rt::Point(x, y);
    }
    // Goes through global coordinates, the one space both objects share.
    return to->globalToLocal(from->localToGlobal(rt::Point(x, y)));
}

void Global::setTint(rt::DisplayObject& object, uint32_t colour, double amount) {
    if (amount == 0) {
        object.setColorTransform(rt::ColorTransform());
        return;
    }
    // Each channel becomes old * (1 - amount) + colour * amount. Red 0xFF0000 at 0.5 halves all
    // three channels and adds 128 to red; alpha is untouched.
    double m = 1 - amount;
    double r = (colour >> 16) & 0xFF;
    double g = (colour >> 8) & 0xFF;
    double b = colour & 0xFF;
    object.setColorTransform(rt::ColorTransform(m, m, m, 1, rt::roundHalfUp(r * amount), rt::roundHalfUp(g * amount),
                                                rt::roundHalfUp(b * amount), 0));
}

SessionLink* Global::serverLink() {
    // Calling an unbound std::function throws, so the hook is tested as well as the session.
    if (!vServer || !vServerLink) return nullptr;
    return vServerLink(*vServer);
}

MatchLink* Global::gameLink() {
    if (vGame == nullptr || !vGameLink) return nullptr;
    return vGameLink(*vGame);
}

std::string Global::getText(const std::string& key, bool sans) { return vLang ? vLang->getText(key, sans) : ""; }

std::string Global::escapeHtml(std::string_view text) { return rt::HtmlText::escape(std::string(text)); }

std::string Global::fillText(std::string_view text, const std::vector<std::pair<std::string, std::string>>& values,
                             bool escape) {
    std::vector<bool> used(values.size(), false);
    std::string out;
    out.reserve(text.size());
    static const std::string MICRO = "\xC2\xB5";
    for (size_t i = 0; i < text.size(); ++i) {
        // "#1" to "#4" are numbered placeholders, any other "#" the single one; "µ" is the
        // second value some texts place next to "#".
        std::string name;
        // A "#" before 1 to 4 matches only its numbered name, never a plain "#" value. With no
        // match the "#" is copied alone and the digit follows on the next pass.
        if (text[i] == '#') {
            name = "#";
            if (i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '4') name += text[i + 1];
        } else if (text.compare(i, MICRO.size(), MICRO) == 0) {
            name = MICRO;
        }
        size_t k = 0;
        while (!name.empty() && k < values.size() && (used[k] || values[k].first != name)) ++k;
        if (name.empty() || k == values.size()) {
            out += text[i];
            continue;
        }
        // Each value serves once, so two values under the same name fill its first two occurrences
        // in order, and later ones stay as written.
        used[k] = true;
        out += escape ? escapeHtml(values[k].second) : values[k].second;
        // The loop itself steps over one byte, so only the rest of the name is skipped here.
        i += name.size() - 1;
    }
    return out;
}

void Global::addSecret(const std::string& secret) {
    // An empty secret would match at every position and keep the replacement loop in
    // withoutSecrets from ending.
    if (secret.empty() || std::find(vSecrets.begin(), vSecrets.end(), secret) != vSecrets.end()) return;
    vSecrets.push_back(secret);
}

std::string Global::withoutSecrets(std::string text) {
    static const std::string MASK = "***";
    for (const auto& secret : vSecrets) {
        // The search resumes behind the mask, so a secret made of asterisks cannot match its own
        // replacement again.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + MASK.size()))
            text.replace(at, secret.size(), MASK);
    }
    // Credentials logged as "name: value" or "name=value" are masked even when not registered.
    static const std::regex named(
        R"re(((?:token|secret|password|device_?id|login_id|authToken)["']?\s*[:=]\s*["']?)([^"'\s,;&}]+))re",
        std::regex::icase);
    // The first group keeps the name, separator and opening quote: "token=abc&x=1" becomes
    // "token=***&x=1". A value masked above simply becomes the mask again.
    return std::regex_replace(text, named, "$1" + MASK);
}
