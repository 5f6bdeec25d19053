/*
 * Test helpers for keys and client assertions: key files in several encodings are made by running
 * the openssl command, and a received compact JWS is taken apart and its signature checked against
 * the private key file it should have been signed with. split_jws decodes the three segments with
 * base64url_decode and keeps the encoded signing input, which verify_jws_signature then checks.
 * parse_form decodes the form body a token request carries. A failing openssl run throws, while a
 * malformed token or key yields nullopt or false.
 */
#include "support/signing_keys.h"

#include <memory>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "support/process.h"
#include "support/temp_dir.h"

namespace brv::testing {

// Runs with the process's own environment; a nonzero exit throws with the child's standard error
// text, so a test stops at the step that made no key.
void run_openssl(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"openssl"};
  argv.insert(argv.end(), args.begin(), args.end());
  ProcessResult result = run_process(argv, current_environment());
  if (result.exit_code != 0) throw std::runtime_error("openssl failed: " + result.err);
}

std::filesystem::path make_rsa_key(const std::filesystem::path& dir, const std::string& name, int bits) {
  const auto path = dir / name;
  // genpkey writes PKCS#8; bits is passed through as given, so openssl decides whether it accepts
  // the size.
  run_openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:" + std::to_string(bits), "-out",
               path.string()});
  return path;
}

std::filesystem::path make_rsa_key_traditional(const std::filesystem::path& dir, const std::string& name) {
  const auto path = dir / name;
  // genrsa -traditional writes the PKCS#1 form, and the size is fixed at 2048 bits.
  run_openssl({"genrsa", "-traditional", "-out", path.string(), "2048"});
  return path;
}

std::filesystem::path make_ec_key(const std::filesystem::path& dir, const std::string& name,
                                  const std::string& curve) {
  const auto path = dir / name;
  run_openssl({"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:" + curve, "-out", path.string()});
  return path;
}

std::filesystem::path make_ec_key_sec1(const std::filesystem::path& dir, const std::string& name,
                                       const std::string& curve) {
  const auto path = dir / name;
  // The curve name goes straight to -name, so it must be a name that ecparam itself knows.
  run_openssl({"ecparam", "-genkey", "-name", curve, "-out", path.string()});
  return path;
}

std::filesystem::path make_cert_then_key(const std::filesystem::path& dir, const std::string& name,
                                         const std::filesystem::path& key) {
  // The certificate is signed with key, is valid for one day and goes to a side file name.crt. The
  // returned file holds the certificate's text followed by the key file's text, and the key file
  // itself is left unchanged.
  const auto cert = dir / (name + ".crt");
  run_openssl({"req", "-new", "-x509", "-key", key.string(), "-subj", "/CN=test", "-days", "1", "-out", cert.string()});
  const auto path = dir / name;
  write_file(path, read_file(cert) + read_file(key));
  return path;
}

// Accepts only the URL-safe alphabet without padding, so '=', '+', '/' or whitespace give nullopt.
// Bits build up six at a time and a byte is emitted whenever eight are held, and leftover bits are
// dropped: "QQ" (16, 16) gives buffer 1040 with 12 bits, emits (1040 >> 4) & 0xFF = 65, 'A', and
// discards the last four.
std::optional<std::string> base64url_decode(std::string_view text) {
  std::string out;
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '-') v = 62;
    else if (c == '_') v = 63;
    else return std::nullopt;
    // At most 14 bits are ever pending, so bits shifted out of the 32-bit buffer were already
    // emitted.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFF);
    }
  }
  return out;
}

std::optional<JwsParts> split_jws(std::string_view jws) {
  // Exactly two dots are required; none, one or three dots give nullopt. Empty segments are
  // allowed and decode to empty strings.
  const auto first = jws.find('.');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = jws.find('.', first + 1);
  if (second == std::string_view::npos || jws.find('.', second + 1) != std::string_view::npos) return std::nullopt;
  auto header = base64url_decode(jws.substr(0, first));
  auto claims = base64url_decode(jws.substr(first + 1, second - first - 1));
  auto signature = base64url_decode(jws.substr(second + 1));
  if (!header || !claims || !signature) return std::nullopt;
  // The signing input is the encoded header and claims with their dot, as received, because the
  // signature covers that text and not the decoded JSON.
  return JwsParts{*header, *claims, std::string(jws.substr(0, second)), *signature};
}

bool verify_jws_signature(const std::filesystem::path& key_file, std::string_view alg, std::string_view input,
                          std::string_view signature) {
  // Only a PEM private key is read; its public half does the verifying.
  const std::string pem = read_file(key_file);
  // The memory BIO reads pem in place, and pem lives until the function returns.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
                                                           &EVP_PKEY_free);
  if (!key) return false;
  std::string der(signature);
  // ES256 arrives as raw r and s, 32 big-endian bytes each. EVP_DigestVerify expects a DER-encoded
  // ECDSA signature, so the pair is rebuilt into an ECDSA_SIG and encoded. ECDSA_SIG_set0 takes
  // ownership of both numbers.
  if (alg == "ES256") {
    if (signature.size() != 64) return false;
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(ECDSA_SIG_new(), &ECDSA_SIG_free);
    const auto* raw = reinterpret_cast<const unsigned char*>(signature.data());
    ECDSA_SIG_set0(sig.get(), BN_bin2bn(raw, 32, nullptr), BN_bin2bn(raw + 32, 32, nullptr));
    unsigned char* out = nullptr;
    const int length = i2d_ECDSA_SIG(sig.get(), &out);
    if (length <= 0) return false;
    der.assign(reinterpret_cast<char*>(out), static_cast<std::size_t>(length));
    OPENSSL_free(out);
  } else if (alg != "RS256" || signature.size() != static_cast<std::size_t>(EVP_PKEY_get_size(key.get()))) {
    return false;
  }
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // Both algorithms hash the input with SHA-256; a return of 1 is the only success.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(der.data()), der.size(),
                          reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
}

// Splits on '&' and then on the first '=', so "a=1&b&c=x%3Dy" gives (a, 1), (b, empty), (c, x=y).
// A trailing '&' ends the loop without adding an empty field, and repeated names are all kept, in
// order.
std::vector<std::pair<std::string, std::string>> parse_form(std::string_view body) {
  auto decode = [](std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      // Form encoding: '+' becomes a space, and a '%' with two characters after it reads them as
      // hex for one byte; a '%' without two characters after it is kept as it is.
      if (text[i] == '+') {
        out += ' ';
      } else if (text[i] == '%' && i + 2 < text.size()) {
        out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        i += 2;
      } else {
        out += text[i];
      }
    }
    return out;
  };
  std::vector<std::pair<std::string, std::string>> fields;
  while (!body.empty()) {
    const auto amp = body.find('&');
    const std::string_view pair = body.substr(0, amp);
    const auto eq = pair.find('=');
    fields.emplace_back(decode(pair.substr(0, eq)),
                        eq == std::string_view::npos ? std::string() : decode(pair.substr(eq + 1)));
    if (amp == std::string_view::npos) break;
    body.remove_prefix(amp + 1);
  }
  return fields;
}

}  // namespace brv::testing
