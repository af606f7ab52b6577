#pragma once
// BackendRequest: a request's wire object with what it needs to be sent and answered: its
// time-out, the function that receives the answer and the client that sends it.
// BackendRequestOf adds the typed part shared by every request type: the chained setters'
// return type, setTimeoutSeconds and a send that hands the typed response to the caller.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendData.h"

namespace backend {

class BackendClient;
// The link from a request to its client; empty once the client is gone.
using BackendClientLink = std::weak_ptr<BackendClient*>;

class BackendRequest : public BackendData, public std::enable_shared_from_this<BackendRequest> {
public:
    using Callback = std::function<void(const JsonPtr&)>;

    explicit BackendRequest(BackendClientLink client);

    // The wire object itself.
    JsonPtr getData() const { return data; }
    int32_t getTimeoutSeconds() const { return timeoutSeconds; }
    // Stores the callback and hands the request to its client, which answers it exactly
    // once. Throws std::logic_error when the request has no client.
    void send(Callback callback);

    // A new JSON array of the list's texts; a null list gives an empty array.
    static Json toArray(const std::vector<std::string>* list);

    int32_t timeoutSeconds = 5;
    Callback callback;
    BackendClientLink vClient;
};

template <class Self, class Response>
class BackendRequestOf : public BackendRequest {
public:
    using ResponseType = Response;
    using BackendRequest::BackendRequest;

    Self& setTimeoutSeconds(int32_t seconds = 10) {
        timeoutSeconds = seconds;
        return self();
    }

    // Sends the request; the callback (which may be empty) receives the typed response of
    // the answer or of the time-out.
    void send(std::function<void(const Response&)> onAnswer) {
        if (!onAnswer) return BackendRequest::send(nullptr);
        BackendRequest::send([cb = std::move(onAnswer)](const JsonPtr& answer) { cb(Response(answer)); });
    }

protected:
    Self& self() { return static_cast<Self&>(*this); }
    Self& put(const char* key, Json value) {
        (*data)[key] = std::move(value);
        return self();
    }
    Self& putList(const char* key, const std::vector<std::string>* list) { return put(key, toArray(list)); }
    Self& putDate(const char* key, double ms) { return put(key, dateToRFC3339(ms)); }
};

}  // namespace backend
