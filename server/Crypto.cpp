/*
 * Wraps OpenSSL's HMAC, digest, Base64 and random functions so that callers pass string views and
 * get strings back. Raw bytes travel in std::string, and hex or base64 turns them into text where
 * a method promises text. A failed hash or random draw throws, so a caller does not go on with a
 * value that was never produced.
 */
#include "server/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace srv {

std::string Crypto::hmac(std::string_view key, std::string_view message) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &len)) {
        throw std::runtime_error("HMAC-SHA-256 failed");
    }
    return std::string(reinterpret_cast<const char*>(out), len);
}

std::string Crypto::hmacBase64(std::string_view key, std::string_view message) { return base64(hmac(key, message)); }

std::string Crypto::base64(std::string_view bytes) {
    // Each started group of 3 bytes gives 4 characters, and EVP_EncodeBlock adds a terminating
    // zero: 4 bytes need 4 * 2 + 1 = 9, cut to 8 by the resize.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string Crypto::sha256Hex(std::string_view bytes) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), out, &len, EVP_sha256(), nullptr)) {
        throw std::runtime_error("SHA-256 failed");
    }
    return hex(std::string_view(reinterpret_cast<const char*>(out), len));
}

std::string Crypto::hex(std::string_view bytes) {
    static constexpr char DIGIT[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Reading bytes as unsigned keeps the shifted index within 0 to 15: 0xAF gives "a", then "f".
    for (unsigned char c : bytes) {
        out += DIGIT[c >> 4];
        out += DIGIT[c & 15];
    }
    return out;
}

std::string Crypto::randomBytes(std::size_t count) {
    std::string out(count, '\0');
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("random generator failed");
    }
    return out;
}

std::string Crypto::randomText(std::size_t length, std::string_view alphabet) {
    // Each character comes from one random byte: an empty alphabet has nothing to draw, and
    // one of more than 256 characters could never be drawn whole (the rejection limit would be
    // 0 and the loop would never end).
    if (alphabet.empty() || alphabet.size() > 256) {
        throw std::invalid_argument("randomText: the alphabet must hold 1 to 256 characters, not " +
                                    std::to_string(alphabet.size()));
    }
    std::string out;
    out.reserve(length);
    // The largest multiple of the alphabet size that fits in 256. For 62 characters it is 248:
    // bytes 248 to 255 are dropped, or the first 8 characters would come up more often.
    const auto limit = static_cast<unsigned>(256 - (256 % alphabet.size()));
    while (out.size() < length) {
        // Rejected bytes can leave a batch short, so the outer loop draws another.
        for (unsigned char c : randomBytes(length)) {
            if (c < limit && out.size() < length) out += alphabet[c % alphabet.size()];
        }
    }
    return out;
}

std::string Crypto::randomToken(std::size_t bytes) { return hex(randomBytes(bytes)); }

bool Crypto::equalsConstantTime(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp needs equal lengths; a difference in length is therefore revealed at once.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace srv
