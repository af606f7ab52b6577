/*
 * Computes a keyed digest with OpenSSL and turns its raw bytes into text that can stand in a JSON
 * frame.
 */
#include "backend/BackendCrypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace backend {

std::string BackendCrypto::hmacSha256(const std::string& key, const std::string& message) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &len)) {
        throw std::runtime_error("HMAC-SHA-256 failed");
    }
    // The length is passed because the digest is binary and may contain zero bytes.
    return std::string(reinterpret_cast<char*>(out), len);
}

std::string BackendCrypto::base64(const std::string& bytes) {
    // Four characters for each started group of 3 bytes, plus the NUL that EVP_EncodeBlock writes:
    // 32 bytes need 4 * 11 + 1 = 45, and the resize below leaves 44.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string BackendCrypto::hmacSha256Base64(const std::string& key, const std::string& message) {
    return base64(hmacSha256(key, message));
}

}  // namespace backend
