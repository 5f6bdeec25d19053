/*
 * Verifies a downloaded archive against a checksum text using SHA-256 from the OpenSSL functions
 * that tls::openssl() provides. verify_sha256_checksum takes the first whitespace-separated token
 * of the text, lowercased, as the expected digest. sha256_file_hex hashes the descriptor in 64 KiB
 * reads from offset 0 and returns lowercase hex. The two strings are then compared exactly. A
 * malformed or mismatching checksum is a user error; a failure while hashing is the I/O error
 * "Checksum computation failed".
 */
#include "commands/update/checksum.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <vector>

#include "platform/unique_fd.h"
#include "tls/openssl_library.h"

namespace brv::commands::update {
namespace {

// These are the same six characters as std::isspace in the C locale, but the result does not
// depend on the current locale.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Example: "  ABC123  archive.tar.gz\n" gives "abc123"; white space alone gives an empty string.
std::string first_token_lower(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && is_space(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && !is_space(text[end])) ++end;
  std::string token(text.substr(start, end - start));
  for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return token;
}

CliError computation_failed(error::SourcePtr source) {
  return CliError::io("Checksum computation failed", std::move(source));
}

}  // namespace

Result<std::string> sha256_file_hex(int fd) {
  const tls::OpenSsl& ssl = tls::openssl();
  // The unique_ptr frees the digest context on every return path.
  std::unique_ptr<EVP_MD_CTX, decltype(ssl.EVP_MD_CTX_free)> md(ssl.EVP_MD_CTX_new(), ssl.EVP_MD_CTX_free);
  if (!md || ssl.EVP_DigestInit_ex(md.get(), ssl.EVP_sha256(), nullptr) != 1) {
    return computation_failed(error::ErrorSource::make("SHA-256 could not be started"));
  }
  std::vector<char> buffer(1 << 16);
  // pread with an explicit offset starts at byte 0 and leaves the descriptor's own position
  // unmoved. An EINTR retry rereads the same offset.
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return computation_failed(error::ErrorSource::from_errno(errno));
    }
    // A read of zero bytes is end of file.
    if (n == 0) break;
    offset += n;
    if (ssl.EVP_DigestUpdate(md.get(), buffer.data(), static_cast<std::size_t>(n)) != 1) {
      return computation_failed(error::ErrorSource::make("SHA-256 update failed"));
    }
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (ssl.EVP_DigestFinal_ex(md.get(), digest, &length) != 1) {
    return computation_failed(error::ErrorSource::make("SHA-256 could not be finished"));
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first, so 32 digest bytes become 64 hex characters, and the byte 0xA5 becomes
    // "a5".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  return hex;
}

Status verify_sha256_checksum(int archive, std::string_view archive_name, std::string_view checksum_text) {
  const std::string expected = first_token_lower(checksum_text);
  // An empty or all-white-space checksum text fails before the archive is read.
  if (expected.empty()) return CliError::make(CliError::Kind::User, "Invalid checksum file format");
  BRV_TRY(std::string actual, sha256_file_hex(archive));
  // Any other expected text, a truncated digest for example, simply fails this comparison.
  if (actual != expected) {
    return CliError::make(CliError::Kind::User, "Checksum verification failed for " + std::string(archive_name) +
                                                    " (expected " + expected + ", got " + actual + ")");
  }
  return {};
}

}  // namespace brv::commands::update
