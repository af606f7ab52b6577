/*
 * Builds P-256 certificates in memory with OpenSSL and returns them as PEM text. Both public
 * makers go through build(): an authority signs itself, while a server certificate is signed with
 * the key read back from the authority's PEM. OpenSSL objects are held in unique pointers, so they
 * are released when a check throws. Only the PEM text leaves these functions, apart from the file
 * that writeTempFile() creates for code that needs a path.
 */
#include "runtime_net/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace testnet {

namespace {

// Makes an OpenSSL free function part of the deleter's type, so the unique pointers store no
// function pointer.
template <class T, void (*F)(T*)>
struct Deleter {
    void operator()(T* p) const { F(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The pointer refers to the BIO's own buffer and the text has no terminating zero, so it is copied
// by length before the BIO is freed.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long len = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(len));
}

KeyPtr readKey(const std::string& pem) {
    // The BIO reads straight from the string without copying it, so the string must outlive the
    // parse.
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    check(key != nullptr, "read key");
    return key;
}

CertPtr readCert(const std::string& pem) {
    BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    check(cert != nullptr, "read certificate");
    return cert;
}

// The context gives OpenSSL both certificates, because some values are computed from them: "hash"
// needs the subject's public key, so the key must be set before this call. X509_add_ext stores a
// copy, which is why the extension is freed here.
void addExt(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A null issuer and issuer key make the certificate self-signed. The alternative name is used only
// when authority is false.
KeyAndCert build(const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey, bool authority,
                 const std::string& altName) {
    // Shared by all calls, so certificates made in one process get different serial numbers: 1000,
    // 1001 and so on.
    static std::atomic<long> serial{1000};
    KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    CertPtr cert(X509_new());
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial++);
    // Valid from an hour ago until a day from now, so a slightly late clock does not reject a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    // For an authority the signer is the certificate itself, so its subject name must be filled in
    // before it is copied as the issuer name.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (authority) {
        addExt(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExt(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExt(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExt(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExt(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExt(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExt(cert.get(), signer, NID_subject_alt_name, altName.c_str());
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    // X509_sign returns the signature's size, or 0 on failure.
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key.get(), EVP_sha256()) > 0, "sign");

    KeyAndCert out;
    BioPtr keyBio(BIO_new(BIO_s_mem()));
    // No cipher is given, so the key is written unencrypted and can be read back without a
    // password.
    PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    out.keyPem = bioText(keyBio.get());
    BioPtr certBio(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(certBio.get(), cert.get());
    out.certPem = bioText(certBio.get());
    return out;
}

}  // namespace

KeyAndCert TestCertificates::makeAuthority(const std::string& commonName) {
    return build(commonName, nullptr, nullptr, true, "");
}

KeyAndCert TestCertificates::makeServer(const KeyAndCert& authority, const std::string& host) {
    CertPtr issuer = readCert(authority.certPem);
    KeyPtr issuerKey = readKey(authority.keyPem);
    bool ip = host.find_first_not_of("0123456789.") == std::string::npos;
    std::string alt = (ip ? "IP:" : "DNS:") + host;
    return build(host, issuer.get(), issuerKey.get(), false, alt);
}

std::string TestCertificates::writeTempFile(const std::string& stem, const std::string& text) {
    static std::atomic<int> counter{0};
    const char* dir = std::getenv("TMPDIR");
    // The process id separates test programs running at once, and the counter separates calls
    // within one. With TMPDIR unset or empty, the stem "ca" in process 4242 first gives
    // "/tmp/brobs-ca-4242-0.pem". The caller removes the file.
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/brobs-" + stem + "-" + std::to_string(::getpid()) +
                       "-" + std::to_string(counter++) + ".pem";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    check(static_cast<bool>(out), "write temporary file");
    return path;
}

}  // namespace testnet
