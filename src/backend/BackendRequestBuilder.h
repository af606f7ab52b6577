#pragma once
// BackendRequestBuilder: the factory of requests bound to one client, one `create...`
// operation per request type; every call makes a new request.
#include <memory>

#include "backend/api/requests/BackendRequests.h"

namespace backend {

class BackendRequestBuilder {
public:
    explicit BackendRequestBuilder(BackendClientLink client) : vClient(std::move(client)) {}

#define BACKEND_REQUEST(Cls, ...) \
    std::shared_ptr<Cls> create##Cls() const { return std::make_shared<Cls>(vClient); }
#include "backend/api/requests/BackendRequests.def"
#undef BACKEND_REQUEST

    BackendClientLink vClient;
};

}  // namespace backend
