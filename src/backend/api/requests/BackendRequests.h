#pragma once
// The request types of the backend, one class per row of BackendRequests.def: the wire
// object's "@class", one chained setter per field and a send whose callback receives the
// type's response.
#include <cstddef>
#include <string>
#include <vector>

#include "backend/BackendRequest.h"
#include "backend/api/responses/BackendResponses.h"

namespace backend {

#include "backend/api/SetterMacros.h"
#define BACKEND_REQUEST(Cls, Response, ...)                                                           \
    class Cls : public BackendRequestOf<Cls, Response> {                                              \
    public:                                                                                           \
        using SelfType = Cls;                                                                         \
        static constexpr const char* TYPE_NAME = #Cls;                                                \
        static constexpr const char* CLASS_NAME = "." #Cls;                                           \
        explicit Cls(BackendClientLink client) : BackendRequestOf<Cls, Response>(std::move(client)) { \
            (*data)["@class"] = CLASS_NAME;                                                           \
        }                                                                                             \
        __VA_ARGS__                                                                                   \
    };
#include "backend/api/requests/BackendRequests.def"
#undef BACKEND_REQUEST
#include "backend/api/SetterMacrosEnd.h"

}  // namespace backend
