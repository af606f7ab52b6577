#pragma once
// HMAC-SHA-256 and Base64 (RFC 4648 alphabet, with padding), through OpenSSL.
#include <string>

namespace backend {

class BackendCrypto {
public:
    static std::string hmacSha256(const std::string& key, const std::string& message);
    static std::string base64(const std::string& bytes);
    // Base64 of the HMAC-SHA-256 of `message` keyed by `key` (UTF-8 bytes of both).
    static std::string hmacSha256Base64(const std::string& key, const std::string& message);
};

}  // namespace backend
