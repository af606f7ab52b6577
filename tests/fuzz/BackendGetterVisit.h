#pragma once
// Calls every getter of a typed view of the backend protocol, following nested objects and
// lists to a bounded depth, so that the fuzz targets read arbitrary documents through all
// of them. A date that is not RFC 3339 and a list member that is not a list are the
// getters' documented refusals; any other exception escapes and fails the target.
#include <stdexcept>

#include "backend/BackendData.h"
#include "backend/api/messages/BackendMessages.h"
#include "backend/api/responses/BackendResponses.h"
#include "backend/api/types/BackendTypes.h"

namespace fuzzvisit {

using namespace backend;

constexpr int MAX_DEPTH = 6;

template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (const BackendTypeError&) {
    } catch (const std::invalid_argument&) {
    }
}

#define BACKEND_TYPE(Cls, ...) inline void visit(const Cls& x, int depth);
#include "backend/api/types/BackendTypes.def"
#undef BACKEND_TYPE

#define G_TEXT(key, Name) guarded([&] { (void)x.get##Name(); });
#define G_NUMBER(key, Name) guarded([&] { (void)x.get##Name(); });
#define G_FLAG(key, Name) guarded([&] { (void)x.get##Name(); });
#define G_RAW(key, Name) guarded([&] { (void)x.get##Name(); });
#define G_DATE(key, Name) guarded([&] { (void)x.get##Name(); });
#define G_TEXT_LIST(key, Name) guarded([&] { (void)x.get##Name(); });
#define G_RAW_LIST(key, Name) guarded([&] { (void)x.get##Name(); });
#define G_OBJECT(Type, key, Name)                         \
    guarded([&] {                                         \
        if (auto o = x.get##Name()) visit(*o, depth + 1); \
    });
#define G_LIST(Type, key, Name)                                  \
    guarded([&] {                                                \
        for (const auto& e : x.get##Name()) visit(e, depth + 1); \
    });
#define G_COMMON()                     \
    G_TEXT(messageId, MessageId)       \
    G_FLAG(notification, Notification) \
    G_TEXT(subTitle, SubTitle)         \
    G_TEXT(summary, Summary)           \
    G_TEXT(title, Title)

#define BACKEND_TYPE(Cls, ...)                   \
    inline void visit(const Cls& x, int depth) { \
        if (depth > MAX_DEPTH) return;           \
        (void)x;                                 \
        __VA_ARGS__                              \
    }
#include "backend/api/types/BackendTypes.def"
#undef BACKEND_TYPE

inline void visitResponseBase(const BackendResponse& x) {
    (void)x.HasErrors();
    (void)x.getErrors();
    (void)x.getScriptData();
}

#define BACKEND_RESPONSE(Cls, ...)               \
    inline void visit(const Cls& x, int depth) { \
        visitResponseBase(x);                    \
        (void)depth;                             \
        __VA_ARGS__                              \
    }
#include "backend/api/responses/BackendResponses.def"
#undef BACKEND_RESPONSE

#define BACKEND_MESSAGE(Cls, ...)                \
    inline void visit(const Cls& x, int depth) { \
        visitResponseBase(x);                    \
        (void)depth;                             \
        __VA_ARGS__                              \
    }
#include "backend/api/messages/BackendMessages.def"
#undef BACKEND_MESSAGE

#undef G_TEXT
#undef G_NUMBER
#undef G_FLAG
#undef G_RAW
#undef G_DATE
#undef G_TEXT_LIST
#undef G_RAW_LIST
#undef G_OBJECT
#undef G_LIST
#undef G_COMMON

// Every typed view over the one document.
inline void visitAll(const JsonPtr& doc) {
#define BACKEND_TYPE(Cls, ...) visit(Cls(doc), 0);
#include "backend/api/types/BackendTypes.def"
#undef BACKEND_TYPE
#define BACKEND_RESPONSE(Cls, ...) visit(Cls(doc), 0);
#include "backend/api/responses/BackendResponses.def"
#undef BACKEND_RESPONSE
#define BACKEND_MESSAGE(Cls, ...) visit(Cls(doc), 0);
#include "backend/api/messages/BackendMessages.def"
#undef BACKEND_MESSAGE
}

}  // namespace fuzzvisit
