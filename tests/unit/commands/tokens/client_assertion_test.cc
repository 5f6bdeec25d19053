// Client assertions: base64url, the exact header and claims, and signatures
// that verify with the key's public half.
#include "commands/tokens/client_assertion.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/signing_keys.h"
#include "support/temp_dir.h"

namespace brv::commands::tokens {
namespace {

TEST(Base64UrlTest, UrlSafeAlphabetWithoutPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xfb\xff\xbf", "-_-_"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(base64url_encode(std::string_view(in)), out) << in;
}

class ClientAssertionTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir();
    rsa_file_ = testing::make_rsa_key(dir_->path(), "rsa.pem", 2048);
    ec_file_ = testing::make_ec_key(dir_->path(), "ec.pem", "P-256");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static testing::TempDir* dir_;
  static std::filesystem::path rsa_file_;
  static std::filesystem::path ec_file_;
};
testing::TempDir* ClientAssertionTest::dir_ = nullptr;
std::filesystem::path ClientAssertionTest::rsa_file_;
std::filesystem::path ClientAssertionTest::ec_file_;

TEST_F(ClientAssertionTest, HeaderAndClaimsInNameOrder) {
  auto key = read_private_key(ec_file_);
  ASSERT_TRUE(key);
  const std::string aud = "http://127.0.0.1:1/v1/oauth/token";
  auto jws = build_client_assertion(*key, "client-1", std::nullopt, aud, 1'700'000'000);
  ASSERT_TRUE(jws) << jws.error().message();
  auto parts = testing::split_jws(*jws);
  ASSERT_TRUE(parts) << *jws;
  EXPECT_EQ(parts->header, R"({"alg":"ES256","typ":"JWT"})");
  const std::regex claims(
      R"re(\{"aud":"http://127\.0\.0\.1:1/v1/oauth/token","exp":1700000060,"iat":1700000000,"iss":"client-1","jti":"[A-Za-z0-9_-]{22}","sub":"client-1"\})re");
  EXPECT_TRUE(std::regex_match(parts->claims, claims)) << parts->claims;
  EXPECT_TRUE(testing::verify_jws_signature(ec_file_, "ES256", parts->signing_input, parts->signature));
  EXPECT_EQ(parts->signature.size(), 64u);
  EXPECT_EQ(jws->find('='), std::string::npos);

  // Each assertion has its own ID.
  auto again = testing::split_jws(*build_client_assertion(*key, "client-1", std::nullopt, aud, 1'700'000'000));
  EXPECT_NE(again->claims, parts->claims);
}

TEST_F(ClientAssertionTest, RsaKeysSignRs256AndNameTheirKey) {
  auto key = read_private_key(rsa_file_);
  ASSERT_TRUE(key);
  auto jws = build_client_assertion(*key, "c", std::string("key-7"), "https://x/v1/oauth/token", 5);
  ASSERT_TRUE(jws);
  auto parts = testing::split_jws(*jws);
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->header, R"({"alg":"RS256","kid":"key-7","typ":"JWT"})");
  EXPECT_EQ(parts->signature.size(), 256u);
  EXPECT_TRUE(testing::verify_jws_signature(rsa_file_, "RS256", parts->signing_input, parts->signature));
  EXPECT_FALSE(testing::verify_jws_signature(rsa_file_, "RS256", parts->signing_input + "x", parts->signature));

  // An empty key ID counts as none.
  auto unnamed = testing::split_jws(*build_client_assertion(*key, "c", std::string(), "a", 5));
  EXPECT_EQ(unnamed->header, R"({"alg":"RS256","typ":"JWT"})");
}

}  // namespace
}  // namespace brv::commands::tokens
