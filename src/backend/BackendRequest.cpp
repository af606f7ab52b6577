/*
 * Starts each request as an empty JSON object and sends it through a weak link to its client.
 */
#include "backend/BackendRequest.h"

#include <stdexcept>

#include "backend/BackendClient.h"

namespace backend {

BackendRequest::BackendRequest(BackendClientLink client)
    : BackendData(std::make_shared<Json>(Json::object())), vClient(std::move(client)) {}

void BackendRequest::send(Callback cb) {
    auto link = vClient.lock();
    // Both the link and the pointer it holds are checked before the callback is stored, so a
    // failed send leaves the earlier callback.
    if (!link || !*link) throw std::logic_error("BackendRequest.send: the request has no client");
    callback = std::move(cb);
    (*link)->send(shared_from_this());
}

Json BackendRequest::toArray(const std::vector<std::string>* list) {
    Json out = Json::array();
    if (list) {
        for (const auto& s : *list) out.push_back(s);
    }
    return out;
}

}  // namespace backend
