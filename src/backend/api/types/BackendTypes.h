#pragma once
// The nested data types of the backend's answers and messages, one class per row of
// BackendTypes.def: read-only views over a nested JSON object.
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendData.h"

namespace backend {

#include "backend/api/GetterMacros.h"
#define BACKEND_TYPE(Cls, ...)                                           \
    class Cls : public BackendData {                                     \
    public:                                                              \
        static constexpr const char* TYPE_NAME = #Cls;                   \
        explicit Cls(JsonPtr d = nullptr) : BackendData(std::move(d)) {} \
        __VA_ARGS__                                                      \
    };
#include "backend/api/types/BackendTypes.def"
#undef BACKEND_TYPE
#include "backend/api/GetterMacrosEnd.h"

}  // namespace backend
