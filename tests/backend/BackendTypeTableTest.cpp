// A table test over the generated families that are read (responses, messages, data types):
// each getter by member name and kind, nested data types, and the router's kinds. The tables
// are expanded here a second time, into descriptions that the test walks; the requests'
// table is in BackendRequestTableTest.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>

#include "backend/BackendTypeTable.h"
#include "backend/api/messages/BackendMessageHandler.h"
#include "backend/api/messages/BackendMessages.h"
#include "backend/api/responses/BackendResponses.h"
#include "backend/api/types/BackendTypes.h"

using namespace backend;

namespace backendtable {
namespace {

// ---- comparable forms of getter results ----
backend::Json describe(const std::optional<std::string>& v) { return v ? backend::Json(*v) : backend::Json(); }
// NaN never equals itself, so a missing number is turned into the text "NaN", which EXPECT_EQ can
// compare.
backend::Json describe(double v) { return std::isnan(v) ? backend::Json("NaN") : backend::Json(v); }
backend::Json describe(bool v) { return v; }
// The "raw" wrapper tells an untouched value from a converted one: a raw 1 becomes {"raw": 1},
// while a number getter gives plain 1.
backend::Json describe(const JsonPtr& v) { return v ? backend::Json{{"raw", *v}} : backend::Json(); }
// This plain overload wins over the optional template below, so a date is marked as {"date": ms}
// and cannot pass for a number.
backend::Json describe(const std::optional<double>& v) { return v ? backend::Json{{"date", *v}} : backend::Json(); }
// Limited to classes derived from BackendData, so that it does not catch other types. It keeps the
// wrapped JSON and the static type name, which shows what class the getter built.
template <class T, class = std::enable_if_t<std::is_base_of_v<BackendData, T>>>
backend::Json describe(const T& v) {
    return backend::Json{{"wrap", v.data ? *v.data : backend::Json()}, {"type", T::TYPE_NAME}};
}
template <class T>
backend::Json describe(const std::optional<T>& v) {
    return v ? describe(*v) : backend::Json();
}
// Elements go through the overloads above, which must stay declared before this one to be found. A
// null element remains in the list as null.
template <class T>
backend::Json describe(const std::vector<T>& v) {
    // Starts as an explicit array so that an empty list gives [] and not null.
    backend::Json out = backend::Json::array();
    for (const auto& e : v) out.push_back(describe(e));
    return out;
}

// ---- the tables, expanded into descriptions ----
#define G_MEMBER(k, kindValue, N) \
    Member{#k, kindValue, nullptr, [](const BackendData& d) { return describe(static_cast<const Self&>(d).get##N()); }},
// Each entry quotes its key and pastes the name after "get": G_TEXT(title, Title) yields "title",
// Kind::Text, no setter, and a lambda calling getTitle(). The expansion ends in a comma, so
// entries follow one another without separators.
#define G_TEXT(k, N) G_MEMBER(k, Kind::Text, N)
#define G_NUMBER(k, N) G_MEMBER(k, Kind::Number, N)
#define G_FLAG(k, N) G_MEMBER(k, Kind::Flag, N)
#define G_RAW(k, N) G_MEMBER(k, Kind::Raw, N)
#define G_DATE(k, N) G_MEMBER(k, Kind::Date, N)
// T is not used here: the getter's return type already selects the right describe().
#define G_OBJECT(T, k, N) G_MEMBER(k, Kind::Object, N)
#define G_LIST(T, k, N) G_MEMBER(k, Kind::ObjectList, N)
#define G_TEXT_LIST(k, N) G_MEMBER(k, Kind::TextList, N)
#define G_RAW_LIST(k, N) G_MEMBER(k, Kind::RawList, N)
#define G_COMMON()               \
    G_TEXT(messageId, MessageId) \
    G_FLAG(notification, Notification) G_TEXT(subTitle, SubTitle) G_TEXT(summary, Summary) G_TEXT(title, Title)

// Defines one function per class. The alias Self lets the same member macros cast to whichever
// class is being expanded, and the lambdas capture nothing, so they convert to plain function
// pointers. Because of the unchecked static_cast, a row's get may only be given objects from that
// row's make.
#define READ_TYPE(prefix, Cls, extra, ...)                              \
    TypeInfo prefix##Cls() {                                            \
        using Self = Cls;                                               \
        TypeInfo info{                                                  \
            #Cls,    [](JsonPtr d) -> std::shared_ptr<BackendData> { return std::make_shared<Self>(std::move(d)); }, \
            nullptr, nullptr,                                           \
            "",      std::vector<Member>{__VA_ARGS__}};                 \
        extra;                                                          \
        return info;                                                    \
    }

// With nothing extra to run, messageType stays empty and isSelf stays null, so isSelf must not be
// called on these rows.
#define BACKEND_RESPONSE(Cls, ...) READ_TYPE(response, Cls, (void)0, __VA_ARGS__)
#include "backend/api/responses/BackendResponses.def"
#undef BACKEND_RESPONSE
// The outer parentheses keep the two assignments together as one macro argument; a bare comma
// would split them.
#define BACKEND_MESSAGE(Cls, ...)                                                                                   \
    READ_TYPE(message, Cls,                                                                                         \
              (                                                                                                     \
                  info.messageType = Self::MESSAGE_TYPE,                                                            \
                  info.isSelf = [](const BackendResponse& r) { return dynamic_cast<const Self*>(&r) != nullptr; }), \
              __VA_ARGS__)
#include "backend/api/messages/BackendMessages.def"
#undef BACKEND_MESSAGE
#define BACKEND_TYPE(Cls, ...) READ_TYPE(data, Cls, (void)0, __VA_ARGS__)
#include "backend/api/types/BackendTypes.def"
#undef BACKEND_TYPE

}  // namespace

// Includes the list again with a macro that drops the members and emits just the calls, so the
// rows keep the order of the .def file.
std::vector<TypeInfo> responseTable() {
    return {
#define BACKEND_RESPONSE(Cls, ...) response##Cls(),
#include "backend/api/responses/BackendResponses.def"
#undef BACKEND_RESPONSE
    };
}

std::vector<TypeInfo> messageTable() {
    return {
#define BACKEND_MESSAGE(Cls, ...) message##Cls(),
#include "backend/api/messages/BackendMessages.def"
#undef BACKEND_MESSAGE
    };
}

std::vector<TypeInfo> dataTable() {
    return {
#define BACKEND_TYPE(Cls, ...) data##Cls(),
#include "backend/api/types/BackendTypes.def"
#undef BACKEND_TYPE
    };
}

namespace {

// ---- samples and expected results by kind ----
backend::Json sampleFor(Kind kind) {
    // Text, number and flag samples deliberately have another JSON type than the getter returns,
    // so conversion is tested too: 12 must read as "12", "7.5" as 7.5 and "yes" as true.
    switch (kind) {
        case Kind::Text:
            return 12;
        case Kind::Number:
            return "7.5";
        case Kind::Flag:
            return "yes";
        case Kind::Raw:
            return {{"x", 1}};
        case Kind::Date:
            return "2015-03-05T07:09:41Z";
        case Kind::Object:
            return {{"id", "o"}};
        case Kind::ObjectList:
            return backend::Json::array({{{"id", "a"}}, {{"id", "b"}}});
        case Kind::TextList:
            return backend::Json::array({1, nullptr, "s"});
        case Kind::RawList:
            return backend::Json::array({1, {{"a", 2}}});
        // Kinds that the macros above do not produce have no sample; checkPresent() reports them
        // as a failure.
        default:
            return nullptr;
    }
}

// The same result is expected for a missing key, a null value and no data at all. Texts, dates,
// raw values and objects fall to the default, null.
backend::Json absentFor(Kind kind) {
    switch (kind) {
        case Kind::Number:
            return "NaN";
        case Kind::Flag:
            return false;
        case Kind::ObjectList:
        case Kind::TextList:
        case Kind::RawList:
            return backend::Json::array();
        default:
            return nullptr;
    }
}

void checkPresent(Kind kind, const backend::Json& got, const std::string& where) {
    SCOPED_TRACE(where);
    switch (kind) {
        case Kind::Text:
            EXPECT_EQ(got, "12");
            break;
        case Kind::Number:
            EXPECT_EQ(got, 7.5);
            break;
        case Kind::Flag:
            EXPECT_EQ(got, true);
            break;
        case Kind::Raw:
            EXPECT_EQ(got, (backend::Json{{"raw", {{"x", 1}}}}));
            break;
        case Kind::Date:
            EXPECT_EQ(got, (backend::Json{{"date", SAMPLE_DATE}}));
            break;
        case Kind::Object:
            // Just the wrapped data is compared, as the table does not hold the nested type's
            // name.
            EXPECT_EQ(got["wrap"], sampleFor(kind));
            break;
        case Kind::ObjectList:
            // ASSERT guards the indexing below. It leaves this function only, so the caller's loop
            // goes on to the next member.
            ASSERT_EQ(got.size(), 2u);
            EXPECT_EQ(got[0]["wrap"]["id"], "a");
            EXPECT_EQ(got[1]["wrap"]["id"], "b");
            EXPECT_EQ(got[0]["type"], got[1]["type"]);
            break;
        case Kind::TextList:
            EXPECT_EQ(got, (backend::Json::array({"1", nullptr, "s"})));
            break;
        case Kind::RawList:
            EXPECT_EQ(got, (backend::Json::array({{{"raw", 1}}, {{"raw", {{"a", 2}}}}})));
            break;
        default:
            ADD_FAILURE() << "unexpected kind";
    }
}

// Reads each member from four fresh objects: an empty one, one with the key set to null, one over
// a null pointer, and one holding just the sample.
void checkGetters(const std::vector<TypeInfo>& table) {
    for (const auto& type : table) {
        for (const auto& m : type.members) {
            std::string where = type.name + "." + m.key;
            auto empty = type.make(std::make_shared<backend::Json>(backend::Json::object()));
            EXPECT_EQ(m.get(*empty), absentFor(m.kind)) << where << " missing";
            auto nulled = type.make(std::make_shared<backend::Json>(backend::Json{{m.key, nullptr}}));
            EXPECT_EQ(m.get(*nulled), absentFor(m.kind)) << where << " null";
            auto none = type.make(nullptr);
            EXPECT_EQ(m.get(*none), absentFor(m.kind)) << where << " over nothing";
            auto full = type.make(std::make_shared<backend::Json>(backend::Json{{m.key, sampleFor(m.kind)}}));
            checkPresent(m.kind, m.get(*full), where);
        }
    }
}

TEST(BackendTypeTable, FamiliesAreComplete) {
    // The other tests walk whatever the tables contain and would not notice a lost entry, so these
    // counts must change whenever a type is added or removed.
    EXPECT_EQ(requestTable().size(), 74u);
    EXPECT_EQ(responseTable().size(), 58u);
    EXPECT_EQ(messageTable().size(), 29u);
    EXPECT_EQ(dataTable().size(), 18u);
}

TEST(BackendTypeTable, ResponsesReadEachMemberByKind) { checkGetters(responseTable()); }
TEST(BackendTypeTable, DataTypesReadEachMemberByKind) { checkGetters(dataTable()); }

TEST(BackendTypeTable, MessagesReadEachMemberAndAreRoutedByClass) {
    auto table = messageTable();
    checkGetters(table);
    for (const auto& type : table) {
        // The routing key is a dot followed by the class name, and the same text serves below as
        // the pushed frame's "@class".
        EXPECT_EQ(type.messageType, "." + type.name);
        // A new router for each type, so no handler from an earlier round, with its references to
        // that round's variables, can run.
        BackendMessageHandler router;
        int calls = 0;
        router.setHandler(type.messageType, [&](const BackendResponse& m) {
            calls++;
            EXPECT_TRUE(type.isSelf(m)) << type.name;
        });
        auto pushed = std::make_shared<backend::Json>(backend::Json{{"@class", type.messageType}});
        router.handle(pushed);
        // Exactly one call: zero would mean the message was not routed, more that it was delivered
        // twice.
        EXPECT_EQ(calls, 1) << type.name;
    }
}

}  // namespace
}  // namespace backendtable
