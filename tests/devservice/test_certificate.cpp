/*
 * Builds a P-256 key and a certificate for localhost signed with that same key, then writes both
 * as PEM files for a server to load. Steps that can leave nothing usable go through one check that
 * throws, and owning pointers release the OpenSSL objects and the files on every way out.
 */
#include "test_certificate.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace corvel::devservice::testing {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct FileClose {
  void operator()(FILE* file) const { std::fclose(file); }
};

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

}  // namespace

CertificateFiles WriteSelfSignedCertificate(const std::filesystem::path& directory) {
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation");
  std::unique_ptr<X509, CertFree> cert(X509_new());
  Check(cert != nullptr, "certificate allocation");
  // X.509 versions count from zero, so 2 means version 3.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
  // Valid from a minute ago, so a small clock difference does not make it not yet valid, until a
  // day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  // Issuer equal to subject is what marks it as self-signed.
  X509_set_issuer_name(cert.get(), name);
  // The signature covers the fields set above, so it has to come last.
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");

  CertificateFiles files{directory / "cert.pem", directory / "key.pem"};
  std::unique_ptr<FILE, FileClose> certOut(std::fopen(files.certificate.c_str(), "wb"));
  Check(certOut && PEM_write_X509(certOut.get(), cert.get()) == 1, "writing the certificate");
  std::unique_ptr<FILE, FileClose> keyOut(std::fopen(files.privateKey.c_str(), "wb"));
  Check(keyOut && PEM_write_PrivateKey(keyOut.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "writing the key");
  return files;
}

}  // namespace corvel::devservice::testing
