// Reading signing keys from PEM files made by `openssl` in the forms it
// writes them, and refusing the kinds and sizes that are not supported.
#include "commands/tokens/key_loading.h"

#include <gtest/gtest.h>

#include <vector>

#include "error/cli_error.h"
#include "support/signing_keys.h"
#include "support/temp_dir.h"

namespace brv::commands::tokens {
namespace {

using testing::TempDir;

class KeyLoadingTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { dir_ = new TempDir(); }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::filesystem::path dir() { return dir_->path(); }
  static TempDir* dir_;
};
TempDir* KeyLoadingTest::dir_ = nullptr;

TEST_F(KeyLoadingTest, ReadsEveryFormOpensslWrites) {
  const auto ec_sec1 = testing::make_ec_key_sec1(dir(), "ec-sec1.pem", "prime256v1");
  struct Case {
    std::filesystem::path file;
    SigningAlgorithm algorithm;
  };
  const std::vector<Case> cases = {
      {testing::make_rsa_key(dir(), "rsa-pkcs8.pem", 2048), SigningAlgorithm::Rs256},
      {testing::make_rsa_key_traditional(dir(), "rsa-pkcs1.pem"), SigningAlgorithm::Rs256},
      {testing::make_ec_key(dir(), "ec-pkcs8.pem", "P-256"), SigningAlgorithm::Es256},
      {ec_sec1, SigningAlgorithm::Es256},
      {testing::make_cert_then_key(dir(), "cert-then-ec.pem", ec_sec1), SigningAlgorithm::Es256},
  };
  for (const Case& c : cases) {
    auto key = read_private_key(c.file);
    ASSERT_TRUE(key) << c.file << ": " << key.error().message();
    EXPECT_EQ(key->algorithm(), c.algorithm) << c.file;
  }
}

TEST_F(KeyLoadingTest, RefusesSmallRsaAndOtherCurves) {
  const std::vector<std::filesystem::path> files = {
      testing::make_rsa_key(dir(), "rsa-1024.pem", 1024),
      testing::make_ec_key(dir(), "ec-p384.pem", "P-384"),
      testing::make_ec_key_sec1(dir(), "ec-p384-sec1.pem", "secp384r1"),
  };
  for (const auto& file : files) {
    auto key = read_private_key(file);
    ASSERT_FALSE(key) << file;
    EXPECT_EQ(key.error().kind(), CliError::Kind::User);
    EXPECT_EQ(key.error().message(), file.string() + " isn't a supported private key.");
    EXPECT_EQ(key.error().hint(), "Use an EC key on the P-256 curve or an RSA key of at least 2,048 bits.");
    EXPECT_EQ(error::exit_code(key.error()), 1);
  }
}

TEST_F(KeyLoadingTest, UnreadableFilesAndFilesWithoutAKey) {
  const auto missing = dir() / "missing.pem";
  const auto cert_only = dir() / "cert-only.pem";
  testing::run_openssl({"req", "-new", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        (dir() / "throwaway.pem").string(), "-subj", "/CN=x", "-days", "1", "-out", cert_only.string()});
  const auto broken = dir() / "broken.pem";
  testing::write_file(broken, "-----BEGIN PRIVATE KEY-----\n%%%not base64%%%\n-----END PRIVATE KEY-----\n");
  const auto text = dir() / "text.pem";
  testing::write_file(text, "hello\n");
  for (const auto& file : {missing, cert_only, broken, text}) {
    auto key = read_private_key(file);
    ASSERT_FALSE(key) << file;
    const std::string prefix = "Failed to read a private key from " + file.string() + ": ";
    EXPECT_EQ(key.error().message().rfind(prefix, 0), 0u) << key.error().message();
    EXPECT_GT(key.error().message().size(), prefix.size());
    EXPECT_EQ(key.error().hint(), "Pass the PEM private key you made with `openssl genpkey`.");
  }
  EXPECT_NE(read_private_key(missing).error().message().find("No such file or directory"), std::string::npos);
}

std::vector<std::uint8_t> der_of(const std::filesystem::path& pem_file, std::string_view label) {
  const std::string text = testing::read_file(pem_file);
  const std::string begin = "-----BEGIN " + std::string(label) + "-----\n";
  const auto start = text.find(begin) + begin.size();
  const auto end = text.find("-----END", start);
  std::string b64;
  for (char c : text.substr(start, end - start)) {
    if (c == '+') b64 += '-';
    else if (c == '/') b64 += '_';
    else if (c != '\n' && c != '=') b64 += c;
  }
  const std::string der = *testing::base64url_decode(b64);
  return {der.begin(), der.end()};
}

TEST_F(KeyLoadingTest, Sec1NeedsItsPublicKeyAndWellFormedLengths) {
  const auto file = testing::make_ec_key_sec1(dir(), "walk.pem", "prime256v1");
  std::vector<std::uint8_t> der = der_of(file, "EC PRIVATE KEY");
  ASSERT_TRUE(ec_key_from_sec1(der));

  // Cut before the public key: the [1] member is missing.
  std::vector<std::uint8_t> no_public(der.begin(), der.begin() + 2 + 3 + 34);
  no_public[1] = static_cast<std::uint8_t>(no_public.size() - 2);
  EXPECT_FALSE(ec_key_from_sec1(no_public));

  // A length running past the data, a three-byte length form, a wrong tag.
  std::vector<std::uint8_t> truncated(der.begin(), der.end() - 1);
  EXPECT_FALSE(ec_key_from_sec1(truncated));
  std::vector<std::uint8_t> long_form = {0x30, 0x83, 0x00, 0x00, 0x01, 0x02};
  EXPECT_FALSE(ec_key_from_sec1(long_form));
  std::vector<std::uint8_t> wrong_tag = der;
  wrong_tag[0] = 0x31;
  EXPECT_FALSE(ec_key_from_sec1(wrong_tag));

  // A public point that does not belong to the private scalar.
  std::vector<std::uint8_t> other = der_of(testing::make_ec_key_sec1(dir(), "other.pem", "prime256v1"), "EC PRIVATE KEY");
  std::vector<std::uint8_t> mixed = der;
  std::copy(other.end() - 65, other.end(), mixed.end() - 65);
  EXPECT_FALSE(ec_key_from_sec1(mixed));
}

}  // namespace
}  // namespace brv::commands::tokens
