// Dynamic values: conversions, fields and loose equality.
#include <gtest/gtest.h>

#include "runtime/value/Numbers.h"
#include "runtime/value/Value.h"

namespace {

// A string meeting a number or boolean is compared as a number: " 2 " gives 2, "" gives 0, and
// "abc" gives NaN, which equals nothing. Undefined and null equal each other but not 0.
TEST(Values, LooseEquality) {
    using rt::Value;
    // Objects compare by identity, so this one equals itself but not another empty object.
    Value obj = Value::newObject();
    struct Case {
        Value a, b;
        bool eq;
    } cases[] = {
        {Value(), Value::null(), true},
        {Value(), Value(0), false},
        {Value::null(), Value(0), false},
        {Value(1), Value("1"), true},
        {Value(" 2 "), Value(2), true},
        {Value(""), Value(0), true},
        {Value(true), Value(1), true},
        {Value(true), Value("1"), true},
        {Value(rt::NaN), Value(rt::NaN), false},
        {Value("a"), Value("a"), true},
        {obj, obj, true},
        {obj, Value::newObject(), false},
        {Value("abc"), Value(0), false},
    };
    // Each pair is tried in both orders, because the result must not depend on which side is
    // converted.
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.looseEquals(c.b), c.eq) << c.a.toString() << " == " << c.b.toString();
        EXPECT_EQ(c.b.looseEquals(c.a), c.eq);
    }
    obj.set("x", 3);
    EXPECT_EQ(obj.get("x").toNumber(), 3);
    // Reading a field that was never set gives undefined and does not fail.
    EXPECT_TRUE(obj.get("y").isUndefined());
    EXPECT_EQ(Value(2.5).toString(), "2.5");
}

}  // namespace
