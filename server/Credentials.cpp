/*
 * Makes on first use, and reloads afterwards, the secrets and TLS files kept in the server's data
 * directory. ensure loads or creates three one-line secrets, then builds a CA and a localhost
 * certificate signed by it when any of the four PEM files is missing. Content goes to a temporary
 * beside its target, is flushed, and is then renamed over it, so a reader finds the old file or
 * the new one but not half of either. Failures to generate, read or write are thrown.
 */
#include "server/Credentials.h"

#include "server/Crypto.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace srv {
namespace {

namespace fs = std::filesystem;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

KeyPtr makeKey() {
    KeyPtr key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "key");
    return key;
}

// The value is in OpenSSL's configuration syntax. "hash" and "keyid" are computed from the
// certificates in the context, so the subject's public key must already be set and the issuer must
// already carry its own key identifier. X509_add_ext stores a copy, which is why the extension is
// freed here.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A null issuer makes a self-signed certificate; issuerKey must then be the same key as key, or
// the signature would not match the public key inside.
CertPtr makeCert(const char* commonName, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, long days, bool isCa) {
    CertPtr cert(X509_new(), X509_free);
    check(cert != nullptr, "certificate");
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    std::string serial = Crypto::randomBytes(16);
    // With the top bit clear, the serial fits in 16 bytes of DER; with it set, a zero byte would
    // have to go in front to keep the number positive.
    serial[0] = static_cast<char>(serial[0] & 0x7f);
    BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(serial.data()), 16, nullptr);
    check(bn != nullptr && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get())) != nullptr, "serial");
    BN_free(bn);
    // Validity starts an hour ago, so a client whose clock runs slightly behind still accepts the
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("brobs local backend"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    if (isCa) {
        // A path length of 0 lets this CA sign server certificates but no further CA below it.
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        // TLS clients match the host against these names, so a connection made under another name
        // or address fails verification even though the chain is valid.
        addExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    // Signing comes last because the signature covers every field set above. X509_sign returns the
    // signature's size, or 0 on failure, hence the comparison with 0.
    check(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "signature");
    return cert;
}

std::string certPem(X509* cert) {
    BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
    check(PEM_write_bio_X509(bio.get(), cert) == 1, "PEM");
    char* data = nullptr;
    // The pointer refers to memory the BIO owns, so the text is copied out before the BIO is freed
    // on return.
    long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(n));
}

std::string keyPem(EVP_PKEY* key) {
    BioPtr bio(BIO_new(BIO_s_mem()), BIO_free);
    // A null cipher leaves the private key unencrypted in the PEM, so its secrecy rests on the
    // mode of the file it is written to.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "PEM");
    char* data = nullptr;
    long n = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(n));
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Reads a one-line secret file, or makes one with `make` when it is missing.
template <class Make>
std::string loadOrMake(const fs::path& file, unsigned mode, bool& created, Make make) {
    // An existing file always wins. One that is blank after trimming is an error rather than a
    // reason to make a new secret, since replacing it would silently change what clients must
    // present.
    if (fs::exists(file)) {
        std::string value = trimmed(Credentials::readFile(file));
        if (value.empty()) throw std::runtime_error("empty secret file: " + file.string());
        return value;
    }
    std::string value = make();
    Credentials::writeFileAtomic(file, value + "\n", mode);
    // The flag is only ever raised, so several calls can share it and it tells whether at least
    // one file was made.
    created = true;
    return value;
}

}  // namespace

std::string Credentials::readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

namespace {

// One hook for the whole process, built on first use; while it is empty, writes run normally.
Credentials::WriteFault& writeFault() {
    static Credentials::WriteFault fault;
    return fault;
}

std::runtime_error writeError(const std::string& what, int error) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

// Writes `content` to `<path>.tmp` with `mode` from the start, flushed to the disk, and returns
// its name; on failure removes what it wrote and throws.
fs::path writeTemporary(const fs::path& path, const std::string& content, unsigned mode) {
    fs::path tmp = path;
    tmp += ".tmp";
    ::unlink(tmp.c_str());
    // O_EXCL refuses an existing name, which is why a leftover temporary is unlinked first. It
    // also ensures that the file is new, so a secret is not written into a file with wider
    // permissions or through a link.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) throw writeError("cannot write " + tmp.string(), errno);
    // The error number is passed in by value because close and unlink may overwrite errno before
    // the message is built.
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return writeError("cannot write " + tmp.string(), error);
    };
    // An injected fault lets half of the content out first, as a disk that fills up would.
    bool faulty = writeFault() && writeFault()(path);
    std::size_t size = faulty ? content.size() / 2 : content.size();
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, content.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that makes no progress counts as a full disk; otherwise the loop could spin
        // forever. Short writes simply continue from done.
        if (n <= 0) throw fail(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    if (faulty) throw fail(ENOSPC);
    // The umask may have removed bits from the mode given to open, so fchmod sets it exactly. The
    // fsync must come before the rename, or a crash could leave the final name pointing at
    // incomplete data.
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0 || ::fsync(fd) != 0) throw fail(errno);
    // close can report a delayed write error. The fail helper is not used here because it would
    // close the descriptor a second time.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(tmp.c_str());
        throw writeError("cannot write " + tmp.string(), error);
    }
    return tmp;
}

// Puts written temporaries in place of their files, then flushes the folder's entries.
void replace(const std::vector<std::pair<fs::path, fs::path>>& written) {
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (::rename(written[i].first.c_str(), written[i].second.c_str()) != 0) {
            int error = errno;
            // Temporaries from the failed one on are removed; files renamed before it keep their
            // new content.
            for (std::size_t j = i; j < written.size(); ++j) ::unlink(written[j].first.c_str());
            throw writeError("cannot replace " + written[i].second.string(), error);
        }
    }
    if (written.empty()) return;
    // Only the first target's folder is flushed, so all files of one call must share a folder. A
    // failure here is ignored, as the files are already in place.
    int dir = ::open(written.front().second.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

void Credentials::setWriteFaultForTests(WriteFault fault) { writeFault() = std::move(fault); }

void Credentials::writeFileAtomic(const fs::path& path, const std::string& content, unsigned mode) {
    replace({{writeTemporary(path, content, mode), path}});
}

void Credentials::writeFilesAtomic(const std::vector<File>& files) {
    std::vector<std::pair<fs::path, fs::path>> written;
    try {
        for (const File& f : files) written.emplace_back(writeTemporary(f.path, f.content, f.mode), f.path);
    } catch (...) {
        // The temporary that failed has already removed itself, so only the earlier ones are left
        // to delete.
        for (const auto& w : written) ::unlink(w.first.c_str());
        throw;
    }
    replace(written);
}

Credentials Credentials::ensure(const fs::path& dataDir) {
    // A directory made here is private to its owner; an existing one keeps its permissions
    // (the secrets inside are 0600 whatever the directory allows).
    if (!fs::exists(dataDir)) {
        fs::create_directories(dataDir);
        ::chmod(dataDir.c_str(), 0700);
    }
    Credentials c;
    c.appSecretFile = dataDir / "app-secret";
    c.apiKeyFile = dataDir / "api-key";
    c.caFile = dataDir / "ca.pem";
    c.certChainFile = dataDir / "server.pem";
    c.keyFile = dataDir / "server-key.pem";
    c.appSecret = loadOrMake(c.appSecretFile, 0600, c.createdNow, [] { return Crypto::randomText(32, Crypto::ALNUM); });
    // Twelve characters: six digits, then six drawn from upper-case letters and digits.
    c.apiKey = loadOrMake(c.apiKeyFile, 0600, c.createdNow, [] {
        return Crypto::randomText(6, Crypto::DIGITS) + Crypto::randomText(6, Crypto::UPPER_DIGITS);
    });
    c.socialSecret = loadOrMake(dataDir / "social-secret", 0600, c.createdNow, [] { return Crypto::randomToken(32); });

    fs::path caKeyFile = dataDir / "ca-key.pem";
    // One missing file remakes all four, because keys and certificates must match. The CA changes
    // too, so a client that trusted the previous ca.pem must be given the new one.
    if (!fs::exists(c.caFile) || !fs::exists(caKeyFile) || !fs::exists(c.certChainFile) || !fs::exists(c.keyFile)) {
        KeyPtr caKey = makeKey();
        CertPtr ca = makeCert("brobs local backend CA", caKey.get(), nullptr, caKey.get(), 3650, true);
        KeyPtr key = makeKey();
        CertPtr cert = makeCert("localhost", key.get(), ca.get(), caKey.get(), 825, false);
        // The four belong together: none is replaced unless all of them could be written.
        writeFilesAtomic({{caKeyFile, keyPem(caKey.get()), 0600},
                          {c.keyFile, keyPem(key.get()), 0600},
                          {c.caFile, certPem(ca.get()), 0644},
                          {c.certChainFile, certPem(cert.get()) + certPem(ca.get()), 0644}});
        c.createdNow = true;
    }
    return c;
}

}  // namespace srv
