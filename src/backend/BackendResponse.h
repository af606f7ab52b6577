#pragma once
// BackendResponse: an answer of the backend (or the time-out object that the client makes),
// read through "error" and "scriptData"; the base of the typed responses and messages.
#include "backend/BackendData.h"

namespace backend {

class BackendResponse : public BackendData {
public:
    explicit BackendResponse(JsonPtr pData) : BackendData(std::move(pData)) {}

    // True when the answer has an "error" member of its own, whatever its value.
    bool HasErrors() const;
    // The "error" member itself; null when absent.
    JsonPtr getErrors() const { return getAttribute("error"); }
    // The "scriptData" member itself (the answer of the backend's own script); null when absent.
    JsonPtr getScriptData() const { return getAttribute("scriptData"); }
};

}  // namespace backend
