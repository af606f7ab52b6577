// The request family of the type table: each request's "@class" and its setters by member
// name and kind. The table is expanded here a second time, into descriptions that the test
// walks (BackendTypeTable.h).
#include <gtest/gtest.h>

#include <type_traits>

#include "backend/BackendRequestBuilder.h"
#include "backend/BackendTypeTable.h"
#include "backend/api/requests/BackendRequests.h"
#include "backend/api/responses/BackendResponses.h"

using namespace backend;

namespace backendtable {
namespace {

// ---- the tables, expanded into descriptions ----
#define S_TEXT(k, N) Member{#k, Kind::Text, [](BackendRequest& r) { static_cast<Self&>(r).set##N("v"); }, nullptr},
// Self is the alias declared in the function where the table is expanded, so the cast reaches the
// concrete request's setter from a base reference. The sample has a fraction, so storing it as an
// integer would show.
#define S_NUMBER(k, N) Member{#k, Kind::Number, [](BackendRequest& r) { static_cast<Self&>(r).set##N(2.5); }, nullptr},
// The sample is false because a setter that skipped falsy values would then leave the key out and
// be noticed.
#define S_FLAG(k, N) Member{#k, Kind::Flag, [](BackendRequest& r) { static_cast<Self&>(r).set##N(false); }, nullptr},
// The sample nests an array in an object, so the comparison covers structure as well as a plain
// value.
#define S_JSON(k, N) \
    Member{#k, Kind::Json, [](BackendRequest& r) { static_cast<Self&>(r).set##N({{"k", {1}}}); }, nullptr},
// The list arrives as a vector of strings and is expected as a JSON array in the same order.
#define S_LIST(k, N)                                                             \
    Member{#k, Kind::List,                                                       \
           [](BackendRequest& r) {                                               \
               static_cast<Self&>(r).set##N(std::vector<std::string>{"a", "b"}); \
           },                                                                    \
           nullptr},
// The extra 999 ms must vanish when the date is written, since the stored text carries whole
// seconds.
#define S_DATE(k, N) \
    Member{#k, Kind::Date, [](BackendRequest& r) { static_cast<Self&>(r).set##N(SAMPLE_DATE + 999); }, nullptr},
// This entry stands for three setters, which write under the names passed to them: "n", "s" and
// "j". Its own key "attr" is just a label for messages, and the test adjusts its key count for it.
#define S_EVENT_ATTRIBUTES()                            \
    Member{"attr", Kind::Attributes,                    \
           [](BackendRequest& r) {                      \
               static_cast<Self&>(r)                    \
                   .setNumberEventAttribute("n", 2)     \
                   .setStringEventAttribute("s", "2")   \
                   .setJSONEventAttribute("j", {1, 2}); \
           },                                           \
           nullptr},

// One function per type, so that no single function holds a whole family.
#define BACKEND_REQUEST(Cls, Resp, ...)                              \
    TypeInfo request##Cls() {                                        \
        using Self = Cls;                                            \
        static_assert(std::is_same_v<Self::ResponseType, Resp>);     \
        return TypeInfo{#Cls,                                        \
                        nullptr,                                     \
                        []() -> std::shared_ptr<BackendRequest> { return std::make_shared<Self>(BackendClientLink()); }, \
                        nullptr,                                     \
                        "",                                          \
                        std::vector<Member>{__VA_ARGS__}};           \
    }
#include "backend/api/requests/BackendRequests.def"
#undef BACKEND_REQUEST

}  // namespace

// The second expansion drops the members and turns each table row into a call of the function
// generated above. Both expansions include the same .def, so a request added there is tested
// without a change here.
std::vector<TypeInfo> requestTable() {
    return {
#define BACKEND_REQUEST(Cls, ...) request##Cls(),
#include "backend/api/requests/BackendRequests.def"
#undef BACKEND_REQUEST
    };
}

namespace {

TEST(BackendTypeTable, RequestsHoldTheirClassAndStoreEachFieldByKind) {
    for (const auto& type : requestTable()) {
        auto request = type.makeRequest();
        // Comparing the whole object shows that a new request holds its class name and nothing
        // else, for example {"@class": ".LogEventRequest"}.
        EXPECT_EQ(*request->getData(), (backend::Json{{"@class", "." + type.name}})) << type.name;
        EXPECT_EQ(request->getTimeoutSeconds(), 5);
        for (const auto& m : type.members) {
            std::string where = type.name + "." + m.key;
            // The setters run one after another on the same request, so the fields pile up. The
            // size check at the end depends on this.
            m.set(*request);
            // Read through a const reference, a lookup cannot insert a missing key. A non-const
            // lookup would add a null and upset the size check.
            const backend::Json& data = *request->getData();
            switch (m.kind) {
                case Kind::Text:
                    EXPECT_EQ(data[m.key], "v") << where;
                    break;
                case Kind::Number:
                    EXPECT_EQ(data[m.key], 2.5) << where;
                    break;
                case Kind::Flag:
                    // at() throws for a missing key, so a false that was stored is told apart from
                    // one that was left out.
                    EXPECT_EQ(data.at(m.key), false) << where;
                    break;
                case Kind::Json:
                    EXPECT_EQ(data[m.key], (backend::Json{{"k", {1}}})) << where;
                    break;
                case Kind::List:
                    EXPECT_EQ(data[m.key], (backend::Json{"a", "b"})) << where;
                    break;
                case Kind::Date:
                    EXPECT_EQ(data[m.key], "2015-03-05T07:09:41Z") << where;
                    break;
                case Kind::Attributes:
                    // JSON comparison respects the type: the number 2 and the text "2" are
                    // unequal, so these lines show that neither setter converts its value.
                    EXPECT_EQ(data["n"], 2) << where;
                    EXPECT_EQ(data["s"], "2") << where;
                    EXPECT_EQ(data["j"], (backend::Json{1, 2})) << where;
                    break;
                default:
                    // A kind without a case above fails here with the request and member name
                    // instead of passing unchecked.
                    ADD_FAILURE() << where;
            }
        }
        // One key is for "@class" and one for each member. An attributes entry counts as one
        // member but writes three keys, so it adds two more: a request with one text field and
        // attributes has 1 + 2 + 2 = 5. Two setters sharing a key would leave the object smaller
        // than expected.
        size_t expected = 1 + type.members.size();
        for (const auto& m : type.members)
            if (m.kind == Kind::Attributes) expected += 2;
        EXPECT_EQ(request->getData()->size(), expected) << type.name << ": every field under its own key";
    }
}

}  // namespace
}  // namespace backendtable
