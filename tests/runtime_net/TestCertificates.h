#pragma once
// Throw-away certificates made at test time with OpenSSL: an authority and server
// certificates that it signs for a chosen host (an IP address or a DNS name).
#include <string>

namespace testnet {

struct KeyAndCert {
    std::string keyPem;
    std::string certPem;
};

class TestCertificates {
public:
    // A new self-signed authority with the given common name.
    static KeyAndCert makeAuthority(const std::string& commonName);
    // A server certificate for `host`, signed by `authority`.
    static KeyAndCert makeServer(const KeyAndCert& authority, const std::string& host);
    // Writes `text` to a new file in the test's temporary folder and returns its path.
    static std::string writeTempFile(const std::string& stem, const std::string& text);
};

}  // namespace testnet
