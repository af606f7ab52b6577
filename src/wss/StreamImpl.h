#pragma once
// The inside of wss::Stream, shared by its source files. The stream's operations are
// spread over several files because each instantiates a large part of Beast: apart, they
// compile side by side.
#include "wss/Stream.h"

#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <optional>

namespace wss {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Stream::Impl {
    websocket::stream<beast::ssl_stream<beast::tcp_stream>> ws;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::string_body>> parser;
    std::optional<http::request<http::string_body>> request;
    // Client side: the request and answer of asyncGet.
    std::optional<http::request<http::empty_body>> getRequest;
    std::optional<http::response<http::string_body>> getResponse;
    std::optional<http::response<http::string_body>> response;
    std::function<void()> onPong;

    Impl(asio::io_context& ioc, ssl::context& tls) : ws(ioc, tls) {}
    Impl(tcp::socket socket, ssl::context& tls) : ws(std::move(socket), tls) {}

    beast::tcp_stream& lowest() { return beast::get_lowest_layer(ws); }
    beast::ssl_stream<beast::tcp_stream>& tls() { return ws.next_layer(); }
};

}  // namespace wss
