#include "records/secret_fields.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "records/field_table.h"
#include "records/table_listing.h"

namespace brv::records::secret_test {
namespace {

struct Session {
  std::string user;
  std::string session_secret;
};
BRV_DECLARE_RECORD(Session);
BRV_DEFINE_RECORD(Session,
    field<&Self::user>("user"),
    field<&Self::session_secret>("sessionSecret", secret()));

TEST(SecretFields, DeclaredSecretsAreListedAndNamed) {
  EXPECT_EQ(describe_record(record_desc(static_cast<const Session*>(nullptr))),
            "record Session\n"
            "  \"user\": string  read=required write=required\n"
            "  \"sessionSecret\": string  read=required write=required secret\n");
  const auto& names = secret_field_names();
  EXPECT_TRUE(std::binary_search(names.begin(), names.end(), "sessionSecret"));
  EXPECT_FALSE(std::binary_search(names.begin(), names.end(), "user"));
}

TEST(SecretFields, RedactsAtEveryDepthAndNothingElse) {
  nlohmann::json value = nlohmann::json::parse(
      R"({"user":"u","sessionSecret":"s","list":[{"sessionSecret":{"nested":1}},"sessionSecret"],"n":null})");
  EXPECT_TRUE(redact_secret_fields(value));
  EXPECT_EQ(value, nlohmann::json::parse(
                       R"({"user":"u","sessionSecret":"[REDACTED]","list":[{"sessionSecret":"[REDACTED]"},"sessionSecret"],"n":null})"));

  nlohmann::json plain = nlohmann::json::parse(R"({"user":"u","items":[1,2]})");
  EXPECT_FALSE(redact_secret_fields(plain));
}

TEST(SecretFields, BodiesWithoutSecretsStayByteForByte) {
  for (std::string body : {std::string("{ \"user\" : \"u\",\n \"z\": 1.50 }"), std::string("<html>oops</html>"),
                           std::string(""), std::string("[1, 2]")}) {
    EXPECT_EQ(redact_secret_body(body), body);
  }
  EXPECT_EQ(redact_secret_body(R"([{"sessionSecret":"s","b":2.5}])"), R"([{"b":2.5,"sessionSecret":"[REDACTED]"}])");
  EXPECT_EQ(redact_secret_body("sessionSecret=abc"), "[REDACTED body]");
}

}  // namespace
}  // namespace brv::records::secret_test
