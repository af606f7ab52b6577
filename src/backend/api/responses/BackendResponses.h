#pragma once
// The typed responses of the backend, one class per row of BackendResponses.def: read-only
// views over the answer object (or the client's time-out object).
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendResponse.h"
#include "backend/api/types/BackendTypes.h"

namespace backend {

#include "backend/api/GetterMacros.h"
#define BACKEND_RESPONSE(Cls, ...)                                 \
    class Cls : public BackendResponse {                           \
    public:                                                        \
        static constexpr const char* TYPE_NAME = #Cls;             \
        explicit Cls(JsonPtr d) : BackendResponse(std::move(d)) {} \
        __VA_ARGS__                                                \
    };
#include "backend/api/responses/BackendResponses.def"
#undef BACKEND_RESPONSE
#include "backend/api/GetterMacrosEnd.h"

}  // namespace backend
