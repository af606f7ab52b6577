/*
 * Implements the conversions, field access and comparisons of a dynamic value stored in a variant.
 * The kind is simply the variant's index, so the order of the `Kind` enum must match the order of
 * the alternatives; each switch relies on this when it fetches the stored type. Objects are held
 * by shared pointer, so copies of a value refer to the same fields.
 */
#include "runtime/value/Value.h"

#include <cmath>

#include "runtime/value/Numbers.h"

namespace rt {

// A default-constructed value is undefined, so null has to be stored explicitly.
Value Value::null() {
    Value v;
    v.v_ = Null{};
    return v;
}

// An empty pointer becomes null instead of an object without a field table.
Value::Value(std::shared_ptr<ValueObject> o) {
    if (o) v_ = std::move(o);
    else v_ = Null{};
}

Value Value::newObject() { return Value(std::make_shared<ValueObject>()); }

double Value::toNumber() const {
    switch (kind()) {
        case Kind::Undefined:
            return NaN;
        case Kind::Null:
            return 0;
        case Kind::Boolean:
            return std::get<bool>(v_) ? 1 : 0;
        case Kind::Number:
            return std::get<double>(v_);
        case Kind::String:
            // The `rt::` prefix is needed because this member hides the free function. " 0x1F "
            // gives 31, blank text 0 and "abc" NaN.
            return rt::toNumber(std::get<std::string>(v_));
        case Kind::Object:
            return NaN;
    }
    return NaN;
}

bool Value::toBool() const {
    switch (kind()) {
        case Kind::Undefined:
        case Kind::Null:
            return false;
        case Kind::Boolean:
            return std::get<bool>(v_);
        case Kind::Number: {
            double d = std::get<double>(v_);
            // NaN differs from 0, so it needs its own test to count as false.
            return d != 0 && !std::isnan(d);
        }
        case Kind::String:
            // Only the length matters: "0" and "false" are both true.
            return !std::get<std::string>(v_).empty();
        case Kind::Object:
            return true;
    }
    return false;
}

std::string Value::toString() const {
    switch (kind()) {
        case Kind::Undefined:
            return "undefined";
        case Kind::Null:
            return "null";
        case Kind::Boolean:
            return std::get<bool>(v_) ? "true" : "false";
        case Kind::Number:
            return numberToText(std::get<double>(v_));
        case Kind::String:
            return std::get<std::string>(v_);
        case Kind::Object:
            return "[object Object]";
    }
    return {};
}

const std::shared_ptr<ValueObject>& Value::object() const {
    // A lasting empty pointer lets the function return a reference for the other kinds too.
    static const std::shared_ptr<ValueObject> none;
    if (!isObject()) return none;
    return std::get<std::shared_ptr<ValueObject>>(v_);
}

Value Value::get(const std::string& name) const {
    const auto& o = object();
    if (!o) return {};
    // Uses `find` because indexing the map would add the missing field.
    auto it = o->fields.find(name);
    return it == o->fields.end() ? Value() : it->second;
}

void Value::set(const std::string& name, Value v) {
    // The write shows through every value sharing this object; on any other kind it is silently
    // dropped.
    if (const auto& o = object()) o->fields[name] = std::move(v);
}

bool Value::strictEquals(const Value& o) const {
    if (kind() != o.kind()) return false;
    switch (kind()) {
        case Kind::Undefined:
        case Kind::Null:
            return true;
        case Kind::Boolean:
            return std::get<bool>(v_) == std::get<bool>(o.v_);
        case Kind::Number:
            // NaN is unequal even to itself, while 0 and -0 are equal.
            return std::get<double>(v_) == std::get<double>(o.v_);
        case Kind::String:
            return std::get<std::string>(v_) == std::get<std::string>(o.v_);
        case Kind::Object:
            return object() == o.object();
    }
    return false;
}

bool Value::looseEquals(const Value& o) const {
    if (kind() == o.kind()) return strictEquals(o);
    if (isNullish() && o.isNullish()) return true;
    // Must come before the numeric comparison, where null converts to 0 and would equal 0, false
    // and empty text.
    if (isNullish() || o.isNullish()) return false;
    if (isObject() || o.isObject()) return false;
    // The remaining mixes of boolean, number and text compare as numbers.
    return toNumber() == o.toNumber();
}

}  // namespace rt
