// A throwaway self-signed certificate for the HTTPS listener in tests.
#pragma once

#include <filesystem>

namespace corvel::devservice::testing {

struct CertificateFiles {
  std::filesystem::path certificate;
  std::filesystem::path privateKey;
};

// Writes "cert.pem" and "key.pem" (a P-256 key) into `directory`; throws on failure.
CertificateFiles WriteSelfSignedCertificate(const std::filesystem::path& directory);

}  // namespace corvel::devservice::testing
