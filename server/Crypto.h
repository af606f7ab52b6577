#pragma once
// Small cryptographic helpers over OpenSSL: the handshake HMAC, Base64, random texts and
// digests. OpenSSL does the work; these wrappers only fix the encodings the protocol uses.
#include <cstddef>
#include <string>
#include <string_view>

namespace srv {

class Crypto {
public:
    // Base64 (RFC 4648 alphabet, with padding) of HMAC-SHA-256 keyed by `key` over `message`.
    static std::string hmacBase64(std::string_view key, std::string_view message);
    static std::string base64(std::string_view bytes);
    // Raw HMAC-SHA-256 (32 bytes).
    static std::string hmac(std::string_view key, std::string_view message);
    static std::string sha256Hex(std::string_view bytes);
    static std::string hex(std::string_view bytes);
    // Cryptographically random bytes; throws when the generator fails.
    static std::string randomBytes(std::size_t count);
    // `length` characters drawn uniformly from `alphabet` (rejection sampling, no modulo bias).
    // Throws std::invalid_argument for an empty alphabet or one of more than 256 characters.
    static std::string randomText(std::size_t length, std::string_view alphabet);
    static std::string randomToken(std::size_t bytes = 24);  // hex text
    // Comparison whose duration does not depend on where the texts differ.
    static bool equalsConstantTime(std::string_view a, std::string_view b);

    static constexpr std::string_view DIGITS = "0123456789";
    static constexpr std::string_view UPPER_DIGITS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr std::string_view ALNUM = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
};

}  // namespace srv
