#pragma once
// A dynamic value: the type of untyped data and of the dynamic properties of clips.
// Kinds: undefined, null, boolean, number, string and object (a shared table of named
// values, compared by identity). Loose equality follows the platform's `==`.
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace rt {

class Value;

// The object kind: named fields, shared by every value that refers to it.
struct ValueObject {
    std::map<std::string, Value> fields;
};

class Value {
public:
    enum class Kind { Undefined, Null, Boolean, Number, String, Object };

    Value() = default;
    static Value null();
    Value(bool b) : v_(b) {}
    Value(double d) : v_(d) {}
    Value(int i) : v_(static_cast<double>(i)) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::shared_ptr<ValueObject> o);
    static Value newObject();

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isUndefined() const { return kind() == Kind::Undefined; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNullish() const { return isUndefined() || isNull(); }
    bool isBool() const { return kind() == Kind::Boolean; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isString() const { return kind() == Kind::String; }
    bool isObject() const { return kind() == Kind::Object; }

    // Conversions by the platform's rules: undefined -> NaN, null -> 0, text through
    // toNumber, objects NaN; to text numbers use numberToText.
    double toNumber() const;
    bool toBool() const;
    std::string toString() const;
    const std::shared_ptr<ValueObject>& object() const;

    // Field access on objects; reading a missing field (or a field of a non-object)
    // gives undefined.
    Value get(const std::string& name) const;
    void set(const std::string& name, Value v);

    // Loose equality: undefined == null; a number and a text compare as numbers;
    // booleans compare as numbers; objects by identity; NaN equals nothing.
    bool looseEquals(const Value& o) const;
    // Strict equality: same kind and same value (objects by identity).
    bool strictEquals(const Value& o) const;

private:
    struct Undef {};
    struct Null {};
    std::variant<Undef, Null, bool, double, std::string, std::shared_ptr<ValueObject>> v_;
};

}  // namespace rt
