/*
 * Reads typed values from a shared JSON object and converts dates between RFC 3339 text and
 * milliseconds since 1970 in UTC. The read methods go through member, which treats a missing
 * object, an absent member and a null one alike; textOf, numberOf and truthOf then convert values
 * of other kinds. Raw nodes are handed out through alias and share ownership of the whole
 * document. Both date directions work on day counts, using the two calendar helpers.
 */
#include "backend/BackendData.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "runtime/value/Numbers.h"
#include "util/Strings.h"

namespace backend {

namespace {

const char* const DATE_ERROR = "Invalid Format: cannot parse RFC3339 String.";

// Days since 1970-01-01 of a proleptic Gregorian date (month 1 to 12).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Counts years from March, so that a leap day falls at the year's end. For 1970-01-01: y =
    // 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, hence
// day 1, month 1 and, with the year moved on for January, 1970.
void civilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    // Division truncates towards zero, so negative values are shifted first to get the floor.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// A whole piece read as a decimal number and truncated; anything else, or no piece, is 0.
int32_t intPiece(const std::vector<std::string>& pieces, size_t i) {
    if (i >= pieces.size()) return 0;
    double v = rt::toNumber(pieces[i]);
    return std::isnan(v) ? 0 : rt::toInt(v);
}

// The longest leading decimal number (digits with an optional fraction) after blanks.
double leadingDecimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && rt::isBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    size_t intEnd = i;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
    // Catches a text with no digits at all, "" or "."; ".5" passes because i then stands two past
    // the start. A sign is not accepted either.
    if (intEnd == start && i <= start + 1) return rt::NaN;
    std::string digits = text.substr(start, i - start);
    if (digits == ".") return rt::NaN;
    return rt::toNumber(digits);
}

// The minutes of a zone offset written without a colon: "HHMM" or "HH".
double compactOffsetMinutes(const std::string& text) {
    std::string t(rt::trimBlanks(text));
    // Only digits may reach std::stoi, which would throw on other text. "0530" gives 330 and "05"
    // gives 300; other lengths give NaN, which the caller turns into its format error.
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return rt::NaN;
    if (t.size() == 4) return std::stoi(t.substr(0, 2)) * 60.0 + std::stoi(t.substr(2));
    if (t.size() == 2) return std::stoi(t) * 60.0;
    return rt::NaN;
}

}  // namespace

BackendData::BackendData(JsonPtr d) : data(std::move(d)) {}

// Shares ownership with data but points at the node, so the document lives as long as the result.
// The node must lie inside data, and a write through the result changes the document.
JsonPtr BackendData::alias(const Json& node) const { return JsonPtr(data, const_cast<Json*>(&node)); }

const Json* BackendData::member(const char* key) const { return data ? memberOf(*data, key) : nullptr; }

const Json* BackendData::memberOf(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Unlike readRaw, this tells a null member from an absent one: the first gives a pointer to a JSON
// null, the second a null pointer.
JsonPtr BackendData::getAttribute(const std::string& name) const {
    if (!data || !data->is_object()) return nullptr;
    auto it = data->find(name);
    if (it == data->end()) return nullptr;
    return alias(*it);
}

BackendData& BackendData::setAttribute(const std::string& name, Json value) {
    // Only a missing document is tested here; indexing makes an object of a JSON null and throws
    // for other kinds that are not objects.
    if (!data) throw std::logic_error("BackendData.setAttribute: no JSON object");
    (*data)[name] = std::move(value);
    return *this;
}

// Only JSON null has no text. Lists and objects come out as their compact JSON.
std::optional<std::string> BackendData::textOf(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number()) return rt::numberToText(v.get<double>());
    return v.dump();
}

double BackendData::numberOf(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) return rt::toNumber(v.get<std::string>());
    return rt::NaN;
}

// A text is true unless empty, so "0" and "false" are true, and so are empty lists and objects.
bool BackendData::truthOf(const Json& v) {
    if (v.is_null()) return false;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) {
        double d = v.get<double>();
        return d != 0 && !std::isnan(d);
    }
    if (v.is_string()) return !v.get_ref<const std::string&>().empty();
    return true;
}

std::optional<std::string> BackendData::readText(const char* key) const {
    const Json* m = member(key);
    return m ? textOf(*m) : std::nullopt;
}

double BackendData::readNumber(const char* key) const {
    const Json* m = member(key);
    return m ? numberOf(*m) : rt::NaN;
}

bool BackendData::readFlag(const char* key) const {
    const Json* m = member(key);
    return m && truthOf(*m);
}

JsonPtr BackendData::readRaw(const char* key) const {
    const Json* m = member(key);
    return m ? alias(*m) : nullptr;
}

// Only an absent or null member gives no value. A malformed date throws from RFC3339toDate, and
// unreadable seconds give NaN.
std::optional<double> BackendData::readDate(const char* key) const {
    const Json* m = member(key);
    if (!m) return std::nullopt;
    return RFC3339toDate(textOf(*m).value_or(""));
}

// An absent list is null, which the list readers turn into an empty result; a member of another
// kind throws.
const Json* BackendData::readArray(const char* key) const {
    const Json* m = member(key);
    if (!m) return nullptr;
    if (!m->is_array()) throw BackendTypeError(std::string("TypeError: the member ") + key + " is not a list");
    return m;
}

std::vector<std::optional<std::string>> BackendData::readTextList(const char* key) const {
    std::vector<std::optional<std::string>> out;
    if (const Json* a = readArray(key)) {
        // Null elements are kept as empty optionals, so positions match the JSON list.
        for (const auto& e : *a) out.push_back(textOf(e));
    }
    return out;
}

std::vector<JsonPtr> BackendData::readRawList(const char* key) const {
    std::vector<JsonPtr> out;
    if (const Json* a = readArray(key)) {
        for (const auto& e : *a) out.push_back(alias(e));
    }
    return out;
}

std::string BackendData::dateToRFC3339(double ms) {
    if (!std::isfinite(ms)) throw std::invalid_argument("dateToRFC3339: not a date");
    // Floor, not truncation, keeps times before 1970 right: -1 ms gives second -1, day -1 and
    // second 86399 of that day, so 1969-12-31T23:59:59Z. Milliseconds are dropped.
    double totalSeconds = std::floor(ms / 1000.0);
    double days = std::floor(totalSeconds / 86400.0);
    // Years 0000 to 9999 lie well inside ±4,000,000 days; anything further is refused
    // before the casts below, which could not hold it.
    if (std::fabs(days) > 4.0e6) throw std::invalid_argument("dateToRFC3339: year out of range");
    int64_t secondsOfDay = static_cast<int64_t>(totalSeconds - days * 86400.0);
    int64_t year;
    int month, day;
    civilFromDays(static_cast<int64_t>(days), year, month, day);
    // RFC 3339 has four-digit years only.
    if (year < 0 || year > 9999) throw std::invalid_argument("dateToRFC3339: year out of range");
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", static_cast<int>(year), month, day,
                  static_cast<int>(secondsOfDay / 3600), static_cast<int>(secondsOfDay / 60 % 60),
                  static_cast<int>(secondsOfDay % 60));
    return buf;
}

double BackendData::RFC3339toDate(const std::string& text) {
    auto halves = strings::split(text, 'T');
    if (halves.size() < 2) throw std::invalid_argument(DATE_ERROR);
    auto dateParts = strings::split(halves[0], '-');
    int32_t year = intPiece(dateParts, 0);
    // The month is kept zero-based for the carry arithmetic at the end; a missing one counts as
    // January.
    int32_t month = dateParts.size() > 1 ? rt::toInt(rt::toNumber(dateParts[1]) - 1) : 0;
    int32_t day = intPiece(dateParts, 2);
    // A zone offset with a colon is split here too: "03:04:05+05:30" gives "03", "04", "05+05" and
    // "30", so a fourth piece marks that form.
    auto timeParts = strings::split(halves[1], ':');
    if (timeParts.size() < 3) throw std::invalid_argument(DATE_ERROR);
    int32_t hour = intPiece(timeParts, 0);
    int32_t minute = intPiece(timeParts, 1);
    const std::string& secondsText = timeParts[2];

    double seconds;
    double offsetMs = 0;
    if (!secondsText.empty() && (secondsText.back() == 'Z' || secondsText.back() == 'z')) {
        seconds = leadingDecimal(secondsText.substr(0, secondsText.size() - 1));
    } else {
        char sep;
        double sign;
        // The sign is sought only in the seconds piece, so the hyphens of the date cannot be taken
        // for it.
        if (secondsText.find('+') != std::string::npos) {
            sep = '+';
            sign = 1;
        } else if (secondsText.find('-') != std::string::npos) {
            sep = '-';
            sign = -1;
        } else {
            throw std::invalid_argument(DATE_ERROR);
        }
        auto pieces = strings::split(secondsText, sep);
        seconds = leadingDecimal(pieces[0]);
        std::string hoursText = pieces.size() > 1 ? pieces[1] : "";
        if (timeParts.size() > 3) {
            // "+HH:MM": hours, then minutes.
            offsetMs = sign * (rt::toNumber(hoursText) * 3600000.0 + rt::toNumber(timeParts[3]) * 60000.0);
        } else {
            // "+HHMM" or "+HH", without a colon.
            offsetMs = sign * compactOffsetMinutes(hoursText) * 60000.0;
        }
        if (std::isnan(offsetMs)) throw std::invalid_argument(DATE_ERROR);
    }
    // Unreadable seconds give NaN as the result, while an unreadable offset throws.
    if (std::isnan(seconds)) return rt::NaN;
    // Fields beyond their range carry into the next larger one (day 0 is the last day of
    // the month before), as the platform's calendar arithmetic does.
    int64_t y = year + static_cast<int64_t>(std::floor(month / 12.0));
    // The remainder of a negative month is negative in C++, hence the second step. Month "00" is
    // -1 here and becomes 11, December, with the year lowered by one above.
    int64_t m = ((month % 12) + 12) % 12;
    double days = static_cast<double>(daysFromCivil(y, m + 1, 1)) + day - 1;
    // The offset is subtracted to reach UTC: 12:00 at +02:00 is 10:00.
    return days * 86400000.0 + hour * 3600000.0 + minute * 60000.0 + seconds * 1000.0 - offsetMs;
}

}  // namespace backend
