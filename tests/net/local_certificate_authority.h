#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace quillmere::testing {

// A server's certificate and private key, both as PEM text.
struct ServerIdentity {
    std::string certificate_pem;
    std::string private_key_pem;
};

// A throw-away certificate authority made in memory for one test run; nothing is installed
// anywhere, so only clients that are handed its certificate trust what it issues.
class LocalCertificateAuthority {
  public:
    explicit LocalCertificateAuthority(const std::string& name);

    std::string certificate_pem() const;

    // `alt_names` in subjectAltName form, such as "DNS:localhost,IP:127.0.0.1".
    ServerIdentity issue_server_identity(const std::string& alt_names) const;

  private:
    struct KeyDeleter {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    struct CertificateDeleter {
        void operator()(X509* certificate) const { X509_free(certificate); }
    };

    std::unique_ptr<EVP_PKEY, KeyDeleter> key_;
    std::unique_ptr<X509, CertificateDeleter> certificate_;
};

}  // namespace quillmere::testing
