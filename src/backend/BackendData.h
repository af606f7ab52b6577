#pragma once
// BackendData: a thin wrapper whose whole state is one JSON object of the backend protocol,
// the base of every request, response, pushed message and nested data type.
//
// Objects are held by reference: a wrapper over a nested member shares the document of its
// parent (an aliasing shared pointer), so no JSON is copied and raw results are the stored
// values themselves. Getters never fail on a missing or null member, and a wrapper over
// null (a null element of a list) answers every getter with its empty result.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

using Json = nlohmann::json;
using JsonPtr = std::shared_ptr<Json>;

// Raised by a list getter whose member is present but is not an array.
class BackendTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BackendData {
public:
    explicit BackendData(JsonPtr data);
    virtual ~BackendData() = default;

    // The member `name` of the wrapped object, the stored value itself; null when absent.
    JsonPtr getAttribute(const std::string& name) const;
    // Sets the member `name`, replacing any earlier value; throws std::logic_error when the
    // wrapper holds no JSON value at all.
    BackendData& setAttribute(const std::string& name, Json value);

    // Dates of the protocol: milliseconds since 1 January 1970 UTC, written as RFC 3339.
    static std::string dateToRFC3339(double msSinceEpoch);
    static double RFC3339toDate(const std::string& text);

    // The wrapped JSON value; null for a wrapper over nothing.
    JsonPtr data;

    // Text forms and conversions shared by the getter kinds.
    static std::optional<std::string> textOf(const Json& value);
    static double numberOf(const Json& value);
    static bool truthOf(const Json& value);
    // The member `key` of an object when it is present and not null; otherwise null.
    static const Json* memberOf(const Json& object, const char* key);
    // A value that is there and not null.
    static bool present(const JsonPtr& value) { return value && !value->is_null(); }

protected:
    // The member `key` when it is present and not null; otherwise null.
    const Json* member(const char* key) const;
    JsonPtr alias(const Json& node) const;

    std::optional<std::string> readText(const char* key) const;
    double readNumber(const char* key) const;
    bool readFlag(const char* key) const;
    JsonPtr readRaw(const char* key) const;
    std::optional<double> readDate(const char* key) const;
    const Json* readArray(const char* key) const;
    std::vector<std::optional<std::string>> readTextList(const char* key) const;
    std::vector<JsonPtr> readRawList(const char* key) const;

    template <class T>
    std::optional<T> readObject(const char* key) const {
        const Json* m = member(key);
        if (!m) return std::nullopt;
        return T(alias(*m));
    }

    template <class T>
    std::vector<T> readList(const char* key) const {
        std::vector<T> out;
        const Json* a = readArray(key);
        if (!a) return out;
        out.reserve(a->size());
        for (const auto& element : *a) out.push_back(T(alias(element)));
        return out;
    }
};

}  // namespace backend
