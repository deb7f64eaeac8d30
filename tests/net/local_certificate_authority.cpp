/*
 * Builds a self-signed root certificate in memory and uses its key to sign server certificates,
 * handing results out as PEM text. Both kinds start in new_certificate, then get an issuer name
 * and extensions, and are signed last because the signature covers everything set before it. The
 * root's subject name and key identifier are copied into what it issues, so the constructor must
 * have set them first. A failed check throws std::runtime_error.
 */
#include "net/local_certificate_authority.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>

namespace quillmere::testing {
namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        throw std::runtime_error(std::string("test certificate: ") + what);
    }
}

// The caller owns the returned key and must free it.
EVP_PKEY* new_key() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    require(key != nullptr, "key generation failed");
    return key;
}

// Serials start at 1 and are shared by all authorities in the process; the atomic counter keeps
// them distinct across threads.
long next_serial() {
    static std::atomic<long> serial{1};
    return serial++;
}

// `value` uses OpenSSL's configuration syntax. The context supplies both certificates, because
// "hash" is computed from the subject's public key and "keyid:always" is read from the issuer. For
// a root, both are the same certificate.
void add_extension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    require(extension != nullptr, "bad extension");
    const int added = X509_add_ext(certificate, extension, -1);
    // X509_add_ext stores a copy, so this one is freed whether or not adding worked, and before
    // the check can throw.
    X509_EXTENSION_free(extension);
    require(added == 1, "extension not added");
}

// A certificate for `key` named `common_name`, valid from an hour ago for a day; the issuer
// fields are filled in by the caller.
X509* new_certificate(EVP_PKEY* key, const std::string& common_name) {
    X509* certificate = X509_new();
    require(certificate != nullptr, "out of memory");
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), next_serial());
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24L * 3600);
    // The certificate takes its own reference, so the caller still has to free `key`.
    X509_set_pubkey(certificate, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                               0);
    return certificate;
}

// The text is copied out before BIO_free, since `data` points into the BIO's own memory.
template <typename Writer>
std::string to_pem(Writer write) {
    BIO* memory = BIO_new(BIO_s_mem());
    require(memory != nullptr, "out of memory");
    const bool written = write(memory) == 1;
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory, &data);
    std::string pem(data, static_cast<std::size_t>(size));
    BIO_free(memory);
    require(written, "PEM encoding failed");
    return pem;
}

}  // namespace

// key_ is declared before certificate_ and so is initialised first; swapping the members would
// pass an empty key here.
LocalCertificateAuthority::LocalCertificateAuthority(const std::string& name)
    : key_(new_key()), certificate_(new_certificate(key_.get(), name)) {
    X509* certificate = certificate_.get();
    X509_set_issuer_name(certificate, X509_get_subject_name(certificate));
    add_extension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign");
    // Issued certificates refer to this identifier through "keyid:always", which fails when the
    // issuer has none.
    add_extension(certificate, certificate, NID_subject_key_identifier, "hash");
    require(X509_sign(certificate, key_.get(), EVP_sha256()) > 0, "signing failed");
}

std::string LocalCertificateAuthority::certificate_pem() const {
    return to_pem([this](BIO* out) { return PEM_write_bio_X509(out, certificate_.get()); });
}

// Each call makes a fresh key, and only the PEM copies outlive it.
ServerIdentity LocalCertificateAuthority::issue_server_identity(
    const std::string& alt_names) const {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(new_key());
    std::unique_ptr<X509, CertificateDeleter> certificate(
        new_certificate(key.get(), "loopback test server"));
    X509* leaf = certificate.get();
    X509_set_issuer_name(leaf, X509_get_subject_name(certificate_.get()));
    add_extension(leaf, certificate_.get(), NID_basic_constraints, "critical,CA:FALSE");
    add_extension(leaf, certificate_.get(), NID_key_usage, "critical,digitalSignature");
    add_extension(leaf, certificate_.get(), NID_ext_key_usage, "serverAuth");
    // Clients match the host they dialled against these names; the common name above is not a host
    // name.
    add_extension(leaf, certificate_.get(), NID_subject_alt_name, alt_names.c_str());
    add_extension(leaf, certificate_.get(), NID_authority_key_identifier, "keyid:always");
    require(X509_sign(leaf, key_.get(), EVP_sha256()) > 0, "signing failed");

    ServerIdentity identity;
    identity.certificate_pem = to_pem([leaf](BIO* out) { return PEM_write_bio_X509(out, leaf); });
    identity.private_key_pem = to_pem([&key](BIO* out) {
        // With no cipher given the key is written unencrypted, so it loads without a passphrase.
        return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return identity;
}

}  // namespace quillmere::testing
