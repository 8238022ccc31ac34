#pragma once
// Certificates made at run time for the TLS tests: a certificate authority
// of the test's own and server certificates it signs, as PEM texts. Nothing
// is read from or written to the machine's trust store.

#include <string>
#include <vector>

namespace testing_support {

struct TestCertificate {
    std::string certificatePem;
    std::string privateKeyPem;
};

class TestCertificateAuthority {
public:
    TestCertificateAuthority();

    const std::string& certificatePem() const { return ca_.certificatePem; }
    // A server certificate for these names ("127.0.0.1" and other IP
    // addresses become IP entries, the rest DNS entries), signed by this CA.
    TestCertificate issue(const std::vector<std::string>& names) const;
    // Writes the CA's certificate to `path` (a CA file a client can trust).
    bool writeCertificate(const std::string& path) const;

private:
    TestCertificate ca_;
};

} // namespace testing_support
