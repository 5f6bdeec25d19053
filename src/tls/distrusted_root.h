#pragma once

#include <span>
#include <string>

struct x509_st;

namespace brv::tls {

// The one root certificate that is never trusted, whatever the trust store
// holds. It is matched by its public key, so a re-issued certificate with the
// same key is refused as well.
std::span<const unsigned char> distrusted_root_der();

// The DER form of the certificate's subject public key info (empty on failure).
std::string subject_public_key_info_der(const x509_st* cert);

// The distrusted root's subject public key info. Aborts if the embedded
// certificate cannot be read, which would be a build defect.
const std::string& distrusted_key_der();

// True when `cert` carries the distrusted root's public key.
bool is_distrusted(const x509_st* cert);

}  // namespace brv::tls
