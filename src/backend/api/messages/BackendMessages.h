#pragma once
// The pushed messages of the backend, one class per row of BackendMessages.def: read-only
// views over the pushed object, whose "@class" is the class's MESSAGE_TYPE.
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendResponse.h"
#include "backend/api/types/BackendTypes.h"

namespace backend {

#include "backend/api/GetterMacros.h"
#define BACKEND_MESSAGE(Cls, ...)                                  \
    class Cls : public BackendResponse {                           \
    public:                                                        \
        static constexpr const char* TYPE_NAME = #Cls;             \
        static constexpr const char* MESSAGE_TYPE = "." #Cls;      \
        explicit Cls(JsonPtr d) : BackendResponse(std::move(d)) {} \
        __VA_ARGS__                                                \
    };
#include "backend/api/messages/BackendMessages.def"
#undef BACKEND_MESSAGE
#include "backend/api/GetterMacrosEnd.h"

}  // namespace backend
