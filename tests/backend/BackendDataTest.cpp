// The JSON data objects: getter kinds, missing and null members, dates, HMAC and Base64.
#include <gtest/gtest.h>

#include <cmath>

#include "backend/BackendCrypto.h"
#include "backend/BackendData.h"
#include "backend/BackendResponse.h"
#include "backend/api/responses/BackendResponses.h"
#include "backend/api/types/BackendTypes.h"

using backend::BackendData;
using backend::Json;
using backend::JsonPtr;

namespace {

// Each call parses into a new shared document, so a test that writes through its wrapper cannot
// disturb another test's data.
JsonPtr json(const char* text) { return std::make_shared<Json>(Json::parse(text)); }

// Gives milliseconds since 1970 in UTC, the unit the date functions use. Times before 1970 come
// out negative: for 1969-12-31 23:59:59, timegm gives -60 s for the whole minute, and -60000 +
// 59000 is -1000.
double utc(int y, int mo, int d, int h, int mi, double s) {
    // Days from 1970 by the civil calendar, independent of the code under test.
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so March 2015 is stored as 115 and 2.
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    // The seconds stay out of the tm, whose fields are integers, and are added as a double, so
    // 41.25 keeps its quarter second as 41250 ms. timegm reads the fields as UTC; mktime would
    // apply the machine's time zone and make the expected values depend on it.
    return static_cast<double>(timegm(&t)) * 1000.0 + s * 1000.0;
}

TEST(BackendCrypto, HmacOfTheNonce) {
    // A SHA-256 digest is 32 bytes, which Base64 writes as 44 characters ending in one "=".
    EXPECT_EQ(backend::BackendCrypto::hmacSha256Base64("TESTSECRET0123456789abcdefghijkl", "nonce-123"),
              "hDzRf2Z63INJJ855UFWYoihLYmZGrzx4TNyZgS4W+YI=");
    // These lengths cover the padding: no bytes give no text, one byte ends in "==", two bytes in
    // "=", and "foob" is a full group "Zm9v" followed by a padded "Yg==".
    EXPECT_EQ(backend::BackendCrypto::base64(""), "");
    EXPECT_EQ(backend::BackendCrypto::base64("f"), "Zg==");
    EXPECT_EQ(backend::BackendCrypto::base64("fo"), "Zm8=");
    EXPECT_EQ(backend::BackendCrypto::base64("foob"), "Zm9vYg==");
}

TEST(BackendDates, WriterGivesRfc3339WithSecondsThatReadsBack) {
    struct Case {
        double ms;
        const char* text;
    };
    // The writer drops a fraction instead of rounding it: 59.999 s is written as 59, so the time
    // does not roll over into 2017.
    std::vector<Case> cases = {
        {utc(2015, 3, 5, 7, 9, 41), "2015-03-05T07:09:41Z"},
        {utc(2016, 12, 31, 23, 59, 59.999), "2016-12-31T23:59:59Z"},
        {utc(1969, 12, 31, 23, 59, 59), "1969-12-31T23:59:59Z"},
        {0, "1970-01-01T00:00:00Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BackendData::dateToRFC3339(c.ms), c.text);
        // The text holds whole seconds, so the value read back is the input floored to a second.
        // For 23:59:59.999 that is 999 ms less than what was written.
        EXPECT_EQ(BackendData::RFC3339toDate(c.text), std::floor(c.ms / 1000) * 1000) << c.text;
    }
    EXPECT_THROW(BackendData::dateToRFC3339(NAN), std::invalid_argument);
    // Times far outside four-digit years are refused, not cast into a day count.
    for (double ms : {1e30, -1e30, 1e17, 253402300800000.0})
        EXPECT_THROW(BackendData::dateToRFC3339(ms), std::invalid_argument) << ms;
}

TEST(BackendDates, ReaderCases) {
    struct Case {
        const char* text;
        double expected;
    };
    // The offset is subtracted to reach UTC: 07:09 at +01:00 is 06:09, and at -05:30 it is 12:39.
    // Offsets may be written with a colon, without one, or as hours alone. Text without a day
    // lands on the day before the first of the month, here 28 February.
    std::vector<Case> cases = {
        {"2015-03-05T07:09:41Z", utc(2015, 3, 5, 7, 9, 41)},
        {"2015-03-05T07:09:41.250Z", utc(2015, 3, 5, 7, 9, 41.25)},
        {"2015-03-05T07:09:41+01:00", utc(2015, 3, 5, 6, 9, 41)},
        {"2015-03-05T07:09:41-05:30", utc(2015, 3, 5, 12, 39, 41)},
        {"2015-03-05T07:09:41+01:30", utc(2015, 3, 5, 5, 39, 41)},
        {"2015-03-05T07:09:41+0130", utc(2015, 3, 5, 5, 39, 41)},
        {"2015-03-05T07:09:41+01", utc(2015, 3, 5, 6, 9, 41)},
        {"2015-03T07:09:41Z", utc(2015, 2, 28, 7, 9, 41)},
    };
    for (const auto& c : cases) EXPECT_EQ(BackendData::RFC3339toDate(c.text), c.expected) << c.text;
    // Unreadable digits in text of the right shape give NaN, not an exception, so a caller has to
    // test for both. NaN is unequal to itself, hence isnan.
    EXPECT_TRUE(std::isnan(BackendData::RFC3339toDate("2015-03-05T07:09:xxZ")));
    // These fail on shape: no zone, no time, no seconds, and a one-digit offset.
    for (const char* bad : {"2015-03-05T07:09:41", "2015-03-05", "2015-03-05T07:09Z", "2015-03-05T07:09:41+1"}) {
        // The exception is caught by hand because its message is checked too. ADD_FAILURE is
        // reached only when nothing was thrown.
        try {
            BackendData::RFC3339toDate(bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Invalid Format: cannot parse RFC3339 String.");
        }
    }
}

TEST(BackendData, AttributesAreTheStoredValues) {
    BackendData d(json(R"({"a":{"b":1}})"));
    EXPECT_EQ(d.getAttribute("missing"), nullptr);
    // The pointer leads into the stored document, so the write below shows up in d.data without a
    // call to setAttribute.
    auto a = d.getAttribute("a");
    (*a)["c"] = 2;
    EXPECT_EQ((*d.data)["a"]["c"], 2);
    // setAttribute returns the object for chaining, and a second value for the same key replaces
    // the first, even with another JSON type.
    d.setAttribute("x", 1).setAttribute("x", "last");
    EXPECT_EQ((*d.data)["x"], "last");
    // With no document at all, reading answers null as for a missing key, but writing throws
    // because there is nowhere to store the value.
    BackendData none(nullptr);
    EXPECT_EQ(none.getAttribute("a"), nullptr);
    EXPECT_THROW(none.setAttribute("a", 1), std::logic_error);
}

TEST(BackendResponse, ErrorsAndScriptData) {
    // What counts is that the "error" key is present, not its value: a JSON null still reports
    // errors.
    EXPECT_TRUE(backend::BackendResponse(json(R"({"error":null})")).HasErrors());
    // The pointer itself is not null here; it points at a JSON null. A missing member, as with
    // scriptData below, gives a null pointer, so the two cases stay distinct.
    EXPECT_EQ(*backend::BackendResponse(json(R"({"error":null})")).getErrors(), nullptr);
    EXPECT_FALSE(backend::BackendResponse(json(R"({})")).HasErrors());
    EXPECT_EQ(backend::BackendResponse(json(R"({})")).getScriptData(), nullptr);
    EXPECT_EQ(*backend::BackendResponse(json(R"({"scriptData":{"Now":5}})")).getScriptData(), Json({{"Now", 5}}));
}

TEST(BackendGetters, KindConversions) {
    auto d = json(R"({"t1":"x","t2":12,"t3":1.5,"t4":true,"n1":"42","n2":"","n3":true,"n4":false,
                      "n5":"abc","n6":0,"f1":0,"f2":"","f3":"false","f4":{},"lt":[3,null,"s"],"bad":{"k":1}})");
    backend::LeaderboardData row(d);
    // The using-declarations make the inherited readers public under their own names, so the
    // conversions can be tested by key without a typed getter for each case.
    struct Probe : BackendData {
        using BackendData::BackendData;
        using BackendData::readFlag;
        using BackendData::readNumber;
        using BackendData::readText;
        using BackendData::readTextList;
    } p(d);
    EXPECT_EQ(p.readText("t1"), "x");
    EXPECT_EQ(p.readText("t2"), "12");
    EXPECT_EQ(p.readText("t3"), "1.5");
    EXPECT_EQ(p.readText("t4"), "true");
    // Numeric text is converted, empty text counts as 0 and booleans as 1 or 0. Other text gives
    // NaN instead of throwing.
    EXPECT_EQ(p.readNumber("n1"), 42);
    EXPECT_EQ(p.readNumber("n2"), 0);
    EXPECT_EQ(p.readNumber("n3"), 1);
    EXPECT_EQ(p.readNumber("n4"), 0);
    EXPECT_TRUE(std::isnan(p.readNumber("n5")));
    EXPECT_EQ(p.readNumber("n6"), 0);
    // Flags follow JavaScript truthiness: 0 and empty text are false, while the text "false" and
    // an empty object are true.
    EXPECT_FALSE(p.readFlag("f1"));
    EXPECT_FALSE(p.readFlag("f2"));
    EXPECT_TRUE(p.readFlag("f3"));
    EXPECT_TRUE(p.readFlag("f4"));
    // A null element keeps its place as an empty optional, so positions still match the JSON
    // array: [3,null,"s"] gives three entries. An object in place of a list throws.
    auto list = p.readTextList("lt");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], "3");
    EXPECT_FALSE(list[1].has_value());
    EXPECT_EQ(list[2], "s");
    EXPECT_THROW(p.readTextList("bad"), backend::BackendTypeError);
}

TEST(BackendGetters, NestedWrappersShareTheDocument) {
    auto d = json(R"({"challenger":{"name":"Ann"},"accepted":[{"id":"a"},null,{"id":"c"}],
                      "turnCount":[{"count":3,"playerId":"p"}],"startDate":"2015-03-05T07:09:41Z"})");
    backend::Challenge challenge(d);
    auto who = challenge.getChallenger();
    ASSERT_TRUE(who.has_value());
    EXPECT_EQ(who->getName(), "Ann");
    // Comparing addresses proves that the nested wrapper refers to the object inside the parent
    // document and not to a copy of it.
    EXPECT_EQ(who->data.get(), &(*d)["challenger"]);
    auto accepted = challenge.getAccepted();
    ASSERT_EQ(accepted.size(), 3u);
    EXPECT_EQ(accepted[0].getId(), "a");
    EXPECT_FALSE(accepted[1].getId().has_value());  // a wrapper over null answers empty
    EXPECT_TRUE(accepted[1].getExternalIds() == nullptr);
    // The JSON holds the number 3, but this getter returns text, so it is converted on reading.
    EXPECT_EQ(challenge.getTurnCount()[0].getCount(), "3");
    EXPECT_EQ(*challenge.getStartDate(), utc(2015, 3, 5, 7, 9, 41));
    EXPECT_TRUE(challenge.getDeclined().empty());
    EXPECT_FALSE(challenge.getEndDate().has_value());

    // Both spellings are in the document, so the answer 2 shows that the getter reads the key
    // spelled like its own name.
    backend::Location location(json(R"({"latitude":1,"latitide":2})"));
    EXPECT_EQ(location.getLatitide(), 2);
    backend::Team team(json("{}"));
    EXPECT_FALSE(team.getOwner().has_value());
    // Building the wrapper does not parse the date. The exception comes from the getter, at the
    // moment the value is asked for.
    backend::GetDownloadableResponse bad(json(R"({"lastModified":"yesterday"})"));
    EXPECT_THROW(bad.getLastModified(), std::invalid_argument);
}

}  // namespace
