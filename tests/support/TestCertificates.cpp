/*
 * Builds a P-256 certificate authority in memory with OpenSSL and issues server certificates
 * signed by it, all handed around as PEM text. The constructor makes a self-signed CA certificate
 * with CA and key-usage extensions and keeps its certificate and key as PEM. issue parses both
 * back, makes a fresh key and a certificate naming the CA as issuer, adds alternative names and
 * server extensions, then signs with the CA key. Each failing OpenSSL call checked here becomes a
 * std::runtime_error, and unique_ptrs with OpenSSL deleters free what was made when one is thrown.
 */
#include "tests/support/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace testing_support {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Certificate = std::unique_ptr<X509, X509Free>;

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test certificate: ") + what);
    }
}

std::string bioText(BIO* bio) {
    char* data = nullptr;
    // The pointer refers to the memory BIO's own buffer and the return value is its length; the
    // string copies it before the BIO is freed.
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, std::size_t(size));
}

std::string pem(X509* certificate) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), certificate) == 1, "certificate PEM");
    return bioText(bio.get());
}

std::string pem(EVP_PKEY* key) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // No cipher and no password, so the key is written unencrypted.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    return bioText(bio.get());
}

Key readKey(const std::string& text) {
    // A read-only memory BIO over the string's bytes; the string outlives the parse because both
    // end within this call.
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(text.data(), int(text.size())));
    Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    check(bool(key), "read key");
    return key;
}

Certificate readCertificate(const std::string& text) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(text.data(), int(text.size())));
    Certificate certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    check(bool(certificate), "read certificate");
    return certificate;
}

void addExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    // With no configuration database every value must be complete in itself; passing the issuer
    // lets extensions such as key identifiers be derived from it.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "extension");
    // X509_add_ext adds its own copy, so the extension made here is freed right after; -1 appends
    // it last.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

bool isIpAddress(const std::string& name) {
    unsigned char buffer[16];
    // Tried as IPv4 and then as IPv6; 16 bytes holds either binary form. "::1" fails the first
    // test and passes the second.
    return ::inet_pton(AF_INET, name.c_str(), buffer) == 1 ||
           ::inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

// A certificate for `subjectName` valid from an hour ago for a day, issued by
// `issuer` (by itself when none is given); signed afterwards.
Certificate makeCertificate(EVP_PKEY* key, const std::string& subjectName, X509* issuer, long serial) {
    Certificate certificate(X509_new());
    X509* x = certificate.get();
    // The value 2 marks an X.509 v3 certificate, the version that carries extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Starts an hour in the past, leaving room for clocks that differ between signer and verifier.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(subjectName.c_str()), -1, -1, 0);
    // With no issuer the certificate's own subject becomes its issuer, making it self-signed.
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    return certificate;
}

void sign(X509* certificate, EVP_PKEY* key) {
    check(X509_sign(certificate, key, EVP_sha256()) > 0, "sign");
}

} // namespace

TestCertificateAuthority::TestCertificateAuthority() {
    Key key(EVP_EC_gen("P-256"));
    check(bool(key), "CA key");
    auto certificate = makeCertificate(key.get(), "Scribora Test CA", nullptr, 1);
    // The certificate is its own issuer here, so the "hash" subject key identifier comes from its
    // own public key.
    addExtension(certificate.get(), certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(certificate.get(), certificate.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(certificate.get(), certificate.get(), NID_subject_key_identifier, "hash");
    // Signed last, because the signature covers the extensions added above.
    sign(certificate.get(), key.get());
    ca_ = {pem(certificate.get()), pem(key.get())};
}

TestCertificate TestCertificateAuthority::issue(const std::vector<std::string>& names) const {
    check(!names.empty(), "no names");
    const auto caKey = readKey(ca_.privateKeyPem);
    const auto caCertificate = readCertificate(ca_.certificatePem);
    Key key(EVP_EC_gen("P-256"));
    check(bool(key), "server key");
    // Serials start at 101 and rise by one with each issue in the process, so they never meet the
    // CA's serial 1.
    static long serial = 100;
    auto certificate = makeCertificate(key.get(), names.front(), caCertificate.get(), ++serial);
    std::string alternativeNames;
    for (const auto& name : names) {
        alternativeNames +=
            (alternativeNames.empty() ? "" : ",") + std::string(isIpAddress(name) ? "IP:" : "DNS:") + name;
    }
    addExtension(certificate.get(), caCertificate.get(), NID_subject_alt_name, alternativeNames);
    addExtension(certificate.get(), caCertificate.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(certificate.get(), caCertificate.get(), NID_ext_key_usage, "serverAuth");
    sign(certificate.get(), caKey.get());
    // The caller gets the new server key with its certificate; the CA key stays inside this
    // object.
    return {pem(certificate.get()), pem(key.get())};
}

bool TestCertificateAuthority::writeCertificate(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << ca_.certificatePem;
    // True only when the file opened and both the write and the flush succeeded.
    return bool(out.flush());
}

} // namespace testing_support
